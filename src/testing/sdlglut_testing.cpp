// The test harness of the window layer (sdlglut_testing.h): control of its
// state and main loop, event injection and screen read-back. Part of the
// scrawlix_testing library, which the game never links.
#include "sdlglut_testing.h"

#include "constants.h"
#include "sdlglut.h"
#include "sdlglut_internal.h"

#include <vorn/gl.h>

#include <cstdlib>
#include <cstring>

using sdlglut::st;

namespace {

// What the seam puts in place of the real thing (sdlglut::TestControl),
// installed into the layer by the first call that needs it: the test clock
// and the device's buttons with their values, and the hooks.
sdlglut::TestControl control;
unsigned int clock_ms;
int device_buttons;

unsigned int test_clock() { return clock_ms; }

int test_device_buttons() { return device_buttons; }

// Installing is repeatable: each call stores the same address, so hooks set earlier stay in place,
// and the static object outlives every use by the layer.
sdlglut::TestControl &take_control()
{
    st.test = &control;
    return control;
}

void use_test_clock(unsigned int ms)
{
    take_control().clock = test_clock;
    clock_ms = ms;
}

// The type as a full word: SDL 1.2 numbers fit a byte, but other SDLs (the
// browser build's) number their events above 255.
SDL_Event blank(unsigned int type)
{
    SDL_Event ev;
    // Zeroing the whole union gives each field a helper does not set a known value, such as
    // keysym.unicode in sdlglut_test_push_key.
    memset(&ev, 0, sizeof ev);
    ev.type = static_cast<decltype(ev.type)>(type);
    return ev;
}

}  // namespace

bool sdlglut_test_open()
{
    if (!st.fbsurf) {
        // The last argument 0 keeps a driver already named in the environment. This has to come
        // before glutInit, since SDL reads the variable when its video part starts.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        glutInitWindowSize(frame_width, frame_height);
        glutInit(nullptr, nullptr);
        glutInitWindowScale(1, false);
        glutCreateWindow("scrawlix test");
        if (!st.fbsurf) {
            return false;
        }
    }
    // Back to the plain 320 x 240 window if a test scaled it.
    st.width = frame_width;
    st.height = frame_height;
    st.want_scale = 1;
    // The mode is set again only when the surface differs from the plain window, so most calls
    // keep the surface they find. The wanted scale is stored above because set_mode takes it from
    // the state.
    if (st.want_fullscreen || st.fbsurf->w != st.width || st.fbsurf->h != st.height) {
        st.want_fullscreen = false;
        sdlglut::set_mode(0, 0);
    }
    st.bars_dirty = true;
    st.shown.clear();
    st.toggle_key_held = -1;
    SDL_Event ev;
    // SDL_PollEvent also reads the devices, which can run the layer's event filter. The layer's
    // own list is therefore emptied after SDL's queue, or events kept during this loop would
    // survive the reset.
    while (SDL_PollEvent(&ev)) {
    }
    st.device_events.clear();
    st.disp_func = nullptr;
    st.idle_func = nullptr;
    st.reshape_func = nullptr;
    st.keyb_func = st.keyb_up_func = nullptr;
    st.spec_func = st.spec_up_func = nullptr;
    st.mouse_func = nullptr;
    st.motion_func = st.pasv_motion_func = nullptr;
    int fb_w, fb_h;
    sdlglut::frame_buffer_size(&fb_w, &fb_h);
    if (fb_w != st.width || fb_h != st.height) {
        glViewport(0, 0, st.width, st.height);
    }
    st.mouse_x = st.mouse_y = 0;
    st.bnpress = 0;
    st.mouse_held = 0;
    take_control().device_buttons = test_device_buttons;
    device_buttons = 0;
    st.cur_cursor = 0;
    st.gp2x_stick = -1;
    st.press_count = 0;
    // The previous-pass time and the clock go back to 0 together. A time left from an earlier test
    // would lie ahead of the clock, and sdlglut_test_pass_after(20) would not count as 20 ms.
    st.prev = 0;
    use_test_clock(0);
    control.on_cleanup = nullptr;
    control.on_main_loop = nullptr;
    control.on_swap = nullptr;
    return true;
}

void sdlglut_test_begin_loop() { sdlglut::begin_loop(); }

int sdlglut_test_pass() { return sdlglut::loop_pass(false); }

int sdlglut_test_pass_after(unsigned int ms)
{
    // The clock moves before the pass, so this pass already sees the ms as elapsed time.
    sdlglut_test_advance_clock(ms);
    return sdlglut::loop_pass(false);
}

void sdlglut_test_set_clock(unsigned int ms) { use_test_clock(ms); }

void sdlglut_test_advance_clock(unsigned int ms)
{
    // on a switched-off test clock this goes on from the value it stopped at
    use_test_clock(clock_ms + ms);
}

// Only the clock hook is removed; the button hook and clock_ms stay. If the test clock stopped at
// 500, a later sdlglut_test_pass_after(20) switches it on again at 520.
void sdlglut_test_real_clock() { take_control().clock = nullptr; }

void sdlglut_test_pointer(int *x, int *y)
{
    *x = st.mouse_x;
    *y = st.mouse_y;
}

// Writes the layer's position directly: no event is queued and no motion callback is called from
// here.
void sdlglut_test_set_pointer(int x, int y)
{
    st.mouse_x = x;
    st.mouse_y = y;
}

int sdlglut_test_mouse_buttons() { return st.bnpress; }

void sdlglut_test_set_device_buttons(int mask)
{
    take_control().device_buttons = test_device_buttons;
    device_buttons = mask;
}

// Asks the layer instead of returning the mask, so a test sees the value the layer itself works
// with.
int sdlglut_test_device_buttons() { return sdlglut::pointer_buttons(); }

int sdlglut_test_cursor() { return st.cur_cursor; }

// A copy taken at the time of the call: callbacks registered later do not show in it.
SdlglutCallbacks sdlglut_test_callbacks()
{
    SdlglutCallbacks cb;
    cb.display = st.disp_func;
    cb.idle = st.idle_func;
    cb.reshape = st.reshape_func;
    cb.keyboard = st.keyb_func;
    cb.keyboard_up = st.keyb_up_func;
    cb.special = st.spec_func;
    cb.special_up = st.spec_up_func;
    cb.mouse = st.mouse_func;
    cb.motion = st.motion_func;
    cb.passive_motion = st.pasv_motion_func;
    return cb;
}

SDL_Surface *sdlglut_test_surface() { return st.fbsurf; }

ScaleRect sdlglut_test_layout() { return st.layout; }

// Only stores the size; no video mode is set here, so call it before sdlglut_test_set_mode.
void sdlglut_test_set_desktop(int w, int h)
{
    st.desk_w = w;
    st.desk_h = h;
}

bool sdlglut_test_set_mode(int scale, bool fullscreen)
{
    st.want_scale = scale;
    st.want_fullscreen = fullscreen;
    return sdlglut::set_mode(0, 0);
}

void sdlglut_test_on_cleanup(void (*hook)()) { take_control().on_cleanup = hook; }

void sdlglut_test_on_main_loop(void (*hook)()) { take_control().on_main_loop = hook; }

void sdlglut_test_on_swap(void (*hook)()) { take_control().on_swap = hook; }

bool sdlglut_test_push_event(const SDL_Event &ev)
{
    SDL_Event copy = ev;
    // The button mask below changes only once the event is queued, so a failed push leaves it as
    // it was.
    if (SDL_PushEvent(&copy) != 0) {
        return false;
    }
    // The device holds what its events say, as SDL's own button state does.
    if ((ev.type == SDL_MOUSEBUTTONDOWN || ev.type == SDL_MOUSEBUTTONUP) && ev.button.button >= 1 &&
        ev.button.button <= 8) {
        // Right button 3 gives bit 4: with left held the mask goes from 1 to 5, and back to 1 on
        // release. The range check above keeps the shift between 0 and 7.
        const int bit = 1 << (ev.button.button - 1);
        const int held = sdlglut_test_device_buttons();
        sdlglut_test_set_device_buttons(ev.type == SDL_MOUSEBUTTONDOWN ? held | bit : held & ~bit);
    }
    return true;
}

bool sdlglut_test_device_event(const SDL_Event &ev)
{
    SDL_Event copy = ev;
    // SDL_PushEvent does not run the filter, so it is called by hand. A result of 0 means the
    // event must stay out of SDL's queue.
    SDL_EventFilter filter = SDL_GetEventFilter();
    if (filter && filter(&copy) == 0) {
        // kept by the layer; the device holds what its events say
        if ((ev.type == SDL_MOUSEBUTTONDOWN || ev.type == SDL_MOUSEBUTTONUP) && ev.button.button >= 1 &&
            ev.button.button <= 8) {
            const int bit = 1 << (ev.button.button - 1);
            const int held = sdlglut_test_device_buttons();
            sdlglut_test_set_device_buttons(ev.type == SDL_MOUSEBUTTONDOWN ? held | bit : held & ~bit);
        }
        return true;
    }
    // Passes on the copy, so a change the filter made to the event is kept. The push updates the
    // button mask itself.
    return sdlglut_test_push_event(copy);
}

bool sdlglut_test_push_key(int sym, bool down)
{
    SDL_Event ev = blank(down ? SDL_KEYDOWN : SDL_KEYUP);
    ev.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    ev.key.keysym.sym = static_cast<SDLKey>(sym);
    return sdlglut_test_push_event(ev);
}

bool sdlglut_test_push_typed_key(int sym, int unicode)
{
    SDL_Event ev = blank(SDL_KEYDOWN);
    ev.key.state = SDL_PRESSED;
    ev.key.keysym.sym = static_cast<SDLKey>(sym);
    ev.key.keysym.unicode = static_cast<Uint16>(unicode);
    return sdlglut_test_push_event(ev);
}

// The pointer does not move until a pass handles the event. Coordinates are cut to 16 unsigned
// bits, so -1 arrives as 65535.
bool sdlglut_test_push_mouse_motion(int x, int y)
{
    SDL_Event ev = blank(SDL_MOUSEMOTION);
    ev.motion.x = static_cast<Uint16>(x);
    ev.motion.y = static_cast<Uint16>(y);
    return sdlglut_test_push_event(ev);
}

bool sdlglut_test_push_mouse_button(int sdl_button, bool down)
{
    SDL_Event ev = blank(down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP);
    ev.button.button = static_cast<Uint8>(sdl_button);
    ev.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    int x, y;
    // The position is the one at the time of the push; motion events still queued are not counted.
    sdlglut_test_pointer(&x, &y);
    ev.button.x = static_cast<Uint16>(x);
    ev.button.y = static_cast<Uint16>(y);
    return sdlglut_test_push_event(ev);
}

bool sdlglut_test_push_joy_button(int button, bool down)
{
    SDL_Event ev = blank(down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP);
    ev.jbutton.which = 0;
    ev.jbutton.button = static_cast<Uint8>(button);
    ev.jbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    return sdlglut_test_push_event(ev);
}

bool sdlglut_test_push_joy_axis(int axis, int value)
{
    SDL_Event ev = blank(SDL_JOYAXISMOTION);
    ev.jaxis.which = 0;
    ev.jaxis.axis = static_cast<Uint8>(axis);
    // Values outside 16 signed bits wrap: 32768 would arrive as -32768, the opposite end of the
    // axis.
    ev.jaxis.value = static_cast<Sint16>(value);
    return sdlglut_test_push_event(ev);
}

bool sdlglut_test_push_joy_hat(int hat, int value)
{
    SDL_Event ev = blank(SDL_JOYHATMOTION);
    ev.jhat.which = 0;
    ev.jhat.hat = static_cast<Uint8>(hat);
    ev.jhat.value = static_cast<Uint8>(value);
    return sdlglut_test_push_event(ev);
}

JoystickKind sdlglut_test_set_joystick(const char *name, int buttons, int axes)
{
    st.pad_kind = joystick_kind(name, buttons, axes);
    // A direction held under the old layout must not carry over to the new one. No callback is
    // called for its release here.
    st.pad_stick_x = st.pad_stick_y = st.pad_hat_x = st.pad_hat_y = 0;
    st.pad_dir = -1;
    return st.pad_kind;
}

bool sdlglut_test_push_resize(int w, int h)
{
    SDL_Event ev = blank(SDL_VIDEORESIZE);
    ev.resize.w = w;
    ev.resize.h = h;
    return sdlglut_test_push_event(ev);
}

bool sdlglut_test_push_quit() { return sdlglut_test_push_event(blank(SDL_QUIT)); }

uint16_t sdlglut_test_screen_pixel(int x, int y)
{
    SDL_Surface *s = sdlglut_test_surface();
    // Two bytes are read below, so other pixel sizes give 0. Black is 0 as well, so the result
    // alone does not tell it from a failed read.
    if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h || s->format->BytesPerPixel != 2) {
        return 0;
    }
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) < 0) {
        return 0;
    }
    uint16_t v;
    // Rows are pitch bytes apart, which can be more than w * 2. With a pitch of 640, pixel (10,
    // 10) starts at byte 10 * 640 + 20 = 6420. It is copied before unlocking, while the pixels
    // pointer is still valid.
    memcpy(&v, static_cast<const uint8_t *>(s->pixels) + static_cast<size_t>(y) * s->pitch + x * 2, 2);
    if (SDL_MUSTLOCK(s)) {
        SDL_UnlockSurface(s);
    }
    return v;
}
