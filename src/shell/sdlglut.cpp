// GLUT-style window and input layer on SDL 1.2 (see sdlglut.h).
#include "sdlglut.h"
#include "sdlglut_internal.h"
#include "scale.h"
#include "constants.h"
#include "parts.h"

#include <SDL.h>
#include <vorn/gl.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

sdlglut::State sdlglut::st;

using sdlglut::st;

unsigned int sdlglut::ticks() { return st.test && st.test->clock ? st.test->clock() : SDL_GetTicks(); }

int sdlglut::pointer_buttons()
{
    return st.test && st.test->device_buttons ? st.test->device_buttons()
                                              : static_cast<int>(SDL_GetMouseState(nullptr, nullptr));
}

bool sdlglut::set_mode(int win_w, int win_h)
{
    SDL_Surface *s = nullptr;
    if (st.want_fullscreen) {
        int k = st.want_scale > 0 ? st.want_scale : 1;
        int w = st.desk_w > 0 ? st.desk_w : st.width * k, h = st.desk_h > 0 ? st.desk_h : st.height * k;
        s = SDL_SetVideoMode(w, h, 16, SDL_FULLSCREEN);
    }
    if (!s && win_w > 0 && win_h > 0) {
        s = SDL_SetVideoMode(win_w, win_h, 16, SDL_RESIZABLE);
    }
    if (!s) {
        const int k = st.want_scale > 0 ? st.want_scale : scale_for_desktop(st.width, st.height, st.desk_w, st.desk_h);
        if (k > 1) {
            s = SDL_SetVideoMode(st.width * k, st.height * k, 16, SDL_RESIZABLE);
        }
    }
    if (!s) {
        s = SDL_SetVideoMode(st.width, st.height, 16, st.want_fullscreen ? SDL_FULLSCREEN : SDL_RESIZABLE);
    }
    if (!s) {
        return false;
    }
    if (!(s->flags & SDL_FULLSCREEN)) {
        st.want_fullscreen = false;
    }
    st.fbsurf = s;
    st.layout = scale_fit(st.width, st.height, s->w, s->h);
    st.bars_dirty = true;
    st.shown.clear();
    return true;
}

namespace {

void cleanup()
{
    fglDestroyContext();
    SDL_Quit();
    if (st.test && st.test->on_cleanup) {
        st.test->on_cleanup();
    }
}

void toggle_fullscreen()
{
    if (!st.fbsurf) {
        return;
    }
    st.want_fullscreen = !st.want_fullscreen;
    sdlglut::set_mode(0, 0);
    glutPostRedisplay();
}

// F11 and Alt+Enter toggle full screen and reach no screen (nor does their
// release). True when the key was taken here.
bool window_key(const SDL_KeyboardEvent &k, bool pressed)
{
    const int sym = k.keysym.sym;
    if (!pressed) {
        if (sym == st.toggle_key_held) {
            st.toggle_key_held = -1;
            return true;
        }
        return false;
    }
    const bool alt_enter = (sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (k.keysym.mod & KMOD_ALT);
    if (sym != SDLK_F11 && !alt_enter) {
        return false;
    }
    st.toggle_key_held = sym;
    toggle_fullscreen();
    return true;
}

// The code a key press reaches the callbacks with. Text comes from SDL's
// Unicode translation (capitals and shifted characters), as far as the font
// can print it (32-126); keypad Enter is Return; everything else is the key
// symbol.
int pressed_key_code(const SDL_keysym &ks)
{
    if (ks.sym == SDLK_KP_ENTER) {
        return SDLK_RETURN;
    }
    if (ks.unicode >= 32 && ks.unicode <= 126) {
        return ks.unicode;
    }
    return ks.sym;
}

// Releases carry no translation: the key symbol (keypad Enter as Return).
int released_key_code(const SDL_keysym &ks) { return ks.sym == SDLK_KP_ENTER ? SDLK_RETURN : ks.sym; }

void key_event(int key, bool pressed)
{
    if (key > 255) {
        void (*f)(int, int, int) = pressed ? st.spec_func : st.spec_up_func;
        if (f) {
            f(key, st.mouse_x, st.mouse_y);
        }
    } else if (key >= 0) {
        void (*f)(unsigned char, int, int) = pressed ? st.keyb_func : st.keyb_up_func;
        if (f) {
            f(static_cast<unsigned char>(key), st.mouse_x, st.mouse_y);
        }
    }
}

void set_button_bit(int bn, bool pressed)
{
    if (bn < 0 || bn > 30) {
        return;  // no bit for it in bnpress
    }
    if (pressed) {
        st.bnpress |= 1 << bn;
    } else {
        st.bnpress &= ~(1 << bn);
    }
}

// A GP2X button standing in for mouse button bn.
void button_event(int bn, bool pressed)
{
    set_button_bit(bn, pressed);
    if (st.mouse_func) {
        st.mouse_func(bn, pressed ? GLUT_DOWN : GLUT_UP, st.mouse_x, st.mouse_y);
    }
}

void handle_gp2x_joystick(SDL_Event *ev)
{
    if (!(ev->type == SDL_JOYBUTTONDOWN || ev->type == SDL_JOYBUTTONUP)) {
        fprintf(stderr, "assertion failed: ev->type == SDL_JOYBUTTONDOWN || ev->type == SDL_JOYBUTTONUP\n");
        abort();
    }
    const int bn = ev->jbutton.button;
    const bool down = ev->jbutton.state == SDL_PRESSED;

    if (bn < 8) {
        if (down) {
            st.gp2x_stick = bn;
            st.press_count++;
        } else if (st.press_count > 0) {
            // A release without a matching press (a direction held while
            // the program started) is not counted.
            if (--st.press_count == 0) {
                st.gp2x_stick = -1;
            }
        }
    }

    switch (bn) {
    case 0: key_event(SDLK_UP, down); break;
    case 2: key_event(SDLK_LEFT, down); break;
    case 4: key_event(SDLK_DOWN, down); break;
    case 6: key_event(SDLK_RIGHT, down); break;
    case 8: key_event('l', down); break;
    case 9: key_event('s', down); break;
    case 10:
        button_event(GLUT_RIGHT_BUTTON, down);
        key_event('c', down);
        break;
    case 11: button_event(GLUT_LEFT_BUTTON, down); break;
    case 12: key_event(KEYB_TAB, down); break;
    case 13: key_event(KEYB_LINE_FEED, down); break;
    case 14: key_event(KEYB_ESCAPE, down); break;
    case 15: button_event(GLUT_MIDDLE_BUTTON, down); break;
    case 16: key_event(SDLK_END, down); break;
    case 17: key_event(SDLK_HOME, down); break;
    case 18: key_event(KEYB_GRAVE, down); break;
    default: break;  // stick diagonals (step above only) and unknown buttons
    }
}

// ---- a desktop gamepad (JOYSTICK_GAMEPAD) ----

// Stick deflection (of SDL's -32768..32767) that counts as a direction.
const int pad_dead_zone = 12000;

// The direction (-1, 0, 1 per axis) as a stick direction 0-7 (0 up, then
// counter-clockwise: 2 left, 4 down, 6 right), -1 for none.
int pad_direction(int dx, int dy)
{
    static const int dirs[3][3] = {
        {1, 2, 3},   // dx -1: up-left, left, down-left
        {0, -1, 4},  // dx 0: up, none, down
        {7, 6, 5},   // dx 1: up-right, right, down-right
    };
    return dirs[dx + 1][dy + 1];
}

// The d-pad while it is held, else the stick: arrow keys for each axis that
// changes, and the pointer's direction.
void pad_steer()
{
    const bool hat = st.pad_hat_x != 0 || st.pad_hat_y != 0;
    const int dx = hat ? st.pad_hat_x : st.pad_stick_x, dy = hat ? st.pad_hat_y : st.pad_stick_y;
    const int was = st.pad_dir;
    const int was_x = was < 0 ? 0 : (was >= 1 && was <= 3 ? -1 : (was >= 5 ? 1 : 0));
    const int was_y = was < 0 ? 0 : ((was == 7 || was <= 1) ? -1 : (was >= 3 && was <= 5 ? 1 : 0));
    st.pad_dir = pad_direction(dx, dy);
    if (dx != was_x) {
        if (was_x != 0) key_event(was_x < 0 ? SDLK_LEFT : SDLK_RIGHT, false);
        if (dx != 0) key_event(dx < 0 ? SDLK_LEFT : SDLK_RIGHT, true);
    }
    if (dy != was_y) {
        if (was_y != 0) key_event(was_y < 0 ? SDLK_UP : SDLK_DOWN, false);
        if (dy != 0) key_event(dy < 0 ? SDLK_UP : SDLK_DOWN, true);
    }
}

void pad_button(int bn, bool down)
{
    switch (bn) {
    case 0: key_event(KEYB_RETURN, down); break;
    case 1: key_event(KEYB_ESCAPE, down); break;
    case 2: button_event(GLUT_LEFT_BUTTON, down); break;
    case 3: key_event(KEYB_GRAVE, down); break;
    case 4: key_event('u', down); break;
    case 5: button_event(GLUT_MIDDLE_BUTTON, down); break;
    case 6: key_event(KEYB_TAB, down); break;
    case 7: {
        // Back to the menu, never out of it (Esc in the menu ends the game).
        const int s = current_state();
        if (s != SCREEN_MENU && s >= 0) {
            key_event(KEYB_ESCAPE, down);
        }
        break;
    }
    default: break;  // the guide button, stick clicks, extra buttons
    }
}

void handle_gamepad(const SDL_Event *ev)
{
    switch (ev->type) {
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP: pad_button(ev->jbutton.button, ev->jbutton.state == SDL_PRESSED); break;
    case SDL_JOYAXISMOTION: {
        const int v = ev->jaxis.value;
        const int d = v <= -pad_dead_zone ? -1 : (v >= pad_dead_zone ? 1 : 0);
        if (ev->jaxis.axis == 0) {
            st.pad_stick_x = d;
        } else if (ev->jaxis.axis == 1) {
            st.pad_stick_y = d;
        } else {
            break;  // the other stick and the triggers
        }
        pad_steer();
        break;
    }
    case SDL_JOYHATMOTION:
        if (ev->jhat.hat == 0) {
            const int h = ev->jhat.value;
            st.pad_hat_x = (h & SDL_HAT_LEFT) ? -1 : ((h & SDL_HAT_RIGHT) ? 1 : 0);
            st.pad_hat_y = (h & SDL_HAT_UP) ? -1 : ((h & SDL_HAT_DOWN) ? 1 : 0);
            pad_steer();
        }
        break;
    default: break;
    }
}

void handle_joystick(SDL_Event *ev)
{
    if (st.pad_kind == JOYSTICK_GAMEPAD) {
        handle_gamepad(ev);
    } else if (ev->type == SDL_JOYBUTTONDOWN || ev->type == SDL_JOYBUTTONUP) {
        handle_gp2x_joystick(ev);
    }
}

void handle_event(SDL_Event *ev)
{
    if (ev->type != SDL_VIDEOEXPOSE) {
        st.input_serial++;
    }
    switch (ev->type) {
    case SDL_KEYDOWN:
        if (!window_key(ev->key, true)) {
            key_event(pressed_key_code(ev->key.keysym), true);
        }
        break;
    case SDL_KEYUP:
        if (!window_key(ev->key, false)) {
            key_event(released_key_code(ev->key.keysym), false);
        }
        break;
    case SDL_MOUSEMOTION:
        scale_window_to_frame(st.layout, st.width, st.height, ev->motion.x, ev->motion.y, &st.mouse_x, &st.mouse_y);
        if (st.bnpress) {
            if (st.motion_func) st.motion_func(st.mouse_x, st.mouse_y);
        } else {
            if (st.pasv_motion_func) st.pasv_motion_func(st.mouse_x, st.mouse_y);
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const int bn = ev->button.button - 1;
        const bool pressed = ev->type == SDL_MOUSEBUTTONDOWN;
        set_button_bit(bn, pressed);
        if (bn >= 0 && bn < 8) {
            st.mouse_held = pressed ? st.mouse_held | (1 << bn) : st.mouse_held & ~(1 << bn);
        }
        if (st.mouse_func) {
            st.mouse_func(bn, pressed ? GLUT_DOWN : GLUT_UP, st.mouse_x, st.mouse_y);
        }
        break;
    }
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
    case SDL_JOYAXISMOTION:
    case SDL_JOYHATMOTION: handle_joystick(ev); break;
    case SDL_QUIT: exit(0);
    case SDL_VIDEORESIZE:
        // The window changed size from outside: the frame keeps its size and
        // is shown scaled and centred in the new window.
        if (!st.want_fullscreen && sdlglut::set_mode(ev->resize.w, ev->resize.h)) {
            glutPostRedisplay();
        }
        break;
    case SDL_VIDEOEXPOSE:
        if (st.disp_func) {
            st.disp_func();
        }
        break;
    default: break;
    }
}

// Moves the virtual pointer while a stick direction is held (the GP2X's, or
// a gamepad's stick or d-pad): dt / 16 pixels (at least one) in the
// direction pressed last, kept inside the window.
void emulate_mouse(unsigned int dt)
{
    const int d = st.press_count > 0 ? st.gp2x_stick : st.pad_dir;
    if (d < 0) {
        return;
    }
    // 64-bit arithmetic: dt / 16 and the window size may be large.
    const int64_t offs = std::max<int64_t>(dt / 16, 1);
    const int64_t xmax = static_cast<int64_t>(st.width) - 1, ymax = static_cast<int64_t>(st.height) - 1;
    int64_t x = st.mouse_x, y = st.mouse_y;

    if (d >= 5 && d <= 7 && x < xmax) {
        x = std::max<int64_t>(std::min(x + offs, xmax), 0);
    }
    if (d >= 1 && d <= 3 && x > 0) {
        x = std::max<int64_t>(std::min(x - offs, xmax), 0);
    }
    if (d >= 3 && d <= 5 && y < ymax) {
        y = std::max<int64_t>(std::min(y + offs, ymax), 0);
    }
    if ((d == 7 || d == 0 || d == 1) && y > 0) {
        y = std::max<int64_t>(std::min(y - offs, ymax), 0);
    }

    if (x != st.mouse_x || y != st.mouse_y) {
        st.mouse_x = static_cast<int>(x);
        st.mouse_y = static_cast<int>(y);
        st.input_serial++;
        if (st.bnpress) {
            if (st.motion_func) st.motion_func(st.mouse_x, st.mouse_y);
        } else {
            if (st.pasv_motion_func) st.pasv_motion_func(st.mouse_x, st.mouse_y);
        }
    }
}

// SDL drops events when its queue is full, a mouse-button release among
// them; the button would then stay held for ever (a stroke following the
// pointer with no button down). Once the queue is empty, every button that
// events left held but the pointer device has let go of is released, with
// the callback the lost event would have made.
void reconcile_mouse_buttons()
{
    const int lost = st.mouse_held & ~sdlglut::pointer_buttons();
    if (!lost) {
        return;
    }
    for (int bn = 0; bn < 8; bn++) {
        if (lost & (1 << bn)) {
            st.mouse_held &= ~(1 << bn);
            set_button_bit(bn, false);
            if (st.mouse_func) {
                st.mouse_func(bn, GLUT_UP, st.mouse_x, st.mouse_y);
            }
        }
    }
}

// The next event to handle, from the devices (kept by the filter) first,
// then from SDL's queue; waits for one when `wait` is set. False when none
// is there.
bool next_event(SDL_Event *ev, bool wait)
{
#ifdef __EMSCRIPTEN__
    (void)wait;  // never waits in the browser; its SDL keeps every event itself
    return SDL_PollEvent(ev) != 0;
#else
    for (;;) {
        SDL_PumpEvents();  // SDL reads the devices: the filter keeps their events
        if (!st.device_events.empty()) {
            *ev = st.device_events.front();
            st.device_events.pop_front();
            return true;
        }
        if (SDL_PeepEvents(ev, 1, SDL_GETEVENT, SDL_ALLEVENTS) > 0) {
            return true;
        }
        if (!wait) {
            return false;
        }
        SDL_Delay(10);
    }
#endif
}

}  // namespace

int sdlglut::keep_device_event(const SDL_Event *ev)
{
    std::deque<SDL_Event> &q = st.device_events;
    if (ev->type == SDL_MOUSEMOTION && q.size() >= device_events_merge && q.back().type == SDL_MOUSEMOTION) {
        SDL_MouseMotionEvent &last = q.back().motion;
        last.xrel = static_cast<Sint16>(last.xrel + ev->motion.xrel);
        last.yrel = static_cast<Sint16>(last.yrel + ev->motion.yrel);
        last.x = ev->motion.x;
        last.y = ev->motion.y;
        last.state = ev->motion.state;
        return 0;
    }
    if (q.size() >= device_events_max) {
        return 1;
    }
    q.push_back(*ev);
    return 0;
}

void sdlglut::begin_loop()
{
    if (st.reshape_func) {
        st.reshape_func(st.width, st.height);
    }
    if (st.disp_func) {
        st.disp_func();
    }
}

int sdlglut::loop_pass(bool wait)
{
    SDL_Event ev;
    if (!st.idle_func) {
#ifdef __EMSCRIPTEN__
        (void)wait;  // the browser has no blocking wait: passes come from its frames
        if (next_event(&ev, false)) {
#else
        if (next_event(&ev, wait)) {
#endif
            handle_event(&ev);
            return 1;
        }
        return 0;
    }
    int n = 0;
    while (next_event(&ev, false)) {
        handle_event(&ev);
        n++;
    }
    reconcile_mouse_buttons();
    const unsigned int msec = sdlglut::ticks();
    emulate_mouse(msec - st.prev);
    st.prev = msec;
    if (st.idle_func) {
        st.idle_func();
    }
    return n;
}

#ifdef __EMSCRIPTEN__
namespace {

// Browser: one pass per animation frame of the page. Without an idle
// callback every queued event is taken (a bounded number, in case handlers
// keep queueing more). Passes and their time are counted for the page (a
// still screen shows nothing new, so frames shown would not count its
// passes).
void web_pass()
{
    const double t0 = emscripten_get_now();
    if (st.idle_func) {
        sdlglut::loop_pass(false);
    } else {
        for (int i = 0; i < 256 && sdlglut::loop_pass(false) > 0; i++) {
        }
    }
    st.web_frames++;
    st.web_frame_ms += emscripten_get_now() - t0;
}

}  // namespace
#endif

#ifdef __EMSCRIPTEN__
// For the page: frames shown so far and the milliseconds spent in the main
// loop passes that showed them.
extern "C" EMSCRIPTEN_KEEPALIVE unsigned int sdlglut_web_frames() { return st.web_frames; }

extern "C" EMSCRIPTEN_KEEPALIVE double sdlglut_web_frame_ms() { return st.web_frame_ms; }
#endif

void glutInit(int *, char **)
{
    SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK);
    SDL_EnableUNICODE(1);  // typed text: capitals and shifted characters
    SDL_ShowCursor(SDL_DISABLE);
    // SCRAWLIX_JOYSTICK=off: no joystick is read (a handheld's launcher whose
    // system helper turns the buttons into keys already).
    const char *joy_setting = getenv("SCRAWLIX_JOYSTICK");
    const bool joystick_off = joy_setting && strcmp(joy_setting, "off") == 0;
    if (!st.joy && !joystick_off && SDL_NumJoysticks() > 0) {
        st.joy = SDL_JoystickOpen(0);
        if (st.joy) {
            st.pad_kind =
                joystick_kind(SDL_JoystickName(0), SDL_JoystickNumButtons(st.joy), SDL_JoystickNumAxes(st.joy));
        }
    }
    SDL_JoystickEventState(joystick_off ? SDL_IGNORE : SDL_ENABLE);
#ifndef __EMSCRIPTEN__
    // The browser's SDL keeps every event the page gives it; SDL 1.2 keeps
    // 128 (see State::device_events).
    SDL_SetEventFilter(sdlglut::keep_device_event);
#endif
    if (!st.cleanup_registered) {
        atexit(cleanup);
        st.cleanup_registered = true;
    }
}

JoystickKind joystick_kind(const char *name, int buttons, int axes)
{
    bool gp2x = false;
    for (const char *p = name ? name : ""; *p && !gp2x; p++) {
        gp2x = tolower(static_cast<unsigned char>(p[0])) == 'g' && tolower(static_cast<unsigned char>(p[1])) == 'p' &&
               p[2] == '2' && tolower(static_cast<unsigned char>(p[3])) == 'x';
    }
    return gp2x || (axes == 0 && buttons >= 19) ? JOYSTICK_HANDHELD : JOYSTICK_GAMEPAD;
}

void glutInitWindowSize(int w, int h)
{
    st.width = w;
    st.height = h;
}

void glutInitDisplayMode(unsigned int mode) { st.disp_mode = mode; }

void glutInitWindowScale(int scale, bool fullscreen)
{
    st.want_scale = std::max(scale, 0);
    st.want_fullscreen = fullscreen;
}

void glutCreateWindow(const char *title)
{
    if (st.desk_w <= 0 || st.desk_h <= 0) {
        // Only true before the first video mode: afterwards SDL reports the
        // window's size.
        const SDL_VideoInfo *vi = SDL_GetVideoInfo();
        if (vi && !SDL_GetVideoSurface()) {
            st.desk_w = vi->current_w;
            st.desk_h = vi->current_h;
        }
    }
    if (!sdlglut::set_mode(0, 0)) {
        st.fbsurf = nullptr;
        fputs("set video mode failed\n", stderr);
        return;
    }
    SDL_WM_SetCaption(title, nullptr);
    SDL_ShowCursor(SDL_DISABLE);
    fglCreateContext();
    glViewport(0, 0, st.width, st.height);
}

void glutDisplayFunc(void (*func)()) { st.disp_func = func; }
void glutIdleFunc(void (*func)()) { st.idle_func = func; }
void glutReshapeFunc(void (*func)(int, int)) { st.reshape_func = func; }
void glutKeyboardFunc(void (*func)(unsigned char, int, int)) { st.keyb_func = func; }
void glutKeyboardUpFunc(void (*func)(unsigned char, int, int)) { st.keyb_up_func = func; }
void glutSpecialFunc(void (*func)(int, int, int)) { st.spec_func = func; }
void glutSpecialUpFunc(void (*func)(int, int, int)) { st.spec_up_func = func; }
void glutMouseFunc(void (*func)(int, int, int, int)) { st.mouse_func = func; }
void glutMotionFunc(void (*func)(int, int)) { st.motion_func = func; }
void glutPassiveMotionFunc(void (*func)(int, int)) { st.pasv_motion_func = func; }

void glutSetCursor(int cursor) { st.cur_cursor = cursor; }

int glutGet(unsigned int what)
{
    switch (what) {
    case GLUT_WINDOW_X:
    case GLUT_WINDOW_Y: return 0;
    case GLUT_WINDOW_WIDTH: return st.width;
    case GLUT_WINDOW_HEIGHT: return st.height;
    case GLUT_ELAPSED_TIME: return static_cast<int>(sdlglut::ticks());
    default: return -1;
    }
}

void glutPostRedisplay()
{
    SDL_Event ev;
    memset(&ev, 0, sizeof ev);
    ev.type = SDL_VIDEOEXPOSE;
    SDL_PushEvent(&ev);
}

void glutMainLoop()
{
    sdlglut::begin_loop();
    if (st.test && st.test->on_main_loop) {
        st.test->on_main_loop();
    }
#ifdef __EMSCRIPTEN__
    // Hands the loop to the browser; does not return (the call unwinds the
    // stack and the page's animation frames run web_pass).
    emscripten_set_main_loop(web_pass, 0, 1);
#else
    st.pace.due = SDL_GetTicks();
    for (;;) {
        // A screen that animates gets at most one idle pass per 1/60 s; the
        // events of the wait are taken by that pass.
        if (st.idle_func) {
            unsigned int ms;
            while ((ms = sdlglut_frame_wait(SDL_GetTicks(), &st.pace)) > 0) {
                SDL_Delay(ms);
            }
        }
        sdlglut::loop_pass(true);
    }
#endif
}

unsigned int glutInputSerial() { return st.input_serial; }
