// The physics space of the screens that have one (the editor and the game),
// and the level in it.
#ifndef SCRAWLIX_SCREEN_SPACE_H_
#define SCRAWLIX_SCREEN_SPACE_H_

#include <memory>

#include <math/vector.h>

class Level;
class SimSpace;

// Sets up a new space as the screens use it, in this order: the hash cell the
// level's limits count with (LevelLimits::hash_cell), `gravity`, a collision
// slop of 0.001 and 20 solver iterations. The update interval and the step
// limit are left to the screen that steps the space.
void set_up_screen_space(SimSpace *space, const Vector2 &gravity);

// A level in a physics space of its own: the editor's (one for the whole
// run) and the game's (one per attempt). The space is set up by
// set_up_screen_space; the level starts empty.
//
// The order things go, stated here once: the shared ragdoll (`rag`), which
// a screen puts into the space while it runs, is taken out of it first; then
// the level, whose segments are registered with the space; then the space,
// which would destroy whatever is still registered with it.
class LevelWorld {
public:
    explicit LevelWorld(const Vector2 &gravity);
    ~LevelWorld();

    Level *level() const { return level_.get(); }
    SimSpace *space() const { return space_.get(); }

private:
    LevelWorld(const LevelWorld &) = delete;
    LevelWorld &operator=(const LevelWorld &) = delete;

    std::unique_ptr<SimSpace> space_;
    std::unique_ptr<Level> level_;
};

#endif
