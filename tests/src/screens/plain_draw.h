// The plain drawing: the reference the game's fast drawing is compared
// against pixel for pixel (fast_draw_test.cpp). Every frame clears and
// draws the backdrop, every stroke with its curve evaluated at both ends of
// every quad, the ragdoll's limbs as strokes and the slot dialog's picture
// in full; nothing is kept, recorded or culled.
#ifndef SCRAWLIX_TESTS_PLAIN_DRAW_H_
#define SCRAWLIX_TESTS_PLAIN_DRAW_H_

// The screens draw the fast way (true, the game's own drawing) or the plain
// way (false).
void set_fast_drawing(bool fast);

#endif
