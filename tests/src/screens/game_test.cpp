// Game screen: levels chosen through the slot dialog, the drop, walking, the
// goal and the failures, all through the real screens and injected keys.
#include "screens_fixture.h"

#include <algorithm>
#include <cmath>

#include <dromble/dromble.h>
#include <vorn/gl.h>

#include "constants.h"
#include "editor.h"
#include "filedialog.h"
#include "game.h"
#include "loading.h"
#include "level.h"
#include "level_select.h"
#include "message.h"
#include "parts.h"
#include "ragdoll.h"
#include "session.h"
#include "shell_state.h"
#include "sdlglut.h"
#include "sdlglut_testing.h"
#include "walker.h"

namespace {

class GameTest : public ScreensTest {
protected:
    // Makes the slot dialog choose slot k (through the editor's load key),
    // then goes back to the menu.
    void choose_slot(int k)
    {
        switch_state(SCREEN_EDITOR);
        key('l');
        ASSERT_EQ(parts_test_current(), 4);
        for (int i = 0; i < k; i++) {
            key(SDLK_DOWN);
        }
        key(SDLK_RETURN);
        ASSERT_EQ(parts_test_current(), 2) << message();
        finish_loading(editor_loading);
        key(SDLK_ESCAPE);
        ASSERT_EQ(parts_test_current(), 0);
    }

    // Passes until a large level has loaded (over a frame or two dozen).
    static void finish_loading(bool (*loading)())
    {
        for (int i = 0; i < 200 && loading(); i++) {
            pass();
        }
        ASSERT_FALSE(loading());
    }

    // As at program start (no slot ever chosen), then the dialog is opened
    // and left with Esc.
    void choose_no_slot()
    {
        fdlg_init();
        switch_state(SCREEN_EDITOR);
        key('l');
        key(SDLK_ESCAPE);
        key(SDLK_ESCAPE);
        ASSERT_EQ(fdlg_get_fname(), nullptr);
    }

    // "start game" from the menu, then Enter in the level select; the look at
    // an off-screen goal is skipped (with a key no control uses) unless asked
    // for. t0: the time the level clock started.
    void start_game(bool skip_look = true)
    {
        switch_state(SCREEN_MENU);
        for (int i = 0; i < 4; i++) {
            key(SDLK_UP);
        }
        key(SDLK_RETURN);
        // the level select, opened at the slot chosen
        ASSERT_EQ(parts_test_current(), SCREEN_LEVEL_SELECT);
        key(SDLK_RETURN);
        ASSERT_EQ(parts_test_current(), 3);
        finish_loading(game_loading);
        if (skip_look && game_looking()) {
            key(SDLK_LSHIFT);
            ASSERT_FALSE(game_looking());
        }
        t0 = (unsigned int)glutGet(GLUT_ELAPSED_TIME) - game_level_time();
    }

    static unsigned int now() { return (unsigned int)glutGet(GLUT_ELAPSED_TIME); }

    // Runs passes until the level time reaches ms.
    void run_until(unsigned int ms)
    {
        while ((unsigned int)glutGet(GLUT_ELAPSED_TIME) - t0 < ms) {
            pass(20);
        }
    }

    static Vector2 torso() { return rag->get_body(BP_TORSO)->get_position(); }
    static bool rag_in_game_space() { return game_space() && game_space()->has_body(rag->get_body(BP_TORSO)); }

    // A flat collidable floor at height y from x0 to x1.
    static void floor(LevelBytes &lb, float x0, float x1, float y)
    {
        std::vector<Vector2> pts;
        for (float x = x0; x < x1; x += 0.1f) {
            pts.push_back(Vector2(x, y));
        }
        pts.push_back(Vector2(x1, y));
        lb.stroke(1, true, pts);
    }

    // Floor at -0.5 over a wide stretch, start at x = 0, goal far right.
    static LevelBytes walk_level()
    {
        LevelBytes lb;
        lb.i32(1);
        floor(lb, -1.3f, 4.0f, -0.5f);
        lb.markers(true, true, Vector2(0, -0.4f), Vector2(3.5f, -0.4f));
        return lb;
    }

    // A ledge at 0 up to x = 0.3, then ground at -0.8.
    static LevelBytes ledge_level()
    {
        LevelBytes lb;
        lb.i32(2);
        floor(lb, -1.3f, 0.3f, 0.0f);
        floor(lb, 0.3f, 4.0f, -0.8f);
        lb.markers(true, true, Vector2(-0.5f, 0.1f), Vector2(3.5f, -0.7f));
        return lb;
    }

    // The goal straight below the start: the ragdoll falls onto it.
    static LevelBytes goal_level()
    {
        LevelBytes lb;
        lb.i32(1);
        floor(lb, -1.3f, 1.3f, -0.5f);
        lb.markers(true, true, Vector2(0.2f, -0.4f), Vector2(0.2f, -0.4f));
        return lb;
    }

    unsigned int t0 = 0;
};

TEST_F(GameTest, TimeText)
{
    struct Case {
        unsigned int t;
        const char *text;
    };
    const Case cases[] = {
        {0, "0m 0.0s"},      {65432, "1m 5.4s"}, {600000, "10m 0.0s"},
        {59999, "0m 60.0s"}, {999, "0m 1.0s"},   {4294967295u, "71582m 47.3s"},
    };
    for (const Case &c : cases) {
        char buf[64];
        game_time_text(c.t, buf);
        EXPECT_STREQ(buf, c.text) << c.t;
    }
}

TEST_F(GameTest, FreshSpaceWithTheGameSettingsAtEveryStart)
{
    ASSERT_TRUE(write_file("levels/level2.lvl", walk_level().b));
    choose_slot(2);
    start_game();
    SimSpace *sp = game_space();
    ASSERT_NE(sp, nullptr);
    EXPECT_EQ(sp->get_gravity(), Vector2(0, -3));
    EXPECT_EQ(sp->get_iterations(), 20);
    EXPECT_FLOAT_EQ(sp->get_update_interval(), 0.02f);
    EXPECT_FLOAT_EQ(sp->get_collision_slop(), 0.001f);
    EXPECT_EQ(game_level()->get_line_count(), 1);
    EXPECT_GT(game_level()->get_segment_count(), 50);
    EXPECT_TRUE(rag_in_game_space());
    EXPECT_EQ(message(), "Go!");
    EXPECT_EQ(sdlglut_test_cursor(), GLUT_CURSOR_NONE);
    // Dropped from the top of the view above the start.
    EXPECT_FLOAT_EQ(torso().x, 0);
    EXPECT_FLOAT_EQ(torso().y, 1);
    key(SDLK_ESCAPE);
    EXPECT_EQ(parts_test_current(), SCREEN_LEVEL_SELECT);
    EXPECT_EQ(game_space(), nullptr);
    EXPECT_EQ(game_level(), nullptr);
    // The editor's space: its own settings.
    EXPECT_EQ(editor_space()->get_gravity(), Vector2(0, -5));
    EXPECT_FLOAT_EQ(editor_space()->get_collision_slop(), 0.001f);
    EXPECT_EQ(editor_space()->get_iterations(), 20);
}

// A level file of several kilobytes takes the handheld a good part of a
// second to load: the editor's load and the game's start show the
// "loading..." frame at once and load the level over several frames, each
// showing it again; the game starts (the clock, "Go!") after. A small level
// goes straight in. A key pressed while the game loads skips the opening
// look, as it would have ended it.
TEST_F(GameTest, ALargeLevelLoadsBehindTheLoadingFrame)
{
    struct Case {
        const char *what;
        float step;  // between the floor's points
        bool staged;
    };
    const Case cases[] = {{"small", 0.1f, false}, {"large", 0.004f, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LevelBytes lb;
        lb.i32(1);
        std::vector<Vector2> pts;
        for (float x = -1.3f; x < 4.0f; x += c.step) {
            pts.push_back(Vector2(x, -0.5f));
        }
        lb.stroke(1, true, pts);
        lb.markers(true, true, Vector2(0, -0.4f), Vector2(3.5f, -0.4f));
        ASSERT_EQ(lb.b.size() >= loading_frame_bytes, c.staged) << lb.b.size();
        ASSERT_TRUE(write_file("levels/level3.lvl", lb.b));
        const int segments = (int)pts.size() - 1;

        unsigned long before = loading_frames_shown();
        choose_slot(3);  // passes until the load is over
        const unsigned long editor_frames = loading_frames_shown() - before;
        EXPECT_EQ(editor_level()->get_segment_count(), segments);
        EXPECT_FALSE(editor_level()->loading());

        for (bool key_meanwhile : {false, true}) {
            SCOPED_TRACE(key_meanwhile ? "a key while loading" : "no key");
            switch_state(SCREEN_MENU);
            for (int i = 0; i < 4; i++) {
                key(SDLK_UP);
            }
            key(SDLK_RETURN);
            before = loading_frames_shown();
            key(SDLK_RETURN);
            ASSERT_EQ(parts_test_current(), SCREEN_GAME);
            EXPECT_EQ(game_loading(), c.staged);
            int passes = 0;
            if (key_meanwhile) {
                key(SDLK_LSHIFT);  // a pass for the press, one for the release
                passes += 2;
            }
            for (; passes < 400 && game_loading(); passes++) {
                EXPECT_EQ(game_level_time(), 0u);
                pass();
            }
            const unsigned long frames = loading_frames_shown() - before;
            if (c.staged) {
                // the segments so many a frame, then the first frame recorded
                // (the loading frame drawn again before and after each piece
                // of the first frame's record)
                EXPECT_GE(passes, segments / (int)loading_segment_steps);
                EXPECT_GT(passes, 1);
                EXPECT_GT(frames, 1u);
                EXPECT_LE(frames, (unsigned long)passes + 2);
                EXPECT_GT(editor_frames, 1u);
            } else {
                EXPECT_EQ(frames, 0u);
                EXPECT_EQ(editor_frames, 0u);
            }
            EXPECT_EQ(game_level()->get_segment_count(), segments);
            EXPECT_TRUE(rag_in_game_space());
            EXPECT_EQ(game_looking(), !key_meanwhile);
            EXPECT_EQ(message(), key_meanwhile ? "Go!" : "");
            key(SDLK_ESCAPE);
        }
    }
}

// The drop lands on its feet and the figure stands; a held key walks it
// out of the simulation along the floor, the release stops it standing.
TEST_F(GameTest, RagdollLandsAndWalksAlongTheGround)
{
    ASSERT_TRUE(write_file("levels/level2.lvl", walk_level().b));
    choose_slot(2);
    start_game();
    run_until(3000);
    Vector2 landed = torso();
    EXPECT_NEAR(landed.x, 0, 1e-3);
    EXPECT_NEAR(landed.y, -0.5f + Walker::stand_height(), 1e-3);

    // Right: the figure walks along the floor at the walking speed.
    key_down(SDLK_RIGHT);
    EXPECT_TRUE(game_walking());
    EXPECT_FALSE(rag_in_game_space());
    run_until(5000);
    EXPECT_NEAR(torso().y, -0.5f + Walker::stand_height(), 0.03f);
    EXPECT_NEAR(torso().x, landed.x + 0.5f, 0.03f);
    key_up(SDLK_RIGHT);
    // Released: it stops and stands.
    const float x = torso().x;
    run_until(5500);
    EXPECT_EQ(torso().x, x);
    EXPECT_NEAR(torso().y, -0.5f + Walker::stand_height(), 1e-3);
    EXPECT_NEAR(rag->get_body(BP_TORSO)->get_angle(), 0, 1e-3);

    // Left, through the GP2X stick.
    ASSERT_TRUE(sdlglut_test_push_joy_button(2, true));
    pass();
    run_until(7500);
    ASSERT_TRUE(sdlglut_test_push_joy_button(2, false));
    pass();
    EXPECT_LT(torso().x, x - 0.4f);
    EXPECT_GT(torso().x, x - 0.55f);
}

// A key pressed while the figure is still falling is not lost: held, it
// walks as soon as the figure has landed.
TEST_F(GameTest, AKeyHeldBeforeTheLandingWalksOnceLanded)
{
    ASSERT_TRUE(write_file("levels/level2.lvl", walk_level().b));
    choose_slot(2);
    start_game();
    run_until(300);
    key_down(SDLK_RIGHT);
    EXPECT_FALSE(game_walking());
    EXPECT_LT(torso().x, 0.01f);
    run_until(2000);
    EXPECT_TRUE(game_walking());
    EXPECT_GT(torso().x, 0.15f);
    key_up(SDLK_RIGHT);
}

TEST_F(GameTest, WalkingOffALedgeHandsTheRagdollBackAndHoldsWalkingOff)
{
    ASSERT_TRUE(write_file("levels/level4.lvl", ledge_level().b));
    choose_slot(4);
    start_game();
    run_until(2500);
    ASSERT_GT(torso().y, -0.3f) << "landed on the ledge";
    ASSERT_LT(torso().x, 0.2f);
    key_down(SDLK_RIGHT);
    ASSERT_TRUE(game_walking());
    unsigned int fell = 0;
    while (game_walking() && glutGet(GLUT_ELAPSED_TIME) - t0 < 10000) {
        pass(20);
        fell = (unsigned int)glutGet(GLUT_ELAPSED_TIME) - t0;
    }
    ASSERT_FALSE(game_walking());
    EXPECT_TRUE(rag_in_game_space());
    EXPECT_GT(torso().x, 0.3f);
    key_up(SDLK_RIGHT);
    // Falling and tumbling, the walk keys do nothing.
    run_until(fell + 100);
    key_down(SDLK_LEFT);
    EXPECT_FALSE(game_walking());
    key_up(SDLK_LEFT);

    // A late fall does not hold off walking at the start of the next level.
    key(SDLK_ESCAPE);
    start_game();
    run_until(1100);
    key_down(SDLK_RIGHT);
    EXPECT_TRUE(game_walking());
    key_up(SDLK_RIGHT);
}

TEST_F(GameTest, ReachingTheGoalFreezesEverythingUntilAKeyLeaves)
{
    ASSERT_TRUE(write_file("levels/level6.lvl", goal_level().b));
    choose_slot(6);
    start_game();
    unsigned int reached = 0;
    while (!game_goal_reached() && glutGet(GLUT_ELAPSED_TIME) - t0 < 5000) {
        pass(20);
        reached = (unsigned int)glutGet(GLUT_ELAPSED_TIME) - t0;
    }
    ASSERT_TRUE(game_goal_reached());
    EXPECT_EQ(message(), "well done!");
    pass();
    Vector2 frozen = torso();
    // The clock in the top line stops: the band stays the same.
    std::vector<uint16_t> band;
    for (int y = 0; y < 14; y++) {
        for (int x = 0; x < 320; x++) {
            band.push_back(sdlglut_test_screen_pixel(x, y));
        }
    }
    // A walk key still takes the ragdoll out, but nothing moves.
    key_down(SDLK_RIGHT);
    run_until(reached + 3000);
    EXPECT_EQ(torso(), frozen);
    std::vector<uint16_t> later;
    for (int y = 0; y < 14; y++) {
        for (int x = 0; x < 320; x++) {
            later.push_back(sdlglut_test_screen_pixel(x, y));
        }
    }
    EXPECT_EQ(band, later);
    key_up(SDLK_RIGHT);
    run_until(reached + 8000);
    EXPECT_EQ(parts_test_current(), 3);
    EXPECT_EQ(torso(), frozen);
    key(SDLK_ESCAPE);
    EXPECT_EQ(parts_test_current(), SCREEN_LEVEL_SELECT);
    EXPECT_EQ(game_space(), nullptr);
}

// The update of a frame (what the display callback does before it draws)
// runs on its own: the physics steps, the ragdoll falls onto the goal, then
// everything waits - and not one frame is drawn or presented.
TEST_F(GameTest, TheUpdateRunsWithoutDrawingAFrame)
{
    ASSERT_TRUE(write_file("levels/level6.lvl", goal_level().b));
    choose_slot(6);
    start_game();
    static int frames;
    frames = 0;
    sdlglut_test_on_swap([] { frames++; });
    const std::vector<uint16_t> drawn(fglGetFrameBuffer(), fglGetFrameBuffer() + 320 * 240);
    const unsigned long steps = game_space()->get_step_count();
    const Vector2 dropped = torso();

    while (!game_goal_reached() && game_level_time() < 5000) {
        sdlglut_test_advance_clock(20);
        ASSERT_TRUE(game_update());
    }
    ASSERT_TRUE(game_goal_reached());
    EXPECT_EQ(message(), "well done!");
    EXPECT_GT(game_space()->get_step_count() - steps, 10u);
    EXPECT_LT(torso().y, dropped.y - 0.5f);
    // After the goal nothing moves, and the screen stays.
    const Vector2 frozen = torso();
    const unsigned long frozen_steps = game_space()->get_step_count();
    for (int updates = 0; updates < 500; updates++) {
        sdlglut_test_advance_clock(20);
        ASSERT_TRUE(game_update());
        ASSERT_EQ(torso(), frozen);
        ASSERT_EQ(game_space()->get_step_count(), frozen_steps);
    }
    EXPECT_EQ(parts_test_current(), 3);

    EXPECT_EQ(frames, 0);
    EXPECT_TRUE(std::equal(drawn.begin(), drawn.end(), fglGetFrameBuffer()));
}

// Updates alone move the world exactly as whole frames do: the same drop
// played once frame by frame and once update by update (20 ms apart) puts
// the ragdoll through the same positions, and both reach the goal at the
// same level time.
TEST_F(GameTest, UpdatesAloneMoveTheWorldAsFramesDo)
{
    ASSERT_TRUE(write_file("levels/level6.lvl", goal_level().b));
    choose_slot(6);
    struct Run {
        std::vector<Vector2> torso;
        unsigned int goal_time = 0;
    };
    auto play = [&](bool frames) {
        Run r;
        start_game();
        while (!game_goal_reached() && game_level_time() < 5000) {
            if (frames) {
                pass(20);
            } else {
                sdlglut_test_advance_clock(20);
                game_update();
            }
            r.torso.push_back(torso());
        }
        r.goal_time = game_level_time();
        key(SDLK_ESCAPE);
        return r;
    };
    play(true);  // the ragdoll as it stands after a first attempt
    const Run by_frames = play(true);
    const Run by_updates = play(false);
    ASSERT_GT(by_frames.torso.size(), 10u);
    EXPECT_EQ(by_updates.torso, by_frames.torso);
    EXPECT_EQ(by_updates.goal_time, by_frames.goal_time);
}

TEST_F(GameTest, TheClockRunsWhilePlaying)
{
    ASSERT_TRUE(write_file("levels/level2.lvl", walk_level().b));
    choose_slot(2);
    start_game();
    run_until(1000);
    pass();
    std::vector<uint16_t> a, b;
    for (int y = 0; y < 14; y++) {
        for (int x = 100; x < 320; x++) {
            a.push_back(sdlglut_test_screen_pixel(x, y));
        }
    }
    run_until(2000);
    pass();
    for (int y = 0; y < 14; y++) {
        for (int x = 100; x < 320; x++) {
            b.push_back(sdlglut_test_screen_pixel(x, y));
        }
    }
    EXPECT_NE(a, b);
}

// The game entered with nothing to play (no level picked, no slot chosen)
// plays slot 0.
TEST_F(GameTest, WithoutAChosenSlotTheGamePlaysSlotZero)
{
    choose_no_slot();
    ASSERT_TRUE(write_file("levels/level0.lvl", walk_level().b));
    switch_state(SCREEN_MENU);
    switch_state(SCREEN_GAME);
    if (game_looking()) {
        key(SDLK_LSHIFT);
    }
    pass();
    EXPECT_EQ(message(), "Go!");
    EXPECT_GT(game_level()->get_segment_count(), 50);
}

TEST_F(GameTest, AMissingLevelStaysOnScreenAndOnlyEscLeaves)
{
    choose_no_slot();
    // The ragdoll left where the goal test of an empty level would pass.
    rag->reset();
    switch_state(SCREEN_MENU);
    switch_state(SCREEN_GAME);
    pass();
    EXPECT_EQ(message(), "failed to load level!");
    EXPECT_FALSE(rag_in_game_space());
    run_until(1500);
    key_down(SDLK_RIGHT);
    EXPECT_FALSE(game_walking());
    run_until(6000);
    key_up(SDLK_RIGHT);
    EXPECT_FALSE(game_goal_reached());
    EXPECT_EQ(message(), "failed to load level!");
    EXPECT_EQ(parts_test_current(), 3);
    EXPECT_FALSE(rag_in_game_space());
    joy(14);  // GP2X X: Esc
    EXPECT_EQ(parts_test_current(), 0);
}

TEST_F(GameTest, ACorruptLevelFailsToLoad)
{
    ASSERT_TRUE(write_file("levels/level5.lvl", walk_level().b));
    choose_slot(5);
    std::vector<unsigned char> b = walk_level().b;
    b[0] = 0xff;  // stroke count -1 ... 0x7fffffff
    b[3] = 0x7f;
    ASSERT_TRUE(write_file("levels/level5.lvl", b));
    // The level select sees it and does not start the game ...
    switch_state(SCREEN_MENU);
    key(SDLK_RETURN);
    ASSERT_EQ(parts_test_current(), SCREEN_LEVEL_SELECT);
    EXPECT_EQ(lsel_selected_slot(), 5);
    key(SDLK_RETURN);
    EXPECT_EQ(parts_test_current(), SCREEN_LEVEL_SELECT);
    EXPECT_EQ(message(), "that slot is damaged");
    // ... and the game given it anyway says so.
    session.play_path = "levels/level5.lvl";
    switch_state(SCREEN_GAME);
    pass();
    EXPECT_EQ(message(), "failed to load level!");
    key(SDLK_ESCAPE);
    EXPECT_EQ(parts_test_current(), SCREEN_LEVEL_SELECT);
}

TEST_F(GameTest, EscWhileWalkingAndReleasingAfterwardsIsHarmless)
{
    ASSERT_TRUE(write_file("levels/level2.lvl", walk_level().b));
    choose_slot(2);
    start_game();
    run_until(1500);
    key_down(SDLK_LEFT);
    ASSERT_TRUE(game_walking());
    key(SDLK_ESCAPE);
    EXPECT_EQ(parts_test_current(), SCREEN_LEVEL_SELECT);
    EXPECT_FALSE(game_walking());
    key_up(SDLK_LEFT);
    EXPECT_EQ(parts_test_current(), SCREEN_LEVEL_SELECT);
    // And a new game starts cleanly.
    start_game();
    EXPECT_TRUE(rag_in_game_space());
    EXPECT_FALSE(game_walking());
}

// A goal right where the ragdoll is dropped is reached by the very first
// frame, at level time 0: the time shows 0 and Enter still goes on.
TEST_F(GameTest, GoalReachedAtLevelTimeZeroStillGoesOn)
{
    LevelBytes lb;
    lb.i32(1);
    floor(lb, -1.3f, 1.3f, -0.5f);
    lb.markers(true, true, Vector2(0.5f, -0.4f), Vector2(0.5f, 0.9f));
    ASSERT_TRUE(write_file("levels/level7.lvl", lb.b));
    choose_slot(7);
    switch_state(SCREEN_GAME);
    sdlglut_test_pass();  // the first frame, clock unchanged
    ASSERT_TRUE(game_goal_reached());
    EXPECT_EQ(message(), "well done!");
    run_for(5000);
    EXPECT_EQ(parts_test_current(), 3);
    key(SDLK_RETURN);
    // a level of the player's has no next one: the level select
    EXPECT_EQ(parts_test_current(), SCREEN_LEVEL_SELECT);
}

// Nothing under the drop: the ragdoll falls out of the level. Once its torso
// is 2 below the lowest stroke the level starts again: a new drop, the clock
// back at 0, a message. Long frames change nothing about that.
TEST_F(GameTest, FallingOutOfTheLevelStartsItAgain)
{
    LevelBytes lb;
    lb.i32(1);
    floor(lb, -1.3f, -1.0f, -0.5f);
    lb.markers(true, true, Vector2(0.5f, -0.4f), Vector2(-1.2f, -0.4f));
    ASSERT_TRUE(write_file("levels/level7.lvl", lb.b));
    choose_slot(7);
    start_game();
    float lowest = 1;
    while (game_level_time() >= 20 || lowest > 0) {
        pass(20);
        lowest = std::min(lowest, torso().y);
        ASSERT_LT(glutGet(GLUT_ELAPSED_TIME) - t0, 3000u) << "never started again";
    }
    // It fell to about 2 below the floor at -0.5, and no further.
    EXPECT_LT(lowest, -2.45f);
    EXPECT_GT(lowest, -2.6f);
    EXPECT_EQ(message(), "fell out! try again");
    EXPECT_LT(game_level_time(), 20u);
    EXPECT_NEAR(torso().x, 0.5f, 1e-5);
    EXPECT_NEAR(torso().y, 1.0f, 0.01f);
    EXPECT_TRUE(rag_in_game_space());
    EXPECT_FALSE(game_goal_reached());

    // Walking with nothing below is a fall too; long frames fall out as well.
    run_for(1100);
    key_down(SDLK_RIGHT);
    pass();
    EXPECT_FALSE(game_walking());
    for (int i = 0; i < 120; i++) {
        pass(5000);
        // at most one frame (0.2 s of physics) past the bound
        EXPECT_GT(torso().y, -4.0f);
    }
    key_up(SDLK_RIGHT);
    EXPECT_EQ(parts_test_current(), 3);
    key(SDLK_ESCAPE);
    EXPECT_EQ(parts_test_current(), SCREEN_LEVEL_SELECT);
}

// Without the goal flag a level has no goal, wherever its stored goal
// position is; without the start flag the drop is above (0, 0), not above a
// stored start position.
TEST_F(GameTest, MarkersCountOnlyWithTheirFlags)
{
    struct Case {
        const char *what;
        bool start_set, end_set;
        Vector2 start, end;
        float drop_x;
        bool reached;
    };
    const Case cases[] = {
        {"no markers, both at (0, 0)", false, false, Vector2(0, 0), Vector2(0, 0), 0, false},
        {"no goal flag, goal right below the drop", true, false, Vector2(0.2f, -0.4f), Vector2(0.2f, -0.4f), 0.2f,
         false},
        {"no start flag, stale start", false, true, Vector2(0.7f, -0.4f), Vector2(0, -0.4f), 0, true},
        {"both set", true, true, Vector2(0.2f, -0.4f), Vector2(0.2f, -0.4f), 0.2f, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LevelBytes lb;
        lb.i32(1);
        floor(lb, -1.3f, 1.3f, -0.5f);
        lb.markers(c.start_set, c.end_set, c.start, c.end);
        ASSERT_TRUE(write_file("levels/level1.lvl", lb.b));
        choose_slot(1);
        start_game();
        EXPECT_FLOAT_EQ(torso().x, c.drop_x);
        EXPECT_NEAR(torso().y, 1, 0.01f);
        while (!game_goal_reached() && glutGet(GLUT_ELAPSED_TIME) - t0 < 3000) {
            pass(20);
        }
        EXPECT_EQ(game_goal_reached(), c.reached);
        EXPECT_EQ(message(), c.reached ? "well done!" : "Go!");
        key(SDLK_ESCAPE);
    }
}

// A level cleared with 'c' and drawn again without markers: the cleared
// markers' positions play no part.
TEST_F(GameTest, ClearedMarkersAreGoneInTheGame)
{
    enter_clean_editor();
    std::vector<Px> pts;
    for (int x = 10; x <= 310; x += 20) {
        pts.push_back({x, 200});
    }
    drag(pts);
    key(SDLK_HOME);
    click(250, 100);
    key(SDLK_END);
    click(160, 100);
    ASSERT_TRUE(editor_level()->is_end_set());
    key('c');
    key('c');  // the second press clears
    drag(pts);
    save_to_slot(1);
    key(SDLK_ESCAPE);
    start_game();
    EXPECT_FLOAT_EQ(torso().x, 0);
    run_until(3000);
    EXPECT_FALSE(game_goal_reached());
    EXPECT_LT(torso().y, 0);
}

// The goal counts only with the torso at most 0.5 above and 0.15 below the
// goal marker: walking underneath a goal on a platform does not reach it,
// walking to one on the ground does.
TEST_F(GameTest, TheGoalIsNotReachedFromBelow)
{
    struct Case {
        const char *what;
        Vector2 goal;
        bool reached;
    };
    const Case cases[] = {
        {"goal on a platform above the walk", Vector2(0.6f, 0.4f), false},
        {"goal on the ground walked on", Vector2(0.6f, -0.4f), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LevelBytes lb;
        lb.i32(2);
        floor(lb, -1.3f, 1.3f, -0.5f);
        floor(lb, 0.3f, 0.9f, 0.3f);
        lb.markers(true, true, Vector2(-0.5f, -0.4f), c.goal);
        ASSERT_TRUE(write_file("levels/level1.lvl", lb.b));
        choose_slot(1);
        start_game();
        run_until(2000);
        ASSERT_FALSE(game_goal_reached());
        key_down(SDLK_RIGHT);
        ASSERT_TRUE(game_walking());
        while (!game_goal_reached() && torso().x < 0.8f && glutGet(GLUT_ELAPSED_TIME) - t0 < 10000) {
            pass(20);
        }
        EXPECT_EQ(game_goal_reached(), c.reached) << "torso at " << torso().x << ", " << torso().y;
        key_up(SDLK_RIGHT);
        key(SDLK_ESCAPE);
    }
}

// Walking past the end of a stroke: no ground below, so the walk ends there
// and the simulation has the figure; a key still held does not carry it on
// over the gap.
TEST_F(GameTest, WalkingOffTheEndOfAStrokeFalls)
{
    LevelBytes lb;
    lb.i32(2);
    floor(lb, -1.3f, 0.3f, -0.5f);
    floor(lb, 1.5f, 4.0f, -0.5f);
    lb.markers(true, true, Vector2(0, -0.4f), Vector2(3.5f, -0.4f));
    ASSERT_TRUE(write_file("levels/level1.lvl", lb.b));
    choose_slot(1);
    start_game();
    run_until(2000);
    key_down(SDLK_RIGHT);
    ASSERT_TRUE(game_walking());
    while (game_walking() && glutGet(GLUT_ELAPSED_TIME) - t0 < 6000) {
        pass(20);
    }
    EXPECT_FALSE(game_walking());
    EXPECT_TRUE(rag_in_game_space());
    EXPECT_GT(torso().x, 0.28f);
    EXPECT_LT(torso().x, 0.33f);
    unsigned int fell = glutGet(GLUT_ELAPSED_TIME) - t0;
    run_until(fell + 2000);
    EXPECT_FALSE(game_walking());
    EXPECT_LT(torso().x, 0.6f);
    key_up(SDLK_RIGHT);
}

// After a long stall (a 600 s frame) one frame takes at most 10 physics
// steps, the level clock jumps, and the next frames go on as before.
TEST_F(GameTest, AStallIsNotCaughtUpStepByStep)
{
    ASSERT_TRUE(write_file("levels/level2.lvl", walk_level().b));
    choose_slot(2);
    start_game();
    run_until(2000);
    Vector2 before = torso();
    unsigned long steps = game_space()->get_step_count();
    pass(600000);
    EXPECT_LE(game_space()->get_step_count() - steps, 10u);
    EXPECT_GE(game_level_time(), 602000u);
    steps = game_space()->get_step_count();
    pass(20);
    pass(20);
    pass(20);
    // (float seconds at 600 s: 20 ms are not quite one 0.02 s step)
    EXPECT_GE(game_space()->get_step_count() - steps, 2u);
    EXPECT_LE(game_space()->get_step_count() - steps, 3u);
    EXPECT_NEAR(torso().x, before.x, 0.05f);
    EXPECT_NEAR(torso().y, before.y, 0.05f);
}

// Leaving a game in the middle of a fast fall: the next game's drop still
// starts from rest.
TEST_F(GameTest, EachDropStartsFromRest)
{
    LevelBytes lb;
    lb.i32(1);
    floor(lb, -1.3f, 1.3f, -0.5f);
    lb.markers(true, true, Vector2(0.2f, -0.4f), Vector2(-1.2f, -0.4f));
    ASSERT_TRUE(write_file("levels/level1.lvl", lb.b));
    choose_slot(1);
    start_game();
    run_until(500);
    ASSERT_LT(rag->get_body(BP_TORSO)->get_velocity().y, -1.0f);
    rag->get_body(BP_HEAD)->set_angular_velocity(20);
    key(SDLK_ESCAPE);
    start_game();
    run_until(100);
    // 0.1 s of free fall from rest at g = 3: 0.015 down, 0.3 per second
    EXPECT_NEAR(torso().y, 1 - 0.015f, 0.005f);
    EXPECT_NEAR(torso().x, 0.2f, 1e-4);
    EXPECT_GT(rag->get_body(BP_TORSO)->get_velocity().y, -0.4f);
    EXPECT_LT(std::fabs(rag->get_body(BP_HEAD)->get_angular_velocity()), 1.0f);
}

// Fallen off a ledge, the figure lies in a heap; the key still held, it gets
// up over a few tenths of a second - turning and moving a little every frame,
// never snapping upright - and only then walks.
TEST_F(GameTest, GettingUpFromAHeapTakesAFewTenthsOfASecond)
{
    ASSERT_TRUE(write_file("levels/level4.lvl", ledge_level().b));
    choose_slot(4);
    start_game();
    run_until(1500);
    key_down(SDLK_RIGHT);
    while (game_walking() && glutGet(GLUT_ELAPSED_TIME) - t0 < 8000) {
        pass(20);
    }
    ASSERT_FALSE(game_walking()) << "walked off the ledge";
    while (!game_walking() && glutGet(GLUT_ELAPSED_TIME) - t0 < 12000) {
        pass(20);
    }
    ASSERT_TRUE(game_walking()) << "got up";
    const float lying = rag->get_body(BP_TORSO)->get_angle();
    int frames = 0;
    float turn = 0, most_turn = 0, most_move = 0;
    float angle = lying;
    Vector2 at = torso();
    while (game_walking() && !game_striding() && frames < 100) {
        pass(20);
        frames++;
        const float a = rag->get_body(BP_TORSO)->get_angle();
        most_turn = std::max(most_turn, std::fabs(std::remainder(a - angle, 6.2831853f)));
        turn += std::fabs(std::remainder(a - angle, 6.2831853f));
        most_move = std::max(most_move, (torso() - at).length());
        angle = a;
        at = torso();
    }
    EXPECT_TRUE(game_striding());
    // 0.35 s of getting up (17 or 18 frames), then the first step.
    EXPECT_GE(frames, 17);
    EXPECT_LE(frames, 19);
    EXPECT_NEAR(std::remainder(angle, 6.2831853f), 0, 0.1f);
    EXPECT_LT(most_turn, std::max(0.25f, turn * 0.15f));
    EXPECT_LT(most_move, 0.04f);
    key_up(SDLK_RIGHT);
}

// A step higher than the figure can climb (0.3) is a wall: with the key
// held the figure stops at it and stands, out of the simulation, and a
// stall of the clock does not carry it through.
TEST_F(GameTest, AWallStopsTheWalk)
{
    LevelBytes lb;
    lb.i32(2);
    floor(lb, -1.3f, 0.5f, -0.5f);
    floor(lb, 0.5f, 2.0f, -0.2f);
    lb.markers(true, true, Vector2(0, -0.4f), Vector2(1.5f, -0.1f));
    ASSERT_TRUE(write_file("levels/level1.lvl", lb.b));
    choose_slot(1);
    start_game();
    run_until(1500);
    key_down(SDLK_RIGHT);
    run_until(5000);
    EXPECT_TRUE(game_walking());
    EXPECT_FALSE(game_striding());
    EXPECT_LT(torso().x, 0.5f);
    EXPECT_GT(torso().x, 0.45f);
    pass(60000);
    pass(20);
    EXPECT_LT(torso().x, 0.5f);
    EXPECT_NEAR(torso().y, -0.5f + Walker::stand_height(), 1e-3);
    key_up(SDLK_RIGHT);
}

// Started 0.15 from the end of a ledge, the figure is dropped, lands on
// the ledge and stays there standing: it does not topple off by itself.
TEST_F(GameTest, ADropNearALedgesEndStaysOnTheLedge)
{
    for (float start_x : {0.15f, -0.15f}) {
        SCOPED_TRACE(start_x);
        LevelBytes lb;
        lb.i32(2);
        floor(lb, start_x > 0 ? -1.3f : -0.3f, start_x > 0 ? 0.3f : 1.3f, 0.0f);
        floor(lb, -1.3f, 1.3f, -0.8f);
        lb.markers(true, true, Vector2(start_x, 0.1f), Vector2(1.2f, -0.7f));
        ASSERT_TRUE(write_file("levels/level1.lvl", lb.b));
        choose_slot(1);
        start_game();
        run_until(8000);
        EXPECT_NEAR(torso().x, start_x, 0.02f);
        EXPECT_GT(torso().y, 0.2f) << "standing on the ledge";
        key(SDLK_ESCAPE);
    }
}

// Forty wavy strokes stacked from the top of the view down (the benchmark's
// level): dropped at the top of the view, the figure would start with its
// legs inside collidable strokes, and the contacts and joints fighting over
// them fling it off the level within seconds. The drop is lifted just above
// the strokes instead; the figure lands on them and stays calm.
TEST_F(GameTest, ADropIntoStrokesIsLiftedAboveThem)
{
    LevelBytes lb;
    const int n = 40;
    lb.i32(n + 1);
    for (int k = 0; k < n; k++) {
        std::vector<Vector2> pts;
        float y0 = 0.9f - 1.3f * (float)k / (float)n;
        for (int i = 0; i < 40; i++) {
            float x = -1.3f + 2.6f * (float)i / 39;
            pts.push_back(Vector2(x, y0 + 0.04f * std::sin(x * 7.0f + (float)k)));
        }
        lb.stroke(k % 8, k % 2 != 0, pts);
    }
    floor(lb, -1.3f, 6.0f, -0.8f);
    for (float start_x : {-0.5f, 0.5f}) {
        SCOPED_TRACE(start_x);
        LevelBytes with_markers = lb;
        with_markers.markers(true, true, Vector2(start_x, -0.7f), Vector2(5.5f, -0.7f));
        ASSERT_TRUE(write_file("levels/level1.lvl", with_markers.b));
        choose_slot(1);
        start_game();
        // above the top of the view (1), where its legs would be in strokes
        EXPECT_GT(torso().y, 1.1f);
        EXPECT_LT(torso().y, 1.35f);
        EXPECT_NEAR(torso().x, start_x, 1e-5);
        float fastest = 0;
        while (glutGet(GLUT_ELAPSED_TIME) - t0 < 6000) {
            pass(20);
            for (int b = 0; b < RAGDOLL_NUM_BOXES; b++) {
                Vector2 v = rag->get_body((BodyPart)b)->get_velocity();
                fastest = std::max(fastest, std::sqrt(v.x * v.x + v.y * v.y));
            }
        }
        EXPECT_LT(fastest, 3.0f);
        EXPECT_NEAR(torso().x, start_x, 0.6f);
        EXPECT_GT(torso().y, 0.5f) << "rests on the strokes";
        key(SDLK_ESCAPE);
    }
}

// Leaving the dialog with Esc keeps the slot loaded or saved last for
// "start game".
TEST_F(GameTest, EscInTheDialogKeepsTheChosenSlot)
{
    ASSERT_TRUE(write_file("levels/level3.lvl", walk_level().b));
    choose_slot(3);
    switch_state(SCREEN_EDITOR);
    key('l');
    ASSERT_EQ(parts_test_current(), 4);
    key(SDLK_ESCAPE);
    ASSERT_EQ(parts_test_current(), 2);
    key(SDLK_ESCAPE);
    start_game();
    EXPECT_EQ(message(), "Go!");
    EXPECT_GT(game_level()->get_segment_count(), 50);
}

// The whole way: draw in the editor, save into slot index 3, play it.
TEST_F(GameTest, EditorLevelSavedIntoSlotFourIsPlayedToTheGoal)
{
    enter_clean_editor();
    // A floor across the view, the start and the goal on it side by side.
    std::vector<Px> pts;
    for (int x = 10; x <= 310; x += 20) {
        pts.push_back({x, 200});
    }
    drag(pts);
    key(SDLK_HOME);
    click(160, 100);
    key(SDLK_END);
    click(165, 100);
    ASSERT_TRUE(editor_level()->is_end_set());
    save_to_slot(3);
    EXPECT_TRUE(file_exists("levels/level3.lvl"));
    EXPECT_TRUE(file_exists("levels/level3.lvl.png"));
    key(SDLK_ESCAPE);
    ASSERT_EQ(parts_test_current(), 0);

    start_game();
    EXPECT_EQ(message(), "Go!");
    EXPECT_EQ(game_level()->get_segment_count(), 15);
    while (!game_goal_reached() && glutGet(GLUT_ELAPSED_TIME) - t0 < 5000) {
        pass(20);
    }
    ASSERT_TRUE(game_goal_reached());
    EXPECT_EQ(message(), "well done!");
    run_for(4100);
    EXPECT_EQ(parts_test_current(), 3);
}

// Closing the window ends the program at once, from any screen. The game's
// and the editor's levels and spaces are destroyed at exit while the shared
// ragdoll is still registered with one of them (and the level's segments with
// its space): the program must still end with status 0.
TEST_F(GameTest, ClosingTheWindowInTheGameOrTheEditorEndsWithStatusZero)
{
    ASSERT_TRUE(write_file("levels/level2.lvl", walk_level().b));
    choose_slot(2);
    start_game();
    run_until(500);
    ASSERT_TRUE(rag_in_game_space());
    ASSERT_GT(game_level()->get_segment_count(), 0);
    EXPECT_EXIT(
        {
            sdlglut_test_push_quit();
            pass();
        },
        testing::ExitedWithCode(0), "");
    key(SDLK_ESCAPE);
    ASSERT_EQ(parts_test_current(), SCREEN_LEVEL_SELECT);

    switch_state(2);
    ASSERT_GT(editor_level()->get_segment_count(), 0);
    ASSERT_TRUE(editor_space()->has_body(rag->get_body(BP_TORSO)));
    EXPECT_EXIT(
        {
            sdlglut_test_push_quit();
            pass();
        },
        testing::ExitedWithCode(0), "");
    key(SDLK_ESCAPE);
}

// ---- finding the goal ----

// A goal outside the first view: the view travels there, rests and comes
// back before the level starts; the figure waits at the drop and the clock
// stands at 0 meanwhile, then starts from 0 with "Go!".
TEST_F(GameTest, TheViewShowsAnOffScreenGoalFirst)
{
    ASSERT_TRUE(write_file("levels/level2.lvl", walk_level().b));
    choose_slot(2);
    start_game(false);
    ASSERT_TRUE(game_looking());
    const unsigned int began = now();
    EXPECT_EQ(message(), "");
    float far = 0, last = 0;
    bool back_monotonic = true;
    while (game_looking() && now() - began < 5000) {
        pass();
        EXPECT_EQ(game_level_time(), 0u);
        EXPECT_EQ(torso(), Vector2(0, 1)) << "the figure waits at the drop";
        if (game_looking()) {
            if (far >= 3.5f && game_pan() > last) {
                back_monotonic = false;
            }
            far = std::max(far, game_pan());
            last = game_pan();
        }
    }
    EXPECT_FLOAT_EQ(far, 3.5f) << "the view rests on the goal";
    EXPECT_TRUE(back_monotonic);
    // 3.5 units at 4 a second each way, and the rest at the goal.
    EXPECT_GE(now() - began, 2 * 875u + 600u - 20u);
    EXPECT_LE(now() - began, 2 * 875u + 600u + 20u);
    EXPECT_EQ(message(), "Go!");
    pass();
    EXPECT_EQ(game_pan(), 0.0f);
    t0 = now() - game_level_time();
    run_until(1000);
    EXPECT_LT(torso().y, 0.9f) << "the drop has begun";
    EXPECT_NEAR((double)game_level_time(), 1000.0, 20.0);
}

// Any key or button ends the look at once (and does its own work too); Esc
// leaves the game as ever.
TEST_F(GameTest, AnyKeyOrButtonEndsTheLook)
{
    struct Case {
        const char *what;
        void (*press)();
        bool walks;
    };
    const Case cases[] = {
        {"a letter", [] { key('x'); }, false},
        {"Right, held", [] { key_down(SDLK_RIGHT); }, true},
        {"GP2X B", [] { joy(13); }, false},
        {"GP2X R (a pointer button)", [] { joy(11); }, false},
        {"mouse button", [] { click(100, 100); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(write_file("levels/level2.lvl", walk_level().b));
        choose_slot(2);
        start_game(false);
        run_for(500);
        ASSERT_TRUE(game_looking());
        ASSERT_GT(game_pan(), 0.5f);
        c.press();
        EXPECT_FALSE(game_looking());
        EXPECT_EQ(message(), "Go!");
        pass();
        EXPECT_EQ(game_pan(), 0.0f);
        EXPECT_LE(game_level_time(), 60u);
        run_for(3000);
        EXPECT_EQ(game_walking() && torso().x > 0.2f, c.walks);
        key_up(SDLK_RIGHT);
    }
    start_game(false);
    ASSERT_TRUE(game_looking());
    key(SDLK_ESCAPE);
    EXPECT_EQ(parts_test_current(), SCREEN_LEVEL_SELECT);
}

// Nothing to look at: a goal in the first view, or none.
TEST_F(GameTest, NoLookAtAGoalInViewOrWithoutOne)
{
    LevelBytes none;
    none.i32(1);
    floor(none, -1.3f, 4.0f, -0.5f);
    none.markers(true, false, Vector2(0, -0.4f), Vector2(3.5f, -0.4f));
    const LevelBytes levels[] = {goal_level(), none};
    for (const LevelBytes &lb : levels) {
        ASSERT_TRUE(write_file("levels/level2.lvl", lb.b));
        choose_slot(2);
        start_game(false);
        EXPECT_FALSE(game_looking());
        EXPECT_EQ(message(), "Go!");
        pass();
        EXPECT_LT(torso().y, 1.0f);
    }
}

// Pixels of the presented frame in the goal marker's red, inside a box.
int red_pixels(int x0, int y0, int x1, int y1)
{
    int n = 0;
    for (int y = y0; y < y1; y++) {
        for (int x = x0; x < x1; x++) {
            const uint16_t p = sdlglut_test_screen_pixel(x, y);
            n += (p >> 11) >= 24 && ((p >> 5) & 63) <= 24 && (p & 31) <= 10;
        }
    }
    return n;
}

// An arrow at the frame's edge points to a goal outside the view: at the
// edge the line from the middle of the frame to the goal crosses.
TEST_F(GameTest, AnArrowAtTheEdgePointsToAGoalOutOfView)
{
    struct Case {
        const char *what;
        Vector2 goal;
        Px from, to;  // the box the arrow lies in
    };
    const Case cases[] = {
        {"right", Vector2(3.5f, -0.4f), {290, 120}, {320, 155}},
        {"left", Vector2(-3.5f, -0.4f), {0, 120}, {30, 155}},
        {"above", Vector2(0.3f, 1.6f), {160, 0}, {215, 30}},
        {"below", Vector2(-0.3f, -1.6f), {105, 210}, {160, 240}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LevelBytes lb;
        lb.i32(2);
        floor(lb, -4.0f, 4.0f, -0.5f);
        floor(lb, c.goal.x - 0.3f, c.goal.x + 0.3f, c.goal.y - 0.1f);
        lb.markers(true, true, Vector2(0, -0.4f), c.goal);
        ASSERT_TRUE(write_file("levels/level2.lvl", lb.b));
        choose_slot(2);
        start_game();
        run_until(3200);  // landed, no message left
        EXPECT_GT(red_pixels(c.from.x, c.from.y, c.to.x, c.to.y), 100);
        EXPECT_LT(red_pixels(0, 0, 320, 240), red_pixels(c.from.x, c.from.y, c.to.x, c.to.y) + 10)
            << "nothing red elsewhere";
    }
    // A goal in view has no arrow at any edge.
    ASSERT_TRUE(write_file("levels/level2.lvl", goal_level().b));
    choose_slot(2);
    start_game();
    run_until(300);
    EXPECT_EQ(red_pixels(0, 0, 320, 30) + red_pixels(0, 210, 320, 240) + red_pixels(0, 0, 30, 240) +
                  red_pixels(290, 0, 320, 240),
              0);
}

// The arrow leaves the drawing state as it found it: the frames after it
// keep the static layer's kept frame and tiles (their key holds the state).
TEST_F(GameTest, TheArrowLeavesTheDrawingStateAsItWas)
{
    // The same level but for the goal: far right, and in view.
    LevelBytes near;
    near.i32(1);
    floor(near, -1.3f, 4.0f, -0.5f);
    near.markers(true, true, Vector2(0, -0.4f), Vector2(0.6f, -0.4f));
    uint64_t sig[2];
    const LevelBytes levels[] = {walk_level(), near};
    ASSERT_TRUE(write_file("levels/level2.lvl", levels[0].b));
    ASSERT_TRUE(write_file("levels/level3.lvl", levels[1].b));
    // Entered straight from the menu, not through the level select: its
    // thumbnails arrive a pass at a time, and the signature counts texture
    // uploads. Each played once first, so the text is uploaded by then.
    for (int round = 0; round < 2; round++) {
        for (int i = 0; i < 2; i++) {
            switch_state(SCREEN_MENU);
            session.play_path = session_slot_path(2 + i);
            session.play_campaign = -1;
            switch_state(SCREEN_GAME);
            if (game_looking()) {
                key(SDLK_LSHIFT);
            }
            t0 = (unsigned int)glutGet(GLUT_ELAPSED_TIME) - game_level_time();
            run_until(3200);
            sig[i] = fglStateSignature();
            EXPECT_EQ(red_pixels(290, 120, 320, 155) > 100, i == 0);
        }
    }
    EXPECT_EQ(sig[0], sig[1]);
}

}  // namespace
