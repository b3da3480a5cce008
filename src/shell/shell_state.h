// The shell's few globals: window size and aspect, the one ragdoll, the font,
// and the projection every screen draws with (the backdrop is backdrop.h). The
// start-up sequence that sets them up is in startup.h.
#ifndef SCRAWLIX_SHELL_STATE_H
#define SCRAWLIX_SHELL_STATE_H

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

#endif
