// The game screen's sounds that follow the figure: a landing (louder for a
// harder one: the jump in a body part's velocity that the ground's contact
// gave it in the last physics step) and footsteps while it walks.
#ifndef SCRAWLIX_GAME_SOUND_H
#define SCRAWLIX_GAME_SOUND_H

class Ragdoll;

// Forgets the figure's motion: at a (new) drop.
void game_sound_reset();

// After each frame's update: `walking` while the figure strides along the
// ground, msec the level time.
void game_sound_frame(Ragdoll *rag, bool walking, unsigned int msec);

// The figure was caught on its feet at the end of a drop, falling at
// `fall_speed` (world units per second, positive down): the landing's thump,
// as loud as that impact would have been.
void game_sound_landed(float fall_speed, unsigned int msec);

#endif
