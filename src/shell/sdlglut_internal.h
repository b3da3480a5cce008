// The window layer's internals: its state record and the steps of its main
// loop. Private to the layer's own files (sdlglut.cpp, present.cpp) and the
// test seam (the scrawlix_testing library); the build's include check keeps
// every other file from including it.
#ifndef SCRAWLIX_SDLGLUT_INTERNAL_H
#define SCRAWLIX_SDLGLUT_INTERNAL_H

#include <SDL.h>

#include <cstdint>
#include <deque>
#include <vector>

#include "present.h"
#include "sdlglut.h"
#include "scale.h"

namespace sdlglut {

// What the test seam puts in place of the real thing. Each member may be
// null (the real thing then): a clock in place of SDL_GetTicks; the buttons
// the pointer device holds, in place of SDL_GetMouseState (pushed events do
// not reach SDL's own button state); hooks run at the end of the exit
// handler, when glutMainLoop has drawn its first frame and at the end of
// every glutSwapBuffers.
struct TestControl {
    unsigned int (*clock)() = nullptr;
    int (*device_buttons)() = nullptr;
    void (*on_cleanup)() = nullptr;
    void (*on_main_loop)() = nullptr;
    void (*on_swap)() = nullptr;
};

// Everything the layer keeps between calls; one record for the one window.
struct State {
    // Size of the frame in pixels (glutInitWindowSize): what the renderer,
    // the screens and the pointer see, whatever the size of the window
    // showing it.
    int width = 0, height = 0;
    unsigned int disp_mode = 0;
    SDL_Surface *fbsurf = nullptr;
    SDL_Joystick *joy = nullptr;

    // The registered callbacks (null: none).
    void (*disp_func)() = nullptr;
    void (*idle_func)() = nullptr;
    void (*reshape_func)(int, int) = nullptr;
    void (*keyb_func)(unsigned char, int, int) = nullptr;
    void (*keyb_up_func)(unsigned char, int, int) = nullptr;
    void (*spec_func)(int, int, int) = nullptr;
    void (*spec_up_func)(int, int, int) = nullptr;
    void (*mouse_func)(int, int, int, int) = nullptr;
    void (*motion_func)(int, int) = nullptr;
    void (*pasv_motion_func)(int, int) = nullptr;

    // Pointer in frame pixels, origin top-left; bit n of bnpress while
    // mouse button n is held.
    int mouse_x = 0, mouse_y = 0;
    int bnpress = 0;
    // The bits of bnpress that real mouse-button events set (not the GP2X's
    // substitutes); checked against the pointer device on every pass.
    int mouse_held = 0;
    int cur_cursor = 0;

    // Stick direction (0-7) pressed last, -1 when none is held; press_count
    // is the number of direction buttons held.
    int gp2x_stick = -1;
    int press_count = 0;

    // How joystick events are read (joystick_kind of the opened joystick;
    // the handheld's layout when none is open). A gamepad's direction: the
    // d-pad's while it is held, else the stick's, each -1 to 1 per axis;
    // pad_dir is that as a stick direction (0-7, as gp2x_stick), -1 for
    // none.
    JoystickKind pad_kind = JOYSTICK_HANDHELD;
    int pad_stick_x = 0, pad_stick_y = 0;
    int pad_hat_x = 0, pad_hat_y = 0;
    int pad_dir = -1;

    // Tick count of the previous main-loop pass.
    unsigned int prev = 0;

    bool cleanup_registered = false;
    bool format_warned = false;

    // How the frame is shown: want_scale (0 = the largest that fits the
    // desktop) and want_fullscreen as asked for; desk_w x desk_h the
    // desktop's size before the first video mode (0 when SDL does not know
    // it); layout the frame's place in the window; bars_dirty while the
    // window outside it has not been cleared since the last video mode.
    int want_scale = 1;
    bool want_fullscreen = false;
    int desk_w = 0, desk_h = 0;
    ScaleRect layout = {0, 0, 0, 0, 1};
    bool bars_dirty = true;
    // The frame last shown, to leave the screen alone when nothing changed:
    // the window's surface itself when the last frame went onto it as it is
    // (shown_on_surface; set by every presented frame), else a copy.
    std::vector<uint16_t> shown;
    bool shown_on_surface = false;
    // RGB565 scratch rows for screens of another pixel format.
    std::vector<uint16_t> scratch;
    // The key whose release is swallowed after it toggled full screen.
    int toggle_key_held = -1;

    // Events SDL read from the devices, taken by the layer's event filter as
    // SDL reads them, in order: SDL 1.2's own queue holds 128 events and
    // drops the rest, presses and releases among them, when a burst of
    // pointer motion arrives between two passes. Every pass handles these
    // first, then what is in SDL's queue (events pushed by the program).
    std::deque<SDL_Event> device_events;

    // Input events handled and pointer moves made so far (glutInputSerial).
    unsigned int input_serial = 0;

#ifdef __EMSCRIPTEN__
    // Main-loop passes run for the page and the milliseconds they took.
    unsigned int web_frames = 0;
    double web_frame_ms = 0;
#else
    // Frame pacing of the main loop (sdlglut_frame_wait); the browser paces
    // its own animation frames.
    SdlglutPace pace = {0, 0};
#endif

    // The one way in for the test seam (null in the game): what it puts in
    // place of the real thing, installed only by the scrawlix_testing
    // library. The game never sets it, and the binary check finds none of
    // the seam's code in the program.
    const TestControl *test = nullptr;
};

extern State st;

// The layer's clock: SDL's ticks, or the seam's clock when it has one.
unsigned int ticks();

// The buttons the pointer device really holds, bit n for mouse button n
// (SDL_BUTTON(n + 1) is 1 << n).
int pointer_buttons();

// Size of the renderer's colour buffer; it follows glViewport, which the
// reshape callback calls with the window size.
void frame_buffer_size(int *w, int *h);

// Sets the video mode for the wanted scale and full-screen state (or the
// w x h of a window resized from outside) and places the frame in it.
// Windowed modes are resizable. False, and the old surface kept, when SDL
// refuses every mode tried.
bool set_mode(int win_w, int win_h);

// The start of glutMainLoop: reshape callback with the frame size, then the
// display callback once (each if registered).
void begin_loop();

// SDL's event filter while the window is open: keeps the event in
// st.device_events (returns 0, SDL queues nothing). Past
// device_events_merge queued events a pointer motion that follows another
// is merged into it (the press and release events are never merged); past
// device_events_max the event goes to SDL's queue as without the filter.
int keep_device_event(const SDL_Event *ev);
constexpr size_t device_events_merge = 8192;
constexpr size_t device_events_max = 1 << 16;

// One pass of the main loop. Without an idle callback it takes one event,
// waiting for it when `wait` is set; returns the number of events handled.
int loop_pass(bool wait);

}  // namespace sdlglut

#endif
