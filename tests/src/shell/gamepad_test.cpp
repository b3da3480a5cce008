// A desktop gamepad: which joysticks are read as one, what its buttons,
// stick and d-pad produce, and the pointer it moves. The handheld's layout
// (sdlglut_input_test.cpp, sdlglut_pointer_test.cpp) stays for the GP2X.
#include "constants.h"
#include "recorder.h"

#include <utility>

namespace {

using Log = std::vector<std::string>;

const int axis_full = 32767;

// Parts that do nothing: switch_state only records which one is current.
void no_op() {}
bool no_op_init() { return true; }
const Part quiet_table[] = {{no_op_init, no_op, no_op}, {no_op_init, no_op, no_op}, {no_op_init, no_op, no_op},
                            {no_op_init, no_op, no_op}, {no_op_init, no_op, no_op}, {nullptr, nullptr, nullptr}};

class GamepadTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        rec::register_input();
        glutDisplayFunc(nullptr);
        ASSERT_EQ(JOYSTICK_GAMEPAD, sdlglut_test_set_joystick("Microsoft X-Box 360 pad", 11, 8));
        sdlglut_test_set_pointer(7, 9);
        rec::log().clear();
    }
    void TearDown() override
    {
        sdlglut_test_set_joystick("GP2X", 19, 0);
        parts_test_use_table(nullptr);
    }
    // Handles everything queued (no idle callback: one event per pass).
    static Log run()
    {
        rec::log().clear();
        while (sdlglut_test_pass() > 0) {
        }
        return rec::log();
    }
    static std::pair<int, int> pointer()
    {
        int x, y;
        sdlglut_test_pointer(&x, &y);
        return {x, y};
    }
};

TEST(JoystickKind, TheHandheldByNameOrByItsButtonsEverythingElseAGamepad)
{
    const struct {
        const char *name;
        int buttons, axes;
        JoystickKind kind;
    } cases[] = {
        {"GP2X", 19, 0, JOYSTICK_HANDHELD},
        {"gp2x joystick", 19, 0, JOYSTICK_HANDHELD},
        {"GP2X F200", 12, 2, JOYSTICK_HANDHELD},  // the name decides
        {"", 19, 0, JOYSTICK_HANDHELD},           // nameless: buttons and no axis
        {nullptr, 24, 0, JOYSTICK_HANDHELD},      // likewise
        {"Microsoft X-Box 360 pad", 11, 8, JOYSTICK_GAMEPAD},
        {"Sony PLAYSTATION(R)3 Controller", 19, 27, JOYSTICK_GAMEPAD},  // as many buttons, but axes
        {"USB Gamepad ", 10, 2, JOYSTICK_GAMEPAD},
        {"GP2", 19, 2, JOYSTICK_GAMEPAD},
        {nullptr, 0, 0, JOYSTICK_GAMEPAD},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name ? c.name : "(null)");
        EXPECT_EQ(c.kind, joystick_kind(c.name, c.buttons, c.axes));
    }
}

// Every button: what its press and its release produce (Start while a screen
// other than the menu is current: below).
TEST_F(GamepadTest, ButtonTable)
{
    const struct {
        int button;
        Log press, release;
    } cases[] = {
        {0, {"key 13 down 7,9"}, {"key 13 up 7,9"}},    // A: take
        {1, {"key 27 down 7,9"}, {"key 27 up 7,9"}},    // B: back
        {2, {"mouse 0 down 7,9"}, {"mouse 0 up 7,9"}},  // X: draw
        {3, {"key 96 down 7,9"}, {"key 96 up 7,9"}},    // Y: next colour
        {4, {"key 117 down 7,9"}, {"key 117 up 7,9"}},  // left shoulder: undo
        {5, {"mouse 1 down 7,9"}, {"mouse 1 up 7,9"}},  // right shoulder: pan
        {6, {"key 9 down 7,9"}, {"key 9 up 7,9"}},      // Back: collidable or decorative
        {7, {}, {}},                                    // Start with no screen entered (the first menu)
        {8, {}, {}},                                    // guide
        {9, {}, {}},                                    // stick clicks
        {10, {}, {}},
        {255, {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button);
        ASSERT_TRUE(sdlglut_test_push_joy_button(c.button, true));
        EXPECT_EQ(c.press, run());
        ASSERT_TRUE(sdlglut_test_push_joy_button(c.button, false));
        EXPECT_EQ(c.release, run());
        EXPECT_EQ(0, sdlglut_test_mouse_buttons());
    }
}

// Start goes back towards the menu (Esc) from every screen but the menu,
// where Esc would end the game.
TEST_F(GamepadTest, StartLeadsBackToTheMenuAndNeverOutOfIt)
{
    parts_test_use_table(quiet_table);
    const struct {
        int screen;
        Log press;
    } cases[] = {
        {SCREEN_MENU, {}},
        {SCREEN_OPTIONS, {"key 27 down 7,9"}},
        {SCREEN_EDITOR, {"key 27 down 7,9"}},
        {SCREEN_GAME, {"key 27 down 7,9"}},
        {SCREEN_SLOT_DIALOG, {"key 27 down 7,9"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.screen);
        ASSERT_TRUE(switch_state(c.screen));
        run();
        ASSERT_TRUE(sdlglut_test_push_joy_button(7, true));
        EXPECT_EQ(c.press, run());
        ASSERT_TRUE(sdlglut_test_push_joy_button(7, false));
        run();
    }
}

// Stick and d-pad give arrow keys: one press when an axis leaves the dead
// zone, its release when it comes back or turns, nothing in between; the
// d-pad counts while it is held.
TEST_F(GamepadTest, StickAndDpadGiveArrowKeys)
{
    struct Step {
        enum { AXIS, HAT } what;
        int index, value;
        Log expect;
    };
    const Step steps[] = {
        {Step::AXIS, 0, 5000, {}},  // inside the dead zone
        {Step::AXIS, 0, -20000, {"spec 276 down 7,9"}},
        {Step::AXIS, 0, -axis_full, {}},  // further: still left
        {Step::AXIS, 1, 20000, {"spec 274 down 7,9"}},
        {Step::AXIS, 0, 20000, {"spec 276 up 7,9", "spec 275 down 7,9"}},  // left to right
        {Step::AXIS, 2, axis_full, {}},                                    // a trigger: nothing
        {Step::HAT, 0, SDL_HAT_UP, {"spec 275 up 7,9", "spec 274 up 7,9", "spec 273 down 7,9"}},
        {Step::AXIS, 0, 0, {}},  // the stick moves under the d-pad: nothing
        {Step::HAT, 0, SDL_HAT_CENTERED, {"spec 273 up 7,9", "spec 274 down 7,9"}},  // the stick again
        {Step::HAT, 1, SDL_HAT_LEFT, {}},                                            // a second hat: nothing
        {Step::AXIS, 1, 0, {"spec 274 up 7,9"}},
        {Step::AXIS, 1, 0, {}},
    };
    int i = 0;
    for (const Step &s : steps) {
        SCOPED_TRACE(i++);
        if (s.what == Step::AXIS) {
            ASSERT_TRUE(sdlglut_test_push_joy_axis(s.index, s.value));
        } else {
            ASSERT_TRUE(sdlglut_test_push_joy_hat(s.index, s.value));
        }
        EXPECT_EQ(s.expect, run());
    }
}

// While a direction is held the pointer moves as with the handheld's stick
// (dt / 16 pixels a pass), and stops when it is let go.
TEST_F(GamepadTest, DirectionsMoveThePointer)
{
    glutIdleFunc(rec::idle);
    sdlglut_test_set_clock(1000);
    sdlglut_test_pass();
    const struct {
        bool hat;
        int x, y, dx, dy;  // axis values or hat directions (-1, 0, 1)
    } cases[] = {
        {false, -1, 0, -2, 0}, {false, 1, 1, 2, 2},  {false, 0, -1, 0, -2},
        {true, 1, 0, 2, 0},    {true, -1, 1, -2, 2}, {true, 0, -1, 0, -2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.hat) + " " + std::to_string(c.x) + "," + std::to_string(c.y));
        sdlglut_test_set_pointer(100, 100);
        if (c.hat) {
            const int h = (c.x < 0 ? SDL_HAT_LEFT : 0) | (c.x > 0 ? SDL_HAT_RIGHT : 0) | (c.y < 0 ? SDL_HAT_UP : 0) |
                          (c.y > 0 ? SDL_HAT_DOWN : 0);
            ASSERT_TRUE(sdlglut_test_push_joy_hat(0, h));
        } else {
            ASSERT_TRUE(sdlglut_test_push_joy_axis(0, c.x * axis_full));
            ASSERT_TRUE(sdlglut_test_push_joy_axis(1, c.y * axis_full));
        }
        sdlglut_test_pass_after(32);
        EXPECT_EQ(std::make_pair(100 + c.dx, 100 + c.dy), pointer());
        if (c.hat) {
            ASSERT_TRUE(sdlglut_test_push_joy_hat(0, SDL_HAT_CENTERED));
        } else {
            ASSERT_TRUE(sdlglut_test_push_joy_axis(0, 0));
            ASSERT_TRUE(sdlglut_test_push_joy_axis(1, 0));
        }
        sdlglut_test_pass_after(32);
        EXPECT_EQ(std::make_pair(100 + c.dx, 100 + c.dy), pointer()) << "moved after release";
    }
    glutIdleFunc(nullptr);
    sdlglut_test_real_clock();
}

// Drawing with a gamepad: X held while the stick moves the pointer gives
// motion (not passive motion) callbacks, as the mouse's left button does.
TEST_F(GamepadTest, DrawingButtonHeldWhileThePointerMoves)
{
    glutIdleFunc(rec::idle);
    sdlglut_test_set_clock(1000);
    sdlglut_test_pass();
    sdlglut_test_set_pointer(50, 50);
    ASSERT_TRUE(sdlglut_test_push_joy_button(2, true));
    ASSERT_TRUE(sdlglut_test_push_joy_axis(0, axis_full));
    rec::log().clear();
    sdlglut_test_pass_after(32);
    EXPECT_EQ((Log{"mouse 0 down 50,50", "spec 275 down 50,50", "motion 52,50"}), rec::log());
    ASSERT_TRUE(sdlglut_test_push_joy_button(2, false));
    ASSERT_TRUE(sdlglut_test_push_joy_axis(0, 0));
    rec::log().clear();
    sdlglut_test_pass_after(32);
    EXPECT_EQ((Log{"mouse 0 up 52,50", "spec 275 up 52,50"}), rec::log());
    glutIdleFunc(nullptr);
    sdlglut_test_real_clock();
}

// The handheld reads no axis or hat: its stick is buttons.
TEST_F(GamepadTest, TheHandheldIgnoresAxesAndHats)
{
    ASSERT_EQ(JOYSTICK_HANDHELD, sdlglut_test_set_joystick("GP2X", 19, 0));
    ASSERT_TRUE(sdlglut_test_push_joy_axis(0, axis_full));
    ASSERT_TRUE(sdlglut_test_push_joy_hat(0, SDL_HAT_UP));
    EXPECT_EQ(Log{}, run());
    ASSERT_TRUE(sdlglut_test_push_joy_button(0, true));  // the handheld's stick up
    EXPECT_EQ(Log{"spec 273 down 7,9"}, run());
    ASSERT_TRUE(sdlglut_test_push_joy_button(0, false));
    run();
}

}  // namespace
