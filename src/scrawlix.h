// The shell's few globals: window size and aspect, the one ragdoll, the font,
// the blackboard backdrop, and the projection every screen draws with. The
// start-up sequence that sets them up is in startup.h.
#ifndef SCRAWLIX_SCRAWLIX_H
#define SCRAWLIX_SCRAWLIX_H

class Ragdoll;

// Window size as last given to reshape (0 before the first call).
extern int width, height;
// width / height in float: 4/3 on the device.
extern float aspect;
// The only ragdoll, shared by the editor and the game screen.
extern Ragdoll *rag;
// Font id of "data/crayle.ttf" at 30 pixels.
extern unsigned int crayle_font;

// Reshape callback: stores the size, sizes the frame buffer and sets the
// projection to x in [-aspect, aspect], y in [-1, 1]. Leaves the projection
// matrix current.
void reshape(int x, int y);

// Copies the backdrop into the top-left corner of the frame buffer. pan is
// accepted and ignored: the backdrop does not scroll.
void draw_backdrop(float pan);
// Whether draw_backdrop sets every pixel of a w x h frame buffer (a loaded
// backdrop at least that large): what lay there before does not show.
bool backdrop_covers(int w, int h);

// Loads an image file as the backdrop, converted once to the frame buffer's
// 16-bit format. False (backdrop unchanged) when the file cannot be loaded.
bool load_backdrop(const char *fname);
// Changes with every backdrop loaded.
unsigned int backdrop_generation();

#endif
