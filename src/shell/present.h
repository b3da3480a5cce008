// Presenting the frame: copying the renderer's RGB565 frame buffer onto the
// window's surface (as it is or scaled), and the pacing of the main loop's
// animated passes. glutSwapBuffers (sdlglut.h) is built on these.
#ifndef SCRAWLIX_PRESENT_H
#define SCRAWLIX_PRESENT_H

#include <SDL.h>

#include <cstdint>

#include "scale.h"

// The frame copy of glutSwapBuffers: src_w x src_h RGB565 pixels (rows src_w
// apart) onto the top-left of surf, clipped to it. A 16-bit RGB565 surface
// gets a plain copy (one block when its rows are exactly src_w pixels apart,
// else row by row); other 16/24/32-bit true-colour surfaces get converted
// pixels. False (and nothing written) for palette or other formats.
bool sdlglut_present(SDL_Surface *surf, const uint16_t *src, int src_w, int src_h);

// The frame copy of a scaled window: src_w x src_h scaled into r (nearest
// neighbour, see scale.h), after clearing the whole surface to black when
// clear_bars is set. A window exactly the frame's size at scale 1 takes
// sdlglut_present. False (and nothing written) for palette or other formats.
bool sdlglut_present_scaled(SDL_Surface *surf, const uint16_t *src, int src_w, int src_h, const ScaleRect &r,
                            bool clear_bars);

// Frame pacing of glutMainLoop: the tick count `due` of the next idle pass
// and the thirds of a millisecond carried over. sdlglut_frame_wait returns
// the milliseconds to wait at `now`, or 0 when the pass may run now (and
// then sets the next due time 16 2/3 ms on, or `now` + 16 2/3 ms when the
// loop has fallen more than 50 ms behind).
struct SdlglutPace {
    unsigned int due;
    unsigned int thirds;
};
unsigned int sdlglut_frame_wait(unsigned int now, SdlglutPace *p);

#endif
