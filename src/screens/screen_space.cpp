// The physics space of the screens that have one (see screen_space.h).
#include "screen_space.h"

#include <dromble/simspace.h>

#include "level.h"
#include "ragdoll.h"
#include "shell_state.h"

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

LevelWorld::LevelWorld(const Vector2 &gravity) : space_(std::make_unique<SimSpace>())
{
    set_up_screen_space(space_.get(), gravity);
    level_ = std::make_unique<Level>();
    level_->set_space(space_.get());
}

LevelWorld::~LevelWorld()
{
    if (rag) {
        rag->remove_from_space(space_.get());  // harmless when it is not in
    }
    level_.reset();
    space_.reset();
}
