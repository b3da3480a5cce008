// Keyboard, mouse and GP2X button events and their callbacks; glutGet; the
// start of the main loop; quitting.
#include "recorder.h"

#include <vorn/gl.h>

#include <cstdio>
#include <cstring>

namespace {

using Log = std::vector<std::string>;

class InputTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        rec::register_input();
        sdlglut_test_set_pointer(7, 9);
    }
    // Handles everything queued (no idle callback: one event per pass).
    static void run()
    {
        while (sdlglut_test_pass() > 0) {
        }
    }
};

TEST_F(InputTest, KeysGoToTheOrdinaryOrSpecialCallbacks)
{
    const struct {
        int sym;
        const char *down, *up;
    } cases[] = {
        {SDLK_a, "key 97 down 7,9", "key 97 up 7,9"},      {SDLK_RETURN, "key 13 down 7,9", "key 13 up 7,9"},
        {SDLK_ESCAPE, "key 27 down 7,9", "key 27 up 7,9"}, {SDLK_DELETE, "key 127 down 7,9", "key 127 up 7,9"},
        {255, "key 255 down 7,9", "key 255 up 7,9"},       {256, "spec 256 down 7,9", "spec 256 up 7,9"},
        {SDLK_UP, "spec 273 down 7,9", "spec 273 up 7,9"}, {SDLK_F2, "spec 283 down 7,9", "spec 283 up 7,9"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sym);
        rec::log().clear();
        ASSERT_TRUE(sdlglut_test_push_key(c.sym, true));
        ASSERT_TRUE(sdlglut_test_push_key(c.sym, false));
        run();
        EXPECT_EQ((Log{c.down, c.up}), log());
    }
}

TEST_F(InputTest, UnregisteredCallbacksDropTheirEvents)
{
    glutKeyboardFunc(nullptr);
    glutSpecialUpFunc(nullptr);
    glutMouseFunc(nullptr);
    glutPassiveMotionFunc(nullptr);
    sdlglut_test_push_key(SDLK_x, true);
    sdlglut_test_push_key(SDLK_x, false);
    sdlglut_test_push_key(SDLK_LEFT, true);
    sdlglut_test_push_key(SDLK_LEFT, false);
    sdlglut_test_push_mouse_motion(30, 40);
    sdlglut_test_push_mouse_button(3, true);
    run();
    EXPECT_EQ((Log{"key 120 up 7,9", "spec 276 down 7,9"}), log());
    int x, y;
    sdlglut_test_pointer(&x, &y);
    EXPECT_EQ(30, x);
    EXPECT_EQ(40, y);
    EXPECT_EQ(1 << GLUT_RIGHT_BUTTON, sdlglut_test_mouse_buttons()) << "button bits change anyway";
}

TEST_F(InputTest, MouseButtonsReportTheStoredPointer)
{
    SDL_Event ev;
    memset(&ev, 0, sizeof ev);
    ev.type = SDL_MOUSEBUTTONDOWN;
    ev.button.button = SDL_BUTTON_LEFT;
    ev.button.state = SDL_PRESSED;
    ev.button.x = 200;
    ev.button.y = 100;
    ASSERT_TRUE(sdlglut_test_push_event(ev));
    sdlglut_test_push_mouse_motion(11, 12);
    sdlglut_test_push_mouse_button(SDL_BUTTON_MIDDLE, true);
    sdlglut_test_push_mouse_button(SDL_BUTTON_LEFT, false);
    sdlglut_test_push_mouse_button(SDL_BUTTON_RIGHT, true);
    run();
    EXPECT_EQ((Log{"mouse 0 down 7,9", "motion 11,12", "mouse 1 down 11,12", "mouse 0 up 11,12", "mouse 2 down 11,12"}),
              log());
    EXPECT_EQ((1 << 1) | (1 << 2), sdlglut_test_mouse_buttons());
    rec::log().clear();
    sdlglut_test_push_mouse_button(SDL_BUTTON_MIDDLE, false);
    sdlglut_test_push_mouse_button(SDL_BUTTON_RIGHT, false);
    sdlglut_test_push_mouse_motion(1, 2);
    run();
    EXPECT_EQ((Log{"mouse 1 up 11,12", "mouse 2 up 11,12", "pasv 1,2"}), log());
    EXPECT_EQ(0, sdlglut_test_mouse_buttons());
}

// Every GP2X button: what its press and its release produce.
TEST_F(InputTest, Gp2xButtonTable)
{
    const struct {
        int button;
        Log press, release;
    } cases[] = {
        {0, {"spec 273 down 7,9"}, {"spec 273 up 7,9"}},
        {1, {}, {}},
        {2, {"spec 276 down 7,9"}, {"spec 276 up 7,9"}},
        {3, {}, {}},
        {4, {"spec 274 down 7,9"}, {"spec 274 up 7,9"}},
        {5, {}, {}},
        {6, {"spec 275 down 7,9"}, {"spec 275 up 7,9"}},
        {7, {}, {}},
        {8, {"key 108 down 7,9"}, {"key 108 up 7,9"}},
        {9, {"key 115 down 7,9"}, {"key 115 up 7,9"}},
        {10, {"mouse 2 down 7,9", "key 99 down 7,9"}, {"mouse 2 up 7,9", "key 99 up 7,9"}},
        {11, {"mouse 0 down 7,9"}, {"mouse 0 up 7,9"}},
        {12, {"key 9 down 7,9"}, {"key 9 up 7,9"}},
        {13, {"key 10 down 7,9"}, {"key 10 up 7,9"}},
        {14, {"key 27 down 7,9"}, {"key 27 up 7,9"}},
        {15, {"mouse 1 down 7,9"}, {"mouse 1 up 7,9"}},
        {16, {"spec 279 down 7,9"}, {"spec 279 up 7,9"}},
        {17, {"spec 278 down 7,9"}, {"spec 278 up 7,9"}},
        {18, {"key 96 down 7,9"}, {"key 96 up 7,9"}},
        {19, {}, {}},
        {255, {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button);
        rec::log().clear();
        ASSERT_TRUE(sdlglut_test_push_joy_button(c.button, true));
        run();
        EXPECT_EQ(c.press, log());
        rec::log().clear();
        ASSERT_TRUE(sdlglut_test_push_joy_button(c.button, false));
        run();
        EXPECT_EQ(c.release, log());
        EXPECT_EQ(0, sdlglut_test_mouse_buttons());
    }
}

TEST_F(InputTest, ShoulderButtonsHoldMouseButtons)
{
    sdlglut_test_push_joy_button(10, true);
    run();
    EXPECT_EQ(1 << GLUT_RIGHT_BUTTON, sdlglut_test_mouse_buttons());
    sdlglut_test_push_joy_button(11, true);
    sdlglut_test_push_joy_button(15, true);
    run();
    EXPECT_EQ(7, sdlglut_test_mouse_buttons());
    glutMouseFunc(nullptr);  // the bits change even without a callback
    sdlglut_test_push_joy_button(10, false);
    run();
    EXPECT_EQ(3, sdlglut_test_mouse_buttons());
}

// SDL drops events from a full queue. A mouse-button release that was lost
// is made up for on the next pass of the idling loop, once the queued events
// are handled: the pointer device no longer holds the button. Buttons held
// by the GP2X's substitutes are no mouse buttons and stay held.
TEST_F(InputTest, LostMouseButtonReleasesAreMadeUpFor)
{
    glutDisplayFunc(nullptr);
    glutIdleFunc([] {});
    sdlglut_test_push_mouse_button(SDL_BUTTON_LEFT, true);
    sdlglut_test_push_mouse_button(SDL_BUTTON_MIDDLE, true);
    sdlglut_test_push_joy_button(10, true);  // L: the right button
    sdlglut_test_pass();
    EXPECT_EQ(7, sdlglut_test_mouse_buttons());
    EXPECT_EQ(3, sdlglut_test_device_buttons());
    rec::log().clear();
    // The left button's release is lost; the pointer moved on meanwhile.
    sdlglut_test_set_device_buttons(2);
    sdlglut_test_push_mouse_motion(30, 40);
    sdlglut_test_pass();
    EXPECT_EQ((Log{"motion 30,40", "mouse 0 up 30,40"}), log());
    EXPECT_EQ(6, sdlglut_test_mouse_buttons());
    rec::log().clear();
    sdlglut_test_pass();
    EXPECT_TRUE(log().empty()) << "made up for once";
    // A release that does arrive is not doubled.
    sdlglut_test_push_mouse_button(SDL_BUTTON_MIDDLE, false);
    sdlglut_test_pass();
    EXPECT_EQ((Log{"mouse 1 up 30,40"}), log());
    EXPECT_EQ(4, sdlglut_test_mouse_buttons());
    sdlglut_test_push_joy_button(10, false);
    sdlglut_test_pass();
    EXPECT_EQ(0, sdlglut_test_mouse_buttons());
}

// Key presses carry SDL's Unicode translation (enabled by glutInit): printable
// characters the font has (32-126) reach the keyboard callback as typed,
// capitals and shifted characters included; anything else as the key
// symbol. Keypad Enter is Return, pressed and released.
TEST_F(InputTest, TypedCharactersAndKeypadEnter)
{
    EXPECT_EQ(1, SDL_EnableUNICODE(-1));
    const struct {
        int sym, unicode;
        const char *down, *up;
    } cases[] = {
        {SDLK_a, 'A', "key 65 down 7,9", "key 97 up 7,9"},
        {SDLK_1, '!', "key 33 down 7,9", "key 49 up 7,9"},
        {SDLK_SLASH, '?', "key 63 down 7,9", "key 47 up 7,9"},
        {SDLK_a, 1, "key 97 down 7,9", "key 97 up 7,9"},  // ctrl+a
        {SDLK_BACKSPACE, 8, "key 8 down 7,9", "key 8 up 7,9"},
        {SDLK_DELETE, 127, "key 127 down 7,9", "key 127 up 7,9"},
        {SDLK_KP_ENTER, 13, "key 13 down 7,9", "key 13 up 7,9"},
        {SDLK_KP_ENTER, 0, "key 13 down 7,9", "key 13 up 7,9"},
        {SDLK_KP5, '5', "key 53 down 7,9", "spec 261 up 7,9"},
        {SDLK_UP, 0, "spec 273 down 7,9", "spec 273 up 7,9"},
        {SDLK_a, 0xe9, "key 97 down 7,9", "key 97 up 7,9"},  // not in the font
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sym);
        rec::log().clear();
        ASSERT_TRUE(sdlglut_test_push_typed_key(c.sym, c.unicode));
        ASSERT_TRUE(sdlglut_test_push_key(c.sym, false));
        run();
        EXPECT_EQ((Log{c.down, c.up}), log());
    }
}

TEST_F(InputTest, GlutGet)
{
    const struct {
        unsigned int what;
        int value;
    } cases[] = {
        {GLUT_WINDOW_X, 0}, {GLUT_WINDOW_Y, 0}, {GLUT_WINDOW_WIDTH, 320}, {GLUT_WINDOW_HEIGHT, 240}, {5, -1},
        {100, -1},          {0xffffffffu, -1},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.value, glutGet(c.what)) << c.what;
    }
}

// A resize from outside changes the window, not the frame: no reshape, the
// size stays, the frame is drawn again for the new window (the scaled window
// is tested in sdlglut_scale_test.cpp).
TEST_F(InputTest, ResizeKeepsTheFrameSizeAndCallsNoReshape)
{
    glutReshapeFunc(rec::reshape);
    sdlglut_test_push_resize(200, 100);
    run();
    EXPECT_EQ(Log{"display"}, log());
    EXPECT_EQ(320, glutGet(GLUT_WINDOW_WIDTH));
    EXPECT_EQ(240, glutGet(GLUT_WINDOW_HEIGHT));
}

TEST_F(InputTest, MainLoopStartsWithReshapeAndOneDisplay)
{
    glutReshapeFunc(rec::reshape);
    sdlglut_test_begin_loop();
    EXPECT_EQ((Log{"reshape 320x240", "display"}), log());
    rec::log().clear();
    glutReshapeFunc(nullptr);
    glutDisplayFunc(nullptr);
    sdlglut_test_begin_loop();
    EXPECT_TRUE(log().empty());
}

TEST_F(InputTest, RedisplayIsOneExposeEvent)
{
    glutPostRedisplay();
    EXPECT_TRUE(log().empty()) << "nothing runs before the loop takes the event";
    EXPECT_EQ(1, sdlglut_test_pass());
    EXPECT_EQ(Log{"display"}, log());
    EXPECT_EQ(0, sdlglut_test_pass());
}

// The idle callback posts a redisplay; its display runs in the next pass.
TEST_F(InputTest, IdlingLoopDrawsOnceEveryPass)
{
    glutIdleFunc(rec::idle);
    EXPECT_EQ(0, sdlglut_test_pass());
    EXPECT_TRUE(log().empty());
    for (int i = 1; i <= 3; i++) {
        EXPECT_EQ(1, sdlglut_test_pass());
        EXPECT_EQ(static_cast<size_t>(i), log().size());
    }
}

void reregister(unsigned char key, int, int)
{
    rec::add("first " + std::to_string(key));
    glutKeyboardFunc(rec::keyb);
}

TEST_F(InputTest, CallbackChangesApplyFromTheNextEvent)
{
    glutKeyboardFunc(reregister);
    sdlglut_test_push_key(SDLK_1, true);
    sdlglut_test_push_key(SDLK_2, true);
    run();
    EXPECT_EQ((Log{"first 49", "key 50 down 7,9"}), log());
}

TEST_F(InputTest, CursorValueIsRecorded)
{
    EXPECT_EQ(0, sdlglut_test_cursor());
    glutSetCursor(GLUT_CURSOR_NONE);
    EXPECT_EQ(GLUT_CURSOR_NONE, sdlglut_test_cursor());
    glutSetCursor(9);
    EXPECT_EQ(9, sdlglut_test_cursor());
}

void print_key(unsigned char key, int, int) { fprintf(stderr, "key %d\n", key); }

void report_cleanup()
{
    // The exit handler has released the renderer and shut SDL down.
    if (fglGetFrameBuffer() == nullptr && SDL_WasInit(SDL_INIT_EVERYTHING) == 0) {
        fputs("cleanup ran\n", stderr);
    } else {
        fputs("cleanup incomplete\n", stderr);
    }
}

using InputDeathTest = InputTest;

TEST_F(InputDeathTest, QuitEventExitsWithStatus0AfterCleanup)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            sdlglut_test_on_cleanup(report_cleanup);
            glutIdleFunc(rec::idle);
            sdlglut_test_push_quit();
            sdlglut_test_pass();
            fputs("still running\n", stderr);
        },
        ::testing::ExitedWithCode(0), "cleanup ran");
}

void print_reshape(int w, int h) { fprintf(stderr, "reshape %dx%d\n", w, h); }

void print_display() { fputs("display\n", stderr); }

void loop_started()
{
    fputs("loop started\n", stderr);
    sdlglut_test_push_key(SDLK_a, true);
    sdlglut_test_push_quit();
}

// The real main loop after a start-up sequence of its own: reshape, one
// frame, then passes until the quit event.
TEST_F(InputDeathTest, MainLoopRunsUntilQuit)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            glutInitWindowSize(320, 240);
            glutInit(nullptr, nullptr);
            glutCreateWindow("graphics test");
            glutReshapeFunc(print_reshape);
            glutDisplayFunc(print_display);
            glutKeyboardFunc(print_key);
            sdlglut_test_on_cleanup(report_cleanup);
            sdlglut_test_on_main_loop(loop_started);
            glutMainLoop();
            fputs("main loop returned\n", stderr);
        },
        ::testing::ExitedWithCode(0), "^reshape 320x240\ndisplay\nloop started\nkey 97\ncleanup ran\n$");
}

}  // namespace
