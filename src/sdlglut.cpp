// GLUT-style window and input layer on SDL 1.2 (see sdlglut.h).
#include "sdlglut.h"
#include "sdlglut_testing.h"
#include "scale.h"
#include "constants.h"

#include <SDL.h>
#include <vorn/gl.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace {

// Size of the frame in pixels (glutInitWindowSize): what the renderer, the
// screens and the pointer see, whatever the size of the window showing it.
int width, height;
unsigned int disp_mode;
SDL_Surface *fbsurf;
SDL_Joystick *joy;

void (*disp_func)();
void (*idle_func)();
void (*reshape_func)(int, int);
void (*keyb_func)(unsigned char, int, int);
void (*keyb_up_func)(unsigned char, int, int);
void (*spec_func)(int, int, int);
void (*spec_up_func)(int, int, int);
void (*mouse_func)(int, int, int, int);
void (*motion_func)(int, int);
void (*pasv_motion_func)(int, int);

// Pointer in window pixels, origin top-left; bit n of bnpress while mouse
// button n is held.
int mouse_x, mouse_y;
int bnpress;
// The bits of bnpress that real mouse-button events set (not the GP2X's
// substitutes); checked against the pointer device on every pass.
int mouse_held;
int cur_cursor;

// Stick direction (0-7) pressed last, -1 when none is held; press_count is
// the number of direction buttons held.
int gp2x_stick = -1;
int press_count;

// Tick count of the previous main-loop pass.
unsigned int prev;

bool cleanup_registered;

// Test seam: a clock that replaces SDL_GetTicks, a hook run at the end of the
// exit handler and one run when glutMainLoop has drawn its first frame.
bool fake_clock_on;
unsigned int fake_clock;
// Test seam: the buttons the pointer device holds, in place of
// SDL_GetMouseState (pushed events do not reach SDL's own button state).
bool fake_buttons_on;
int fake_buttons;
void (*cleanup_hook)();
void (*main_loop_hook)();
void (*swap_hook)();

bool format_warned;

// How the frame is shown: want_scale (0 = the largest that fits the
// desktop) and want_fullscreen as asked for; desk_w x desk_h the desktop's
// size before the first video mode (0 when SDL does not know it); layout the
// frame's place in the window; bars_dirty while the window outside it has
// not been cleared since the last video mode.
int want_scale = 1;
bool want_fullscreen;
int desk_w, desk_h;
ScaleRect layout = {0, 0, 0, 0, 1};
bool bars_dirty = true;
// The frame last shown, to leave the screen alone when nothing changed.
std::vector<uint16_t> shown;
// RGB565 scratch rows for screens of another pixel format.
std::vector<uint16_t> scratch;
// The key whose release is swallowed after it toggled full screen.
int toggle_key_held = -1;

// Input events handled and pointer moves made so far (glutInputSerial).
unsigned int input_serial;

#ifndef __EMSCRIPTEN__
// Frame pacing of the main loop (sdlglut_frame_wait); the browser paces
// its own animation frames.
SdlglutPace pace;
#endif

unsigned int ticks()
{
    return fake_clock_on ? fake_clock : SDL_GetTicks();
}

void cleanup()
{
    fglDestroyContext();
    SDL_Quit();
    if(cleanup_hook) {
        cleanup_hook();
    }
}

// Size of the renderer's colour buffer; it follows glViewport, which the
// reshape callback calls with the window size.
void frame_buffer_size(int *w, int *h)
{
    GLint vp[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, vp);
    *w = vp[2];
    *h = vp[3];
}

// The pointer cross: centre plus arms of two pixels, clipped to the w x h
// buffer.
void draw_cursor(uint16_t *fb, int w, int h, int x, int y)
{
    if(x < 0 || x >= w || y < 0 || y >= h) {
        return;  // the pointer lies outside the frame (window shrunk under it)
    }
    uint16_t *row = fb + static_cast<size_t>(y) * static_cast<size_t>(w);
    row[x] = 0xffff;
    for(int i = 1; i <= 2; i++) {
        if(x - i >= 0) row[x - i] = 0xffff;
        if(x + i <= w - 1) row[x + i] = 0xffff;
        if(y - i >= 0) row[x - static_cast<ptrdiff_t>(i) * w] = 0xffff;
        if(y + i <= h - 1) row[x + static_cast<ptrdiff_t>(i) * w] = 0xffff;
    }
}

bool is_rgb565(const SDL_PixelFormat *fmt)
{
    return fmt->BytesPerPixel == 2 && fmt->Rmask == 0xf800 && fmt->Gmask == 0x07e0 &&
           fmt->Bmask == 0x001f;
}

#ifdef __EMSCRIPTEN__
// Shift and loss (8 minus the width) of one colour channel from its mask.
// The browser's SDL fills in only the masks of its 32-bit RGBA screen format.
void mask_shift_loss(uint32_t mask, int *shift, int *loss)
{
    if(mask == 0) {
        *shift = 0;
        *loss = 8;  // the channel is dropped
        return;
    }
    int sh = 0;
    while(!((mask >> sh) & 1u)) sh++;
    int bits = 0;
    while(sh + bits < 32 && ((mask >> (sh + bits)) & 1u)) bits++;
    *shift = sh;
    *loss = bits >= 8 ? 0 : 8 - bits;
}
#endif

// Converts RGB565 rows into a 16, 24 or 32-bit true-colour surface.
void convert_rows(uint8_t *dst, int pitch, const SDL_PixelFormat *fmt, const uint16_t *src,
                  int src_w, int w, int h)
{
    const int bpp = fmt->BytesPerPixel;
#ifdef __EMSCRIPTEN__
    int rshift, rloss, gshift, gloss, bshift, bloss;
    mask_shift_loss(fmt->Rmask, &rshift, &rloss);
    mask_shift_loss(fmt->Gmask, &gshift, &gloss);
    mask_shift_loss(fmt->Bmask, &bshift, &bloss);
#else
    const int rshift = fmt->Rshift, rloss = fmt->Rloss, gshift = fmt->Gshift, gloss = fmt->Gloss,
              bshift = fmt->Bshift, bloss = fmt->Bloss;
#endif
    for(int y = 0; y < h; y++) {
        const uint16_t *s = src + static_cast<size_t>(y) * static_cast<size_t>(src_w);
        uint8_t *d = dst + static_cast<size_t>(y) * static_cast<size_t>(pitch);
        for(int x = 0; x < w; x++) {
            uint32_t p = s[x];
            uint32_t r = (p >> 11) & 0x1f, g = (p >> 5) & 0x3f, b = p & 0x1f;
            r = (r << 3) | (r >> 2);
            g = (g << 2) | (g >> 4);
            b = (b << 3) | (b >> 2);
            uint32_t v = ((r >> rloss) << rshift) | ((g >> gloss) << gshift) |
                         ((b >> bloss) << bshift) | fmt->Amask;
            switch(bpp) {
            case 2: {
                uint16_t v16 = static_cast<uint16_t>(v);
                memcpy(d + x * 2, &v16, 2);
                break;
            }
            case 3:
#if SDL_BYTEORDER == SDL_LIL_ENDIAN
                d[x * 3] = static_cast<uint8_t>(v);
                d[x * 3 + 1] = static_cast<uint8_t>(v >> 8);
                d[x * 3 + 2] = static_cast<uint8_t>(v >> 16);
#else
                d[x * 3] = static_cast<uint8_t>(v >> 16);
                d[x * 3 + 1] = static_cast<uint8_t>(v >> 8);
                d[x * 3 + 2] = static_cast<uint8_t>(v);
#endif
                break;
            default:
                memcpy(d + x * 4, &v, 4);
                break;
            }
        }
    }
}

// Sets the video mode for the wanted scale and full-screen state (or the
// w x h of a window resized from outside) and places the frame in it.
// Windowed modes are resizable. False, and the old surface kept, when SDL
// refuses every mode tried.
bool set_mode(int win_w, int win_h)
{
    SDL_Surface *s = nullptr;
    if(want_fullscreen) {
        int k = want_scale > 0 ? want_scale : 1;
        int w = desk_w > 0 ? desk_w : width * k, h = desk_h > 0 ? desk_h : height * k;
        s = SDL_SetVideoMode(w, h, 16, SDL_FULLSCREEN);
    }
    if(!s && win_w > 0 && win_h > 0) {
        s = SDL_SetVideoMode(win_w, win_h, 16, SDL_RESIZABLE);
    }
    if(!s) {
        const int k = want_scale > 0 ? want_scale : scale_for_desktop(width, height, desk_w, desk_h);
        if(k > 1) {
            s = SDL_SetVideoMode(width * k, height * k, 16, SDL_RESIZABLE);
        }
    }
    if(!s) {
        s = SDL_SetVideoMode(width, height, 16, want_fullscreen ? SDL_FULLSCREEN : SDL_RESIZABLE);
    }
    if(!s) {
        return false;
    }
    if(!(s->flags & SDL_FULLSCREEN)) {
        want_fullscreen = false;
    }
    fbsurf = s;
    layout = scale_fit(width, height, s->w, s->h);
    bars_dirty = true;
    shown.clear();
    return true;
}

void toggle_fullscreen()
{
    if(!fbsurf) {
        return;
    }
    want_fullscreen = !want_fullscreen;
    set_mode(0, 0);
    glutPostRedisplay();
}

// F11 and Alt+Enter toggle full screen and reach no screen (nor does their
// release). True when the key was taken here.
bool window_key(const SDL_KeyboardEvent &k, bool pressed)
{
    const int sym = k.keysym.sym;
    if(!pressed) {
        if(sym == toggle_key_held) {
            toggle_key_held = -1;
            return true;
        }
        return false;
    }
    const bool alt_enter = (sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (k.keysym.mod & KMOD_ALT);
    if(sym != SDLK_F11 && !alt_enter) {
        return false;
    }
    toggle_key_held = sym;
    toggle_fullscreen();
    return true;
}

// The buttons the pointer device really holds, bit n for mouse button n
// (SDL_BUTTON(n + 1) is 1 << n).
int pointer_buttons()
{
    return fake_buttons_on ? fake_buttons : static_cast<int>(SDL_GetMouseState(nullptr, nullptr));
}

// The code a key press reaches the callbacks with. Text comes from SDL's
// Unicode translation (capitals and shifted characters), as far as the font
// can print it (32-126); keypad Enter is Return; everything else is the key
// symbol.
int pressed_key_code(const SDL_keysym &ks)
{
    if(ks.sym == SDLK_KP_ENTER) {
        return SDLK_RETURN;
    }
    if(ks.unicode >= 32 && ks.unicode <= 126) {
        return ks.unicode;
    }
    return ks.sym;
}

// Releases carry no translation: the key symbol (keypad Enter as Return).
int released_key_code(const SDL_keysym &ks)
{
    return ks.sym == SDLK_KP_ENTER ? SDLK_RETURN : ks.sym;
}

void key_event(int key, bool pressed)
{
    if(key > 255) {
        void (*f)(int, int, int) = pressed ? spec_func : spec_up_func;
        if(f) {
            f(key, mouse_x, mouse_y);
        }
    } else if(key >= 0) {
        void (*f)(unsigned char, int, int) = pressed ? keyb_func : keyb_up_func;
        if(f) {
            f(static_cast<unsigned char>(key), mouse_x, mouse_y);
        }
    }
}

void set_button_bit(int bn, bool pressed)
{
    if(bn < 0 || bn > 30) {
        return;  // no bit for it in bnpress
    }
    if(pressed) {
        bnpress |= 1 << bn;
    } else {
        bnpress &= ~(1 << bn);
    }
}

// A GP2X button standing in for mouse button bn.
void button_event(int bn, bool pressed)
{
    set_button_bit(bn, pressed);
    if(mouse_func) {
        mouse_func(bn, pressed ? GLUT_DOWN : GLUT_UP, mouse_x, mouse_y);
    }
}

void handle_gp2x_joystick(SDL_Event *ev)
{
    if(!(ev->type == SDL_JOYBUTTONDOWN || ev->type == SDL_JOYBUTTONUP)) {
        fprintf(stderr, "assertion failed: ev->type == SDL_JOYBUTTONDOWN || ev->type == SDL_JOYBUTTONUP\n");
        abort();
    }
    const int bn = ev->jbutton.button;
    const bool down = ev->jbutton.state == SDL_PRESSED;

    if(bn < 8) {
        if(down) {
            gp2x_stick = bn;
            press_count++;
        } else if(press_count > 0) {
            // A release without a matching press (a direction held while
            // the program started) is not counted.
            if(--press_count == 0) {
                gp2x_stick = -1;
            }
        }
    }

    switch(bn) {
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

void handle_event(SDL_Event *ev)
{
    if(ev->type != SDL_VIDEOEXPOSE) {
        input_serial++;
    }
    switch(ev->type) {
    case SDL_KEYDOWN:
        if(!window_key(ev->key, true)) {
            key_event(pressed_key_code(ev->key.keysym), true);
        }
        break;
    case SDL_KEYUP:
        if(!window_key(ev->key, false)) {
            key_event(released_key_code(ev->key.keysym), false);
        }
        break;
    case SDL_MOUSEMOTION:
        scale_window_to_frame(layout, width, height, ev->motion.x, ev->motion.y, &mouse_x, &mouse_y);
        if(bnpress) {
            if(motion_func) motion_func(mouse_x, mouse_y);
        } else {
            if(pasv_motion_func) pasv_motion_func(mouse_x, mouse_y);
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const int bn = ev->button.button - 1;
        const bool pressed = ev->type == SDL_MOUSEBUTTONDOWN;
        set_button_bit(bn, pressed);
        if(bn >= 0 && bn < 8) {
            mouse_held = pressed ? mouse_held | (1 << bn) : mouse_held & ~(1 << bn);
        }
        if(mouse_func) {
            mouse_func(bn, pressed ? GLUT_DOWN : GLUT_UP, mouse_x, mouse_y);
        }
        break;
    }
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
        handle_gp2x_joystick(ev);
        break;
    case SDL_QUIT:
        exit(0);
    case SDL_VIDEORESIZE:
        // The window changed size from outside: the frame keeps its size and
        // is shown scaled and centred in the new window.
        if(!want_fullscreen && set_mode(ev->resize.w, ev->resize.h)) {
            glutPostRedisplay();
        }
        break;
    case SDL_VIDEOEXPOSE:
        if(disp_func) {
            disp_func();
        }
        break;
    default:
        break;
    }
}

// Moves the virtual pointer while a stick direction is held: dt / 16 pixels
// (at least one) in the direction pressed last, kept inside the window.
void emulate_mouse(unsigned int dt)
{
    if(press_count <= 0) {
        return;
    }
    // 64-bit arithmetic: dt / 16 and the window size may be large.
    const int64_t offs = std::max<int64_t>(dt / 16, 1);
    const int64_t xmax = static_cast<int64_t>(width) - 1, ymax = static_cast<int64_t>(height) - 1;
    int64_t x = mouse_x, y = mouse_y;
    const int d = gp2x_stick;

    if(d >= 5 && d <= 7 && x < xmax) {
        x = std::max<int64_t>(std::min(x + offs, xmax), 0);
    }
    if(d >= 1 && d <= 3 && x > 0) {
        x = std::max<int64_t>(std::min(x - offs, xmax), 0);
    }
    if(d >= 3 && d <= 5 && y < ymax) {
        y = std::max<int64_t>(std::min(y + offs, ymax), 0);
    }
    if((d == 7 || d == 0 || d == 1) && y > 0) {
        y = std::max<int64_t>(std::min(y - offs, ymax), 0);
    }

    if(x != mouse_x || y != mouse_y) {
        mouse_x = static_cast<int>(x);
        mouse_y = static_cast<int>(y);
        input_serial++;
        if(bnpress) {
            if(motion_func) motion_func(mouse_x, mouse_y);
        } else {
            if(pasv_motion_func) pasv_motion_func(mouse_x, mouse_y);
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
    const int lost = mouse_held & ~pointer_buttons();
    if(!lost) {
        return;
    }
    for(int bn = 0; bn < 8; bn++) {
        if(lost & (1 << bn)) {
            mouse_held &= ~(1 << bn);
            set_button_bit(bn, false);
            if(mouse_func) {
                mouse_func(bn, GLUT_UP, mouse_x, mouse_y);
            }
        }
    }
}

void begin_loop()
{
    if(reshape_func) {
        reshape_func(width, height);
    }
    if(disp_func) {
        disp_func();
    }
}

// One pass of the main loop. Without an idle callback it takes one event,
// waiting for it when `wait` is set; returns the number of events handled.
int loop_pass(bool wait)
{
    SDL_Event ev;
    if(!idle_func) {
#ifdef __EMSCRIPTEN__
        (void)wait;  // the browser has no blocking wait: passes come from its frames
        if(SDL_PollEvent(&ev)) {
#else
        if(wait ? SDL_WaitEvent(&ev) : SDL_PollEvent(&ev)) {
#endif
            handle_event(&ev);
            return 1;
        }
        return 0;
    }
    int n = 0;
    while(SDL_PollEvent(&ev)) {
        handle_event(&ev);
        n++;
    }
    reconcile_mouse_buttons();
    const unsigned int msec = ticks();
    emulate_mouse(msec - prev);
    prev = msec;
    if(idle_func) {
        idle_func();
    }
    return n;
}

#ifdef __EMSCRIPTEN__
// Browser: one pass per animation frame of the page. Without an idle
// callback every queued event is taken (a bounded number, in case handlers
// keep queueing more). Passes and their time are counted for the page (a
// still screen shows nothing new, so frames shown would not count its
// passes).
unsigned int web_frames;
double web_frame_ms;

void web_pass()
{
    const double t0 = emscripten_get_now();
    if(idle_func) {
        loop_pass(false);
    } else {
        for(int i = 0; i < 256 && loop_pass(false) > 0; i++) {
        }
    }
    web_frames++;
    web_frame_ms += emscripten_get_now() - t0;
}
#endif

}  // namespace

#ifdef __EMSCRIPTEN__
// For the page: frames shown so far and the milliseconds spent in the main
// loop passes that showed them.
extern "C" EMSCRIPTEN_KEEPALIVE unsigned int sdlglut_web_frames()
{
    return web_frames;
}

extern "C" EMSCRIPTEN_KEEPALIVE double sdlglut_web_frame_ms()
{
    return web_frame_ms;
}
#endif

void glutInit(int *, char **)
{
    SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK);
    SDL_EnableUNICODE(1);  // typed text: capitals and shifted characters
    SDL_ShowCursor(SDL_DISABLE);
    joy = SDL_JoystickOpen(0);
    SDL_JoystickEventState(SDL_ENABLE);
    if(!cleanup_registered) {
        atexit(cleanup);
        cleanup_registered = true;
    }
}

void glutInitWindowSize(int w, int h)
{
    width = w;
    height = h;
}

void glutInitDisplayMode(unsigned int mode)
{
    disp_mode = mode;
}

void glutInitWindowScale(int scale, bool fullscreen)
{
    want_scale = std::max(scale, 0);
    want_fullscreen = fullscreen;
}

void glutFullScreenToggle()
{
    toggle_fullscreen();
}

void glutCreateWindow(const char *title)
{
    if(desk_w <= 0 || desk_h <= 0) {
        // Only true before the first video mode: afterwards SDL reports the
        // window's size.
        const SDL_VideoInfo *vi = SDL_GetVideoInfo();
        if(vi && !SDL_GetVideoSurface()) {
            desk_w = vi->current_w;
            desk_h = vi->current_h;
        }
    }
    if(!set_mode(0, 0)) {
        fbsurf = nullptr;
        fputs("set video mode failed\n", stderr);
        return;
    }
    SDL_WM_SetCaption(title, nullptr);
    SDL_ShowCursor(SDL_DISABLE);
    fglCreateContext();
    glViewport(0, 0, width, height);
}

void glutDisplayFunc(void (*func)()) { disp_func = func; }
void glutIdleFunc(void (*func)()) { idle_func = func; }
void glutReshapeFunc(void (*func)(int, int)) { reshape_func = func; }
void glutKeyboardFunc(void (*func)(unsigned char, int, int)) { keyb_func = func; }
void glutKeyboardUpFunc(void (*func)(unsigned char, int, int)) { keyb_up_func = func; }
void glutSpecialFunc(void (*func)(int, int, int)) { spec_func = func; }
void glutSpecialUpFunc(void (*func)(int, int, int)) { spec_up_func = func; }
void glutMouseFunc(void (*func)(int, int, int, int)) { mouse_func = func; }
void glutMotionFunc(void (*func)(int, int)) { motion_func = func; }
void glutPassiveMotionFunc(void (*func)(int, int)) { pasv_motion_func = func; }

void glutSetCursor(int cursor)
{
    cur_cursor = cursor;
}

int glutGet(unsigned int what)
{
    switch(what) {
    case GLUT_WINDOW_X:
    case GLUT_WINDOW_Y:
        return 0;
    case GLUT_WINDOW_WIDTH:
        return width;
    case GLUT_WINDOW_HEIGHT:
        return height;
    case GLUT_ELAPSED_TIME:
        return static_cast<int>(ticks());
    default:
        return -1;
    }
}

void glutPostRedisplay()
{
    SDL_Event ev;
    memset(&ev, 0, sizeof ev);
    ev.type = SDL_VIDEOEXPOSE;
    SDL_PushEvent(&ev);
}

void glutSwapBuffers()
{
    uint16_t *pixels = fglGetFrameBuffer();
    if(!pixels || !fbsurf) {
        return;  // no window or no renderer context: nothing to show
    }
    int fb_w, fb_h;
    frame_buffer_size(&fb_w, &fb_h);
    if(cur_cursor != GLUT_CURSOR_NONE) {
        draw_cursor(pixels, fb_w, fb_h, mouse_x, mouse_y);
    }
    // Nothing changed on screen: leave it (and the window system) alone.
    const size_t n = static_cast<size_t>(fb_w) * static_cast<size_t>(std::max(fb_h, 0));
    if(!bars_dirty && shown.size() == n && memcmp(shown.data(), pixels, n * 2) == 0) {
        return;
    }
    const ScaleRect r =
        fb_w == width && fb_h == height ? layout : scale_fit(fb_w, fb_h, fbsurf->w, fbsurf->h);
    if(!sdlglut_present_scaled(fbsurf, pixels, fb_w, fb_h, r, bars_dirty) && !format_warned) {
        fprintf(stderr, "unsupported screen format: %d bits per pixel\n",
                fbsurf->format->BitsPerPixel);
        format_warned = true;
    }
    bars_dirty = false;
    shown.assign(pixels, pixels + n);
    SDL_Flip(fbsurf);
    if(swap_hook) {
        swap_hook();
    }
}

void glutMainLoop()
{
    begin_loop();
    if(main_loop_hook) {
        main_loop_hook();
    }
#ifdef __EMSCRIPTEN__
    // Hands the loop to the browser; does not return (the call unwinds the
    // stack and the page's animation frames run web_pass).
    emscripten_set_main_loop(web_pass, 0, 1);
#else
    pace.due = SDL_GetTicks();
    for(;;) {
        // A screen that animates gets at most one idle pass per 1/60 s; the
        // events of the wait are taken by that pass.
        if(idle_func) {
            unsigned int ms;
            while((ms = sdlglut_frame_wait(SDL_GetTicks(), &pace)) > 0) {
                SDL_Delay(ms);
            }
        }
        loop_pass(true);
    }
#endif
}

unsigned int glutInputSerial()
{
    return input_serial;
}

unsigned int sdlglut_frame_wait(unsigned int now, SdlglutPace *p)
{
    const int early = static_cast<int>(p->due - now);
    if(early > 0) {
        return static_cast<unsigned int>(early);
    }
    if(early < -50) {
        // Far behind (a slow frame, a stop in a debugger): start afresh
        // rather than run a burst of frames to catch up.
        p->due = now;
        p->thirds = 0;
    }
    // 1000 / 60 = 16 2/3 ms: 16 or 17 ms, in a 16, 17, 17 rhythm.
    p->thirds += 2;
    p->due += 16 + p->thirds / 3;
    p->thirds %= 3;
    return 0;
}

// ---- presentation, shared with the test seam ----

bool sdlglut_present(SDL_Surface *surf, const uint16_t *src, int src_w, int src_h)
{
    const SDL_PixelFormat *fmt = surf->format;
    const int bpp = fmt->BytesPerPixel;
    if(fmt->palette || bpp < 2 || bpp > 4) {
        return false;
    }
    const int w = std::min(src_w, surf->w), h = std::min(src_h, surf->h);
    if(w <= 0 || h <= 0) {
        return true;
    }
    const bool lock = SDL_MUSTLOCK(surf);
    if(lock && SDL_LockSurface(surf) < 0) {
        return true;  // the surface is gone for now (lost hardware surface)
    }
    uint8_t *dst = static_cast<uint8_t *>(surf->pixels);
    const size_t row_bytes = static_cast<size_t>(w) * 2;
    if(is_rgb565(fmt)) {
        if(w == src_w && surf->pitch == static_cast<int>(row_bytes)) {
            memcpy(dst, src, row_bytes * static_cast<size_t>(h));
        } else {
            for(int y = 0; y < h; y++) {
                memcpy(dst + static_cast<size_t>(y) * surf->pitch,
                       src + static_cast<size_t>(y) * static_cast<size_t>(src_w), row_bytes);
            }
        }
    } else {
        convert_rows(dst, surf->pitch, fmt, src, src_w, w, h);
    }
    if(lock) {
        SDL_UnlockSurface(surf);
    }
    return true;
}

bool sdlglut_present_scaled(SDL_Surface *surf, const uint16_t *src, int src_w, int src_h, const ScaleRect &r,
                            bool clear_bars)
{
    if(r.scale == 1 && r.x == 0 && r.y == 0 && surf->w == src_w && surf->h == src_h) {
        return sdlglut_present(surf, src, src_w, src_h);  // the window is the frame
    }
    const SDL_PixelFormat *fmt = surf->format;
    const int bpp = fmt->BytesPerPixel;
    if(fmt->palette || bpp < 2 || bpp > 4) {
        return false;
    }
    if(src_w <= 0 || src_h <= 0 || r.w <= 0 || r.h <= 0 || r.x < 0 || r.y < 0 || r.x + r.w > surf->w ||
       r.y + r.h > surf->h) {
        return true;  // nothing that fits: show nothing rather than write outside
    }
    if(clear_bars) {
        SDL_FillRect(surf, nullptr, 0);
    }
    const bool lock = SDL_MUSTLOCK(surf);
    if(lock && SDL_LockSurface(surf) < 0) {
        return true;
    }
    uint8_t *dst = static_cast<uint8_t *>(surf->pixels);
    if(is_rgb565(fmt)) {
        scale_blit(dst, surf->pitch, r, src, src_w, src_h);
    } else {
        // Scaled into RGB565 rows first, then converted into place.
        scratch.resize(static_cast<size_t>(r.w) * static_cast<size_t>(r.h));
        const ScaleRect at_origin = {0, 0, r.w, r.h, r.scale};
        scale_blit(reinterpret_cast<uint8_t *>(scratch.data()), r.w * 2, at_origin, src, src_w, src_h);
        convert_rows(dst + static_cast<size_t>(r.y) * surf->pitch + static_cast<size_t>(r.x) * bpp, surf->pitch,
                     fmt, scratch.data(), r.w, r.w, r.h);
    }
    if(lock) {
        SDL_UnlockSurface(surf);
    }
    return true;
}

// ---- test seam (sdlglut_testing.h) ----

bool sdlglut_test_open()
{
    if(!fbsurf) {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        glutInitWindowSize(320, 240);
        glutInit(nullptr, nullptr);
        glutInitWindowScale(1, false);
        glutCreateWindow("scrawlix test");
        if(!fbsurf) {
            return false;
        }
    }
    // Back to the plain 320 x 240 window if a test scaled it.
    width = 320;
    height = 240;
    want_scale = 1;
    if(want_fullscreen || fbsurf->w != width || fbsurf->h != height) {
        want_fullscreen = false;
        set_mode(0, 0);
    }
    bars_dirty = true;
    shown.clear();
    toggle_key_held = -1;
    SDL_Event ev;
    while(SDL_PollEvent(&ev)) {
    }
    disp_func = nullptr;
    idle_func = nullptr;
    reshape_func = nullptr;
    keyb_func = keyb_up_func = nullptr;
    spec_func = spec_up_func = nullptr;
    mouse_func = nullptr;
    motion_func = pasv_motion_func = nullptr;
    int fb_w, fb_h;
    frame_buffer_size(&fb_w, &fb_h);
    if(fb_w != width || fb_h != height) {
        glViewport(0, 0, width, height);
    }
    mouse_x = mouse_y = 0;
    bnpress = 0;
    mouse_held = 0;
    fake_buttons_on = true;
    fake_buttons = 0;
    cur_cursor = 0;
    gp2x_stick = -1;
    press_count = 0;
    prev = 0;
    fake_clock_on = true;
    fake_clock = 0;
    cleanup_hook = nullptr;
    main_loop_hook = nullptr;
    swap_hook = nullptr;
    return true;
}

void sdlglut_test_begin_loop()
{
    begin_loop();
}

int sdlglut_test_pass()
{
    return loop_pass(false);
}

int sdlglut_test_pass_after(unsigned int ms)
{
    fake_clock_on = true;
    fake_clock += ms;
    return loop_pass(false);
}

void sdlglut_test_set_clock(unsigned int ms)
{
    fake_clock_on = true;
    fake_clock = ms;
}

void sdlglut_test_advance_clock(unsigned int ms)
{
    fake_clock_on = true;
    fake_clock += ms;
}

void sdlglut_test_real_clock()
{
    fake_clock_on = false;
}

void sdlglut_test_pointer(int *x, int *y)
{
    *x = mouse_x;
    *y = mouse_y;
}

void sdlglut_test_set_pointer(int x, int y)
{
    mouse_x = x;
    mouse_y = y;
}

int sdlglut_test_mouse_buttons()
{
    return bnpress;
}

void sdlglut_test_set_device_buttons(int mask)
{
    fake_buttons_on = true;
    fake_buttons = mask;
}

int sdlglut_test_device_buttons()
{
    return pointer_buttons();
}

int sdlglut_test_cursor()
{
    return cur_cursor;
}

SdlglutCallbacks sdlglut_test_callbacks()
{
    SdlglutCallbacks cb;
    cb.display = disp_func;
    cb.idle = idle_func;
    cb.reshape = reshape_func;
    cb.keyboard = keyb_func;
    cb.keyboard_up = keyb_up_func;
    cb.special = spec_func;
    cb.special_up = spec_up_func;
    cb.mouse = mouse_func;
    cb.motion = motion_func;
    cb.passive_motion = pasv_motion_func;
    return cb;
}

SDL_Surface *sdlglut_test_surface()
{
    return fbsurf;
}

ScaleRect sdlglut_test_layout()
{
    return layout;
}

void sdlglut_test_set_desktop(int w, int h)
{
    desk_w = w;
    desk_h = h;
}

bool sdlglut_test_set_mode(int scale, bool fullscreen)
{
    want_scale = scale;
    want_fullscreen = fullscreen;
    return set_mode(0, 0);
}

void sdlglut_test_on_cleanup(void (*hook)())
{
    cleanup_hook = hook;
}

void sdlglut_test_on_main_loop(void (*hook)())
{
    main_loop_hook = hook;
}

void sdlglut_test_on_swap(void (*hook)())
{
    swap_hook = hook;
}
