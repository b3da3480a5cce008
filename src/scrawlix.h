// The program's start-up and its few globals: window size and aspect, the one
// ragdoll, the font, the blackboard backdrop, and the projection every screen
// draws with.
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

// The start-up sequence and the main loop. Returns 1 when start-up fails;
// the main loop itself ends the process through exit().
int scrawlix_main(int argc, char **argv);

// Reshape callback: stores the size, sizes the frame buffer and sets the
// projection to x in [-aspect, aspect], y in [-1, 1]. Leaves the projection
// matrix current.
void reshape(int x, int y);

// Copies the backdrop into the top-left corner of the frame buffer. pan is
// accepted and ignored: the backdrop does not scroll.
void draw_backdrop(float pan);

// Loads an image file into a new texture; its name, or 0 on failure (no
// texture is left behind then).
unsigned int load_texture(const char *fname);
// The same for pixels already loaded (0xAARRGGBB words, xsz x ysz); the
// pixels stay the caller's.
unsigned int texture_from_image(const void *img, int xsz, int ysz);

// Loads an image file as the backdrop, converted once to the frame buffer's
// 16-bit format. False (backdrop unchanged) when the file cannot be loaded.
bool load_backdrop(const char *fname);

#endif
