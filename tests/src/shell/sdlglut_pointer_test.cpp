// The virtual pointer moved by the GP2X stick.
#include "recorder.h"

#include <tuple>

namespace {

// Moves the pointer with stick presses and checks where it lands and which motion callback reports
// it. The stick values are joystick button numbers, counted counter-clockwise from up, and stick()
// queues a press or release under them. Nothing moves until a pass runs: it takes the queued
// events first and then, while an idle callback is set, steps the pointer by the clock time since
// the previous pass. The fixture therefore sets an idle callback and a known clock, and the tests
// continue with sdlglut_test_pass_after(ms), reading pointer() and the log.
enum Stick { UP = 0, UP_LEFT, LEFT, DOWN_LEFT, DOWN, DOWN_RIGHT, RIGHT, UP_RIGHT };
// Arrives as mouse button 0, so holding it turns stick moves into drags.
const int R_BUTTON = 11;

class PointerTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        glutIdleFunc(rec::idle);
        // Both callbacks are recorded, so the log tells a drag ("motion") from a plain move
        // ("pasv").
        glutMotionFunc(rec::motion);
        glutPassiveMotionFunc(rec::pasv);
        sdlglut_test_set_clock(1000);
        sdlglut_test_pass();  // the previous-pass time is now 1000
        width = glutGet(GLUT_WINDOW_WIDTH);
        height = glutGet(GLUT_WINDOW_HEIGHT);
    }
    static std::pair<int, int> pointer()
    {
        int x, y;
        sdlglut_test_pointer(&x, &y);
        return {x, y};
    }
    // A failed ASSERT leaves only this helper, not the test that called it.
    static void stick(int dir, bool down) { ASSERT_TRUE(sdlglut_test_push_joy_button(dir, down)); }
    int width = 0, height = 0;
};

TEST_F(PointerTest, WindowIs320x240)
{
    EXPECT_EQ(320, width);
    EXPECT_EQ(240, height);
}

// Each stick direction from (100, 100) with a 32 ms pass (two pixels).
TEST_F(PointerTest, EveryDirectionMovesByTheStep)
{
    const struct {
        int dir, dx, dy;
    } cases[] = {
        {UP, 0, -2},  {UP_LEFT, -2, -2},  {LEFT, -2, 0}, {DOWN_LEFT, -2, 2},
        {DOWN, 0, 2}, {DOWN_RIGHT, 2, 2}, {RIGHT, 2, 0}, {UP_RIGHT, 2, -2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.dir);
        // Back to the same start, so that the moves of earlier cases do not add up.
        sdlglut_test_set_pointer(100, 100);
        stick(c.dir, true);
        sdlglut_test_pass_after(32);
        EXPECT_EQ(std::make_pair(100 + c.dx, 100 + c.dy), pointer());
        stick(c.dir, false);
        sdlglut_test_pass_after(32);
        EXPECT_EQ(std::make_pair(100 + c.dx, 100 + c.dy), pointer()) << "moved after release";
    }
}

// Step = elapsed ms / 16, truncated, at least one pixel.
TEST_F(PointerTest, StepFollowsTheElapsedTime)
{
    const struct {
        unsigned int dt;
        int step;
    } cases[] = {{0, 1}, {5, 1}, {15, 1}, {16, 1}, {31, 1}, {32, 2}, {100, 6}, {160, 10}};
    // Stays pressed through all cases; each pass then makes one step of its own length, 100 ms
    // giving 100 / 16 = 6 pixels.
    stick(RIGHT, true);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.dt);
        sdlglut_test_set_pointer(10, 10);
        sdlglut_test_pass_after(c.dt);
        EXPECT_EQ(std::make_pair(10 + c.step, 10), pointer());
    }
}

TEST_F(PointerTest, RightEdgeHoldsThePointer)
{
    sdlglut_test_set_pointer(width - 1, 50);
    stick(RIGHT, true);
    sdlglut_test_pass_after(100);
    EXPECT_EQ(std::make_pair(width - 1, 50), pointer());
    EXPECT_TRUE(log().empty()) << "no motion callback without a move";

    // Two pixels short of the edge at 319: the cut step still counts as a move and is reported
    // once, with the cut position.
    sdlglut_test_set_pointer(width - 3, 50);
    sdlglut_test_pass_after(100);  // a step of 6 is cut at the edge
    EXPECT_EQ(std::make_pair(width - 1, 50), pointer());
    EXPECT_EQ(std::vector<std::string>{"pasv 319,50"}, log());
}

TEST_F(PointerTest, BottomAndTopLeftEdgesHoldThePointer)
{
    // From 230, five steps of 6 would reach 260, so the pointer has to stop at 239.
    sdlglut_test_set_pointer(5, height - 10);
    stick(DOWN, true);
    for (int i = 0; i < 5; i++) {
        sdlglut_test_pass_after(100);
    }
    EXPECT_EQ(std::make_pair(5, height - 1), pointer());
    stick(DOWN, false);

    stick(UP_LEFT, true);
    // Up from 239 takes 40 steps of 6, while x is at 0 after the first: the held x must not stop
    // y.
    for (int i = 0; i < 60; i++) {
        sdlglut_test_pass_after(100);
    }
    EXPECT_EQ(std::make_pair(0, 0), pointer());
}

TEST_F(PointerTest, LastPressedDirectionWinsUntilAllAreReleased)
{
    sdlglut_test_set_pointer(100, 100);
    stick(UP, true);
    sdlglut_test_pass_after(16);
    EXPECT_EQ(std::make_pair(100, 99), pointer());
    stick(RIGHT, true);
    sdlglut_test_pass_after(16);
    EXPECT_EQ(std::make_pair(101, 99), pointer());
    // The direction is not recomputed from what is still held, so up does not come back; only the
    // release of the last held direction stops the pointer.
    stick(RIGHT, false);  // up is still held: keep going right
    sdlglut_test_pass_after(16);
    EXPECT_EQ(std::make_pair(102, 99), pointer());
    sdlglut_test_pass_after(16);
    EXPECT_EQ(std::make_pair(103, 99), pointer());
    stick(UP, false);
    sdlglut_test_pass_after(16);
    EXPECT_EQ(std::make_pair(103, 99), pointer());
}

// A direction held while the program started sends only its release.
TEST_F(PointerTest, UnmatchedReleaseDoesNotStartMovement)
{
    sdlglut_test_set_pointer(100, 100);
    stick(LEFT, false);
    sdlglut_test_pass_after(100);
    EXPECT_EQ(std::make_pair(100, 100), pointer());
    // Both events are taken in the same pass, before the pointer would be moved, so the 100 ms
    // cause no step.
    stick(DOWN, true);
    stick(DOWN, false);
    sdlglut_test_pass_after(100);
    EXPECT_EQ(std::make_pair(100, 100), pointer()) << "press and release cancel out";
}

TEST_F(PointerTest, HeldButtonTurnsMovesIntoDrags)
{
    glutMouseFunc(rec::mouse);
    sdlglut_test_set_pointer(50, 60);
    ASSERT_TRUE(sdlglut_test_push_joy_button(R_BUTTON, true));
    stick(RIGHT, true);
    // The press is handled before the stick moves: "mouse 0 down" still has the old position
    // 50,60, and the move that follows is already a drag.
    sdlglut_test_pass_after(16);
    sdlglut_test_pass_after(16);
    stick(RIGHT, false);
    ASSERT_TRUE(sdlglut_test_push_joy_button(R_BUTTON, false));
    sdlglut_test_pass_after(16);
    const std::vector<std::string> want = {"mouse 0 down 50,60", "motion 51,60", "motion 52,60", "mouse 0 up 52,60"};
    EXPECT_EQ(want, log());
    EXPECT_EQ(0, sdlglut_test_mouse_buttons());
}

TEST_F(PointerTest, NoFallbackBetweenMotionCallbacks)
{
    // The drag callback stays registered, so an empty log shows that it does not stand in for the
    // missing one.
    glutPassiveMotionFunc(nullptr);
    sdlglut_test_set_pointer(50, 60);
    stick(DOWN, true);
    sdlglut_test_pass_after(16);
    EXPECT_EQ(std::make_pair(50, 61), pointer()) << "the pointer moves without a callback";
    EXPECT_TRUE(log().empty());
}

// Without an idle callback a pass only takes events: the stick moves nothing.
TEST_F(PointerTest, ScreenWithoutIdleDoesNotMoveThePointer)
{
    glutIdleFunc(nullptr);
    // Without an idle callback a pass takes one event, so a leftover redisplay would be counted
    // below in place of the stick press.
    while (sdlglut_test_pass() > 0) {  // the redisplay the last idle call posted
    }
    sdlglut_test_set_pointer(50, 60);
    stick(RIGHT, true);
    EXPECT_EQ(1, sdlglut_test_pass_after(100));
    EXPECT_EQ(0, sdlglut_test_pass_after(100));
    EXPECT_EQ(std::make_pair(50, 60), pointer());
}

TEST_F(PointerTest, ElapsedTimeReadsTheTestClock)
{
    sdlglut_test_set_clock(1234);
    EXPECT_EQ(1234, glutGet(GLUT_ELAPSED_TIME));
    sdlglut_test_advance_clock(66);
    EXPECT_EQ(1300, glutGet(GLUT_ELAPSED_TIME));
    // The pass itself moves the clock on by its argument, 1300 + 10.
    sdlglut_test_pass_after(10);
    EXPECT_EQ(1310, glutGet(GLUT_ELAPSED_TIME));
}

}  // namespace
