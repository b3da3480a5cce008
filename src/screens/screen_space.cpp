// The physics space of the screens that have one (see screen_space.h).
#include "screen_space.h"

#include <dromble/simspace.h>

#include "level.h"

namespace {

const float collision_slop = 0.001f;
const int solver_iterations = 20;

}  // namespace

void set_up_screen_space(SimSpace *space, const Vector2 &gravity)
{
    space->obj_size_hint(LevelLimits::hash_cell);
    space->set_gravity(gravity);
    space->set_collision_slop(collision_slop);
    space->set_iterations(solver_iterations);
}
