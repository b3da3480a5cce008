// Walker: the figure while it is walked along the ground instead of
// simulated - getting up from a heap, the gait, standing still, and where
// the ground lets it go on.
//
// The walk follows a level's collidable segments below the torso. It goes
// on up and down steps of up to max_step (half the figure's height, 0.22
// world units) and across gaps between stroke ends of up to max_gap (0.1,
// twice a stroke's width); a higher step up stops it (a wall), a deeper one
// down or a wider gap ends it: the figure is then handed back to the
// simulation and falls.
#ifndef SCRAWLIX_WALKER_H_
#define SCRAWLIX_WALKER_H_

#include <vector>

#include <math/vector.h>

#include "ragdoll.h"

class Level;

class Walker {
public:
    // Highest step walked up or down, and widest gap walked across.
    static constexpr float max_step = 0.22f;
    static constexpr float max_gap = 0.1f;
    // Walking speed, world units per second.
    static constexpr float speed = 0.25f;
    // Time to get up from a heap to standing, and to land on the feet.
    static constexpr float rise_time = 0.35f;
    static constexpr float land_time = 0.1f;
    // Torso height above the ground line when standing still.
    static float stand_height();

    explicit Walker(const Level *level);

    // Ground to get up on below the middle of the figure lying or standing
    // in the simulation: the point of the ground line below it (false when
    // there is none within reach_down of the middle; a heap's middle is a
    // few hundredths above the ground, a standing figure's 0.27).
    bool find_footing(Ragdoll *rag, Vector2 *ground, float reach_down = 0.35f);
    // Takes the figure from its current pose and gets it up to standing
    // above `ground` over `time` seconds.
    void rise(Ragdoll *rag, const Vector2 &ground, float time = rise_time);
    // One frame of dt seconds with direction dir (-1 left, +1 right, 0
    // standing still): gets up further, or walks and poses the figure.
    // False when the walk has ended because the ground gave out ahead: the
    // figure is then posed where it stepped off, for the simulation to take
    // over.
    bool step(Ragdoll *rag, int dir, float dt);

    bool rising() const { return rise_left > 0; }
    // Moving along the ground in the last step.
    bool moving() const { return was_moving; }
    // Direction of the last step taken (+1 or -1).
    int facing_dir() const { return facing; }
    // Distance walked since the figure got up.
    float distance() const { return dist; }

private:
    struct Seg {
        float x0, y0, x1, y1;
    };

    // Height of the nearest ground line at or below (x, top); false if none.
    bool ground_below(float x, float top, float *y);
    void fill_cache(float x);
    // The pose at the walker's place and gait phase; the hips move towards
    // the height the feet give by at most limit (limit < 0: all the way).
    void gait_pose(RagdollPose *pose, float limit);

    const Level *level;
    std::vector<Seg> cache;
    float cache_x = 0;
    bool cache_valid = false;

    RagdollPose from{}, to{};
    float rise_left = 0;
    float rise_all = rise_time;

    float x = 0;       // torso x
    float ground = 0;  // ground line height below the torso
    float hip = 0;     // hip height, smoothed
    float dist = 0;
    float amp = 0;
    int facing = 1;
    bool was_moving = false;
};

#endif
