// Walking through the real game screen on the test clock: small levels, the
// walk keys held as a player holds them, and what the figure must do.
#include "screens_fixture.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <dromble/dromble.h>

#include "constants.h"
#include "filedialog.h"
#include "game.h"
#include "level.h"
#include "message.h"
#include "parts.h"
#include "ragdoll.h"
#include "shell_state.h"
#include "sdlglut.h"
#include "sdlglut_testing.h"

namespace {

// A collidable stroke through the corners, a point every 0.05.
void stroke(LevelBytes &lb, std::initializer_list<Vector2> corners)
{
    std::vector<Vector2> pts;
    const Vector2 *prev = nullptr;
    for (const Vector2 &c : corners) {
        if (prev) {
            const Vector2 d = c - *prev;
            const int n = std::max(1, (int)(std::sqrt(d.x * d.x + d.y * d.y) / 0.05f));
            for (int k = 1; k <= n; k++) {
                pts.push_back(*prev + d * ((float)k / (float)n));
            }
        } else {
            pts.push_back(c);
        }
        prev = &c;
    }
    lb.stroke(1, true, pts);
}

enum Expect { REACHES_GOAL, FALLS_OUT };

struct WalkCase {
    const char *name;
    std::function<void(LevelBytes &)> strokes;  // the level's strokes
    int n_strokes;
    Vector2 start, goal;
    bool left, right;           // keys held
    unsigned int press_ms;      // from this level time on
    unsigned int release_left;  // the left key released at this time (0: never)
    Expect expect;
    unsigned int by_ms;  // level time by which it must have happened
    // Once walking, the walk goes on without the figure being handed back
    // to the simulation (joints, steps, slopes).
    bool walks_through;
};

void PrintTo(const WalkCase &c, std::ostream *os) { *os << c.name; }

class WalkTest : public ScreensTest, public ::testing::WithParamInterface<WalkCase> {
protected:
    static Vector2 torso() { return rag->get_body(BP_TORSO)->get_position(); }

    // Height of the figure's lower soles above the upper edge of the ground
    // line below them.
    static float sole_height()
    {
        float lowest = 1e9f;
        for (BodyPart p : {BP_LL_LEG, BP_RL_LEG}) {
            const Body *b = rag->get_body(p);
            const Vector2 sole = b->get_position() + Vector2(0, -0.05f).rotated(b->get_angle());
            Vector2 g;
            if (game_level()->get_ground(sole + Vector2(0, 0.1f), &g, nullptr)) {
                lowest = std::min(lowest, sole.y - (g.y + Level::line_width * 0.5f));
            }
        }
        return lowest;
    }
};

const WalkCase walk_cases[] = {
    // Right pressed while the figure is still dropping, held on.
    {"KeyHeldThroughTheLanding",
     [](LevelBytes &lb) {
         stroke(lb, {Vector2(-1.3f, -0.5f), Vector2(2.0f, -0.5f)});
     },
     1, Vector2(0, -0.4f), Vector2(1.0f, -0.4f), false, true, 300, 0, REACHES_GOAL, 6000, true},
    // The walk goes off a ledge onto a floor 0.6 lower; the figure falls,
    // tumbles and lies; the key still held, it gets up and walks on.
    {"KeyHeldThroughATumble",
     [](LevelBytes &lb) {
         stroke(lb, {Vector2(-1.3f, 0.0f), Vector2(0.0f, 0.0f)});
         stroke(lb, {Vector2(0.0f, -0.6f), Vector2(3.0f, -0.6f)});
     },
     2, Vector2(-0.3f, 0.1f), Vector2(1.2f, -0.5f), false, true, 2000, 0, REACHES_GOAL, 16000, false},
    // Ground from -0.5 to 0.5 and nothing else, Right held from 1.2 s: the
    // figure walks off the edge and falls out of the level.
    {"WalkOffALedge",
     [](LevelBytes &lb) {
         stroke(lb, {Vector2(-0.5f, -0.5f), Vector2(0.5f, -0.5f)});
     },
     1, Vector2(0, -0.4f), Vector2(-0.4f, -0.4f), false, true, 1200, 0, FALLS_OUT, 6000, false},
    // Two strokes whose ends are 0.06 apart, the second 0.02 higher.
    {"AcrossAJoint",
     [](LevelBytes &lb) {
         stroke(lb, {Vector2(-1.3f, -0.5f), Vector2(0.3f, -0.5f)});
         stroke(lb, {Vector2(0.36f, -0.48f), Vector2(2.0f, -0.48f)});
     },
     2, Vector2(0, -0.4f), Vector2(1.0f, -0.38f), false, true, 2000, 0, REACHES_GOAL, 7000, true},
    // Up three steps of 0.15 and down two of 0.2, walking right ...
    {"UpAndDownStepsRight",
     [](LevelBytes &lb) {
         stroke(lb, {Vector2(-1.3f, -0.6f), Vector2(0.2f, -0.6f), Vector2(0.2f, -0.45f), Vector2(0.45f, -0.45f),
                     Vector2(0.45f, -0.3f), Vector2(0.7f, -0.3f), Vector2(0.7f, -0.15f), Vector2(1.0f, -0.15f),
                     Vector2(1.0f, -0.35f), Vector2(1.3f, -0.35f), Vector2(1.3f, -0.55f), Vector2(2.5f, -0.55f)});
     },
     1, Vector2(0, -0.5f), Vector2(1.6f, -0.45f), false, true, 2000, 0, REACHES_GOAL, 10000, true},
    // ... and the same mirrored, walking left.
    {"UpAndDownStepsLeft",
     [](LevelBytes &lb) {
         stroke(lb, {Vector2(1.3f, -0.6f), Vector2(-0.2f, -0.6f), Vector2(-0.2f, -0.45f), Vector2(-0.45f, -0.45f),
                     Vector2(-0.45f, -0.3f), Vector2(-0.7f, -0.3f), Vector2(-0.7f, -0.15f), Vector2(-1.0f, -0.15f),
                     Vector2(-1.0f, -0.35f), Vector2(-1.3f, -0.35f), Vector2(-1.3f, -0.55f), Vector2(-2.5f, -0.55f)});
     },
     1, Vector2(0, -0.5f), Vector2(-1.6f, -0.45f), true, false, 2000, 0, REACHES_GOAL, 10000, true},
    // Up a slope of about 24 degrees.
    {"UpASlope",
     [](LevelBytes &lb) {
         stroke(lb, {Vector2(-1.3f, -0.8f), Vector2(-0.3f, -0.8f), Vector2(0.9f, -0.27f), Vector2(2.0f, -0.27f)});
     },
     1, Vector2(-0.6f, -0.7f), Vector2(1.1f, -0.17f), false, true, 2000, 0, REACHES_GOAL, 10000, true},
    // Both held: it stands; Left released, Right still held: it walks.
    {"BothKeysHeld",
     [](LevelBytes &lb) {
         stroke(lb, {Vector2(-1.3f, -0.5f), Vector2(2.0f, -0.5f)});
     },
     1, Vector2(0, -0.4f), Vector2(0.5f, -0.4f), true, true, 2000, 3500, REACHES_GOAL, 6500, true},
};

TEST_P(WalkTest, FollowsTheHeldKeys)
{
    const WalkCase &c = GetParam();
    LevelBytes lb;
    lb.i32(c.n_strokes);
    c.strokes(lb);
    lb.markers(true, true, c.start, c.goal);
    ASSERT_TRUE(write_file("levels/level0.lvl", lb.b));
    fdlg_init();
    switch_state(SCREEN_GAME);
    if (game_looking()) {
        key(SDLK_LSHIFT);  // skips the look at the goal
    }
    ASSERT_EQ(message(), "Go!");

    bool pressed = false, released = false, walked = false, handed_back = false, fell_out = false;
    float widest_stride = 0, biggest_jump = 0, worst_sole = 0;
    Vector2 worst_at;
    Vector2 prev = torso();
    unsigned int t = 0;
    while (t <= c.by_ms && !game_goal_reached() && !fell_out) {
        if (!pressed && t >= c.press_ms) {
            if (c.left) sdlglut_test_push_key(SDLK_LEFT, true);
            if (c.right) sdlglut_test_push_key(SDLK_RIGHT, true);
            pressed = true;
        }
        if (c.release_left && !released && t >= c.release_left) {
            sdlglut_test_push_key(SDLK_LEFT, false);
            released = true;
        }
        pass(20);
        t += 20;
        fell_out = message() == "fell out! try again";
        const Vector2 now = torso();
        if (game_striding()) {
            // Walking: the figure moves smoothly, swings its legs and keeps
            // its soles on the ground line.
            walked = true;
            biggest_jump = std::max(biggest_jump, std::fabs(now.y - prev.y));
            const float hip = rag->get_body(BP_LU_LEG)->get_angle() - rag->get_body(BP_TORSO)->get_angle();
            widest_stride = std::max(widest_stride, std::fabs(hip));
            const float sole = sole_height();
            if (std::fabs(sole) > worst_sole) {
                worst_sole = std::fabs(sole);
                worst_at = now;
            }
        } else if (walked && !game_walking()) {
            handed_back = true;
        }
        if (c.release_left && !released && pressed && t > c.press_ms + 200) {
            // Both keys held: it stands still.
            ASSERT_NEAR(now.x, prev.x, 1e-6) << "at " << t;
        }
        prev = now;
    }
    sdlglut_test_push_key(SDLK_LEFT, false);
    sdlglut_test_push_key(SDLK_RIGHT, false);
    pass();

    if (c.expect == REACHES_GOAL) {
        EXPECT_TRUE(game_goal_reached()) << "torso at " << torso().x << ", " << torso().y;
    } else {
        EXPECT_TRUE(fell_out) << "torso at " << torso().x << ", " << torso().y;
    }
    EXPECT_TRUE(walked);
    if (c.walks_through) {
        EXPECT_FALSE(handed_back);
    }
    EXPECT_GT(widest_stride, 0.15f) << "the legs swing";
    EXPECT_LT(biggest_jump, 0.05f) << "no step snaps the torso up or down";
    EXPECT_LT(worst_sole, 0.012f) << "the soles stay on the ground line; worst at " << worst_at.x << ", " << worst_at.y;
    key(SDLK_ESCAPE);
}

INSTANTIATE_TEST_SUITE_P(Levels, WalkTest, ::testing::ValuesIn(walk_cases),
                         [](const ::testing::TestParamInfo<WalkCase> &i) { return std::string(i.param.name); });

}  // namespace
