// The blackboard backdrop behind every screen.
#ifndef SCRAWLIX_BACKDROP_H
#define SCRAWLIX_BACKDROP_H

// Copies the backdrop into the top-left corner of the frame buffer (the
// backdrop does not scroll).
void draw_backdrop();
// Whether draw_backdrop sets every pixel of a w x h frame buffer (a loaded
// backdrop at least that large): what lay there before does not show.
bool backdrop_covers(int w, int h);

// Loads an image file as the backdrop, converted once to the frame buffer's
// 16-bit format. False (backdrop unchanged) when the file cannot be loaded,
// after a line on standard error naming the file and the reason. Images
// above 1024 x 1024 are refused unread (the board is 320 x 240).
bool load_backdrop(const char *fname);
// Changes with every backdrop loaded.
unsigned int backdrop_generation();

#endif
