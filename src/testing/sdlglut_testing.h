// Test harness for the window layer and the screen-state table: runs the
// program headless under SDL's dummy video driver, one main-loop pass at a
// time, with injected SDL events and a clock the test controls. It is the
// scrawlix_testing library: tests, benchmarks, fuzz targets and tools link
// it, the game never does (a test checks the game's symbols).
//
// Typical use (GoogleTest):
//
//   void SetUp() override { ASSERT_TRUE(sdlglut_test_open()); parts_test_use_table(nullptr); }
//
//   menu_start();                         // or switch_state(n); registers callbacks
//   sdlglut_test_begin_loop();            // reshape + one display, as the main loop starts
//   sdlglut_test_push_key(SDLK_DOWN, true);
//   sdlglut_test_pass_after(20);          // clock +20 ms, then one pass
//   uint16_t px = sdlglut_test_screen_pixel(10, 10);
//
// A pass is the body of the main loop: with an idle callback registered it
// handles every queued event, moves the virtual pointer by the clock's
// advance since the previous pass, then calls the idle callback; without one
// it handles at most one queued event (it never waits). A redisplay is an
// expose event, so the display callback of a redisplay posted during pass n
// (by a handler or the idle callback) runs in pass n + 1. To run a screen
// without an idle callback until nothing is queued:
// `while(sdlglut_test_pass() > 0) {}`.
//
// The clock: after sdlglut_test_open the layer's clock is a test clock at 0
// ms (glutGet(GLUT_ELAPSED_TIME) and the pointer movement both read it); it
// only moves through sdlglut_test_set_clock / _advance_clock / _pass_after.
//
// A window-system quit event calls exit(0); test it in a child process (a
// GoogleTest death test, EXPECT_EXIT).
#ifndef SCRAWLIX_SDLGLUT_TESTING_H
#define SCRAWLIX_SDLGLUT_TESTING_H

#include <SDL.h>

#include <cstdint>

#include "parts.h"
#include "sdlglut.h"
#include "present.h"  // the frame copy and pacing, tested directly
#include "scale.h"

// ---- window layer ----

// Opens the 320 x 240 window once per process (dummy video driver unless
// SDL_VIDEODRIVER is set; glutInit + glutCreateWindow, so the renderer
// context exists and the frame buffer is 320 x 240) - or reuses the window
// that the code under test already opened. On every call resets the layer:
// all callbacks unregistered, queued events dropped, window size back to the
// surface's size (the frame buffer too, if a test changed it), pointer at
// (0, 0), no buttons or stick directions held, cursor 0 (the cross is drawn),
// test clock at 0 ms, previous-pass time 0, no cleanup or main-loop hook.
// The renderer's other state is not reset. False if no window could be made.
bool sdlglut_test_open();

// The start of glutMainLoop: reshape callback with the window size, then the
// display callback once (each if registered).
void sdlglut_test_begin_loop();

// One main-loop pass as described above; returns the number of events
// handled. _pass_after first advances the test clock by ms.
int sdlglut_test_pass();
int sdlglut_test_pass_after(unsigned int ms);

// The test clock (switched on by each of these calls) and the way back to SDL's
// tick counter.
void sdlglut_test_set_clock(unsigned int ms);
void sdlglut_test_advance_clock(unsigned int ms);
void sdlglut_test_real_clock();

// Events appended to SDL's queue; false when the queue is full. Key symbols
// as SDL's (SDLK_a, SDLK_RETURN, SDLK_UP, ...); _push_typed_key gives a key
// press SDL's Unicode translation of it (e.g. SDLK_a with 'A' for shift+a); mouse buttons as SDL's
// (1 left, 2 middle, 3 right); joystick buttons as the GP2X's: stick 0 up,
// 1 up-left, 2 left, 3 down-left, 4 down, 5 down-right, 6 right, 7 up-right;
// 8 Start, 9 Select, 10 L, 11 R, 12 A, 13 B, 14 X, 15 Y, 16 volume up,
// 17 volume down, 18 stick click (or a gamepad's buttons, after
// sdlglut_test_set_joystick made the layer read one: see JOYSTICK_GAMEPAD);
// a gamepad's axes (SDL's -32768..32767) and hat (SDL_HAT_UP, ...). Mouse
// button events carry the current pointer position (the layer ignores it
// anyway).
bool sdlglut_test_push_key(int sym, bool down);
bool sdlglut_test_push_typed_key(int sym, int unicode);
bool sdlglut_test_push_mouse_motion(int x, int y);
bool sdlglut_test_push_mouse_button(int sdl_button, bool down);
bool sdlglut_test_push_joy_button(int button, bool down);
bool sdlglut_test_push_joy_axis(int axis, int value);
bool sdlglut_test_push_joy_hat(int hat, int value);
bool sdlglut_test_push_resize(int w, int h);
bool sdlglut_test_push_quit();
bool sdlglut_test_push_event(const SDL_Event &ev);

// An event as SDL hands it over when it reads the devices: through the
// event filter SDL calls then (the layer's, which keeps it past SDL's
// 128-event queue), into SDL's queue only when the filter lets it through.
// A flood of these between two passes is what a fast player makes while
// the game is busy. False when the event was dropped.
bool sdlglut_test_device_event(const SDL_Event &ev);

// The joystick the layer reads, as if SDL had opened one with that name and
// those buttons and axes: sets and returns its kind (joystick_kind). The
// layer starts with the handheld's layout; a test that changes it puts it
// back with ("GP2X", 19, 0). Clears any direction a gamepad held.
JoystickKind sdlglut_test_set_joystick(const char *name, int buttons, int axes);

// Layer state.
void sdlglut_test_pointer(int *x, int *y);
void sdlglut_test_set_pointer(int x, int y);
int sdlglut_test_mouse_buttons();  // bit n while mouse button n is held

// The buttons the pointer device holds (what SDL_GetMouseState reports in
// the program; SDL_BUTTON(n + 1) = bit n). After every pass's events the layer
// releases each button that mouse-button events left held but the device
// does not hold. Injected mouse-button events keep this mask up to date, as
// SDL's own events do; a test sets it itself only to play a lost event
// (clear a bit without a release event: SDL dropped it from a full queue).
void sdlglut_test_set_device_buttons(int mask);
int sdlglut_test_device_buttons();
int sdlglut_test_cursor();  // value last given to glutSetCursor

struct SdlglutCallbacks {
    void (*display)();
    void (*idle)();
    void (*reshape)(int, int);
    void (*keyboard)(unsigned char, int, int);
    void (*keyboard_up)(unsigned char, int, int);
    void (*special)(int, int, int);
    void (*special_up)(int, int, int);
    void (*mouse)(int, int, int, int);
    void (*motion)(int, int);
    void (*passive_motion)(int, int);
};
SdlglutCallbacks sdlglut_test_callbacks();  // the registered callbacks

// What reached the screen: the window surface (16-bit RGB565 under the
// dummy driver) and one of its pixels as RGB565 (0 outside the surface).
// The renderer's own frame buffer is fglGetFrameBuffer().
SDL_Surface *sdlglut_test_surface();
uint16_t sdlglut_test_screen_pixel(int x, int y);

// Called at the end of the exit handler (after the renderer and SDL have been
// shut down), e.g. to print a marker a death test can match.
void sdlglut_test_on_cleanup(void (*hook)());

// Called once by glutMainLoop after its reshape and first display, before
// the first pass: lets a test look at a program that has started (and then
// exit, or push events such as a quit for the loop to take). Opening the
// window (glutCreateWindow) empties SDL's queue, so events pushed before a
// start-up sequence are lost: push them here instead.
void sdlglut_test_on_main_loop(void (*hook)());

// Called at the end of every glutSwapBuffers (after the frame reached the
// screen), e.g. to keep every frame a screen draws.
void sdlglut_test_on_swap(void (*hook)());

// The frame's place in the window, and a way to change the window as the
// command line would: a desktop of w x h (as if reported by SDL; 0 for
// unknown) and a new video mode for `scale` / `fullscreen`
// (glutInitWindowScale). sdlglut_test_open goes back to the 320 x 240 window.
ScaleRect sdlglut_test_layout();
void sdlglut_test_set_desktop(int w, int h);
bool sdlglut_test_set_mode(int scale, bool fullscreen);

// ---- screen-state table ----

// init_parts and switch_state use `table` (six rows and a null end row)
// instead of the program's screens; nullptr goes back to the table
// installed with use_parts. Either way the current state becomes -1 (none), as at start-up.
void parts_test_use_table(const Part *table);

// The state last entered through switch_state; -1 for none.
int parts_test_current();

#endif
