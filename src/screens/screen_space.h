// The physics space of the screens that have one (the editor and the game).
#ifndef SCRAWLIX_SCREEN_SPACE_H_
#define SCRAWLIX_SCREEN_SPACE_H_

#include <math/vector.h>

class SimSpace;

// Sets up a new space as the screens use it, in this order: the hash cell the
// level's limits count with (LevelLimits::hash_cell), `gravity`, a collision
// slop of 0.001 and 20 solver iterations. The update interval and the step
// limit are left to the screen that steps the space.
void set_up_screen_space(SimSpace *space, const Vector2 &gravity);

#endif
