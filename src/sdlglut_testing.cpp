// Event injection and screen read-back of the test harness (sdlglut_testing.h).
#include "sdlglut_testing.h"

#include <cstring>

namespace {

// The type as a full word: SDL 1.2 numbers fit a byte, but other SDLs (the
// browser build's) number their events above 255.
SDL_Event blank(unsigned int type)
{
    SDL_Event ev;
    // Zeroing first means a field that a push function leaves unset is queued as 0, not as stack
    // garbage.
    memset(&ev, 0, sizeof ev);
    ev.type = static_cast<decltype(ev.type)>(type);
    return ev;
}

}  // namespace

bool sdlglut_test_push_event(const SDL_Event &ev)
{
    SDL_Event copy = ev;
    // SDL_PushEvent returns 0 on success. When it refuses the event, as with a full queue, the
    // early return keeps the held buttons from recording a press or release that was not queued.
    if(SDL_PushEvent(&copy) != 0) {
        return false;
    }
    // The device holds what its events say, as SDL's own button state does.
    if((ev.type == SDL_MOUSEBUTTONDOWN || ev.type == SDL_MOUSEBUTTONUP) && ev.button.button >= 1 &&
       ev.button.button <= 8) {
        // Button n maps to bit n - 1, so button 3 gives 1 << 2 = 4; the range check above keeps
        // the shift within 0 to 7.
        const int bit = 1 << (ev.button.button - 1);
        const int held = sdlglut_test_device_buttons();
        sdlglut_test_set_device_buttons(ev.type == SDL_MOUSEBUTTONDOWN ? held | bit : held & ~bit);
    }
    return true;
}

bool sdlglut_test_push_key(int sym, bool down)
{
    SDL_Event ev = blank(down ? SDL_KEYDOWN : SDL_KEYUP);
    ev.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    ev.key.keysym.sym = static_cast<SDLKey>(sym);
    return sdlglut_test_push_event(ev);
}

// Queues the press alone, with its character in keysym.unicode; a release needs its own
// sdlglut_test_push_key call.
bool sdlglut_test_push_typed_key(int sym, int unicode)
{
    SDL_Event ev = blank(SDL_KEYDOWN);
    ev.key.state = SDL_PRESSED;
    ev.key.keysym.sym = static_cast<SDLKey>(sym);
    ev.key.keysym.unicode = static_cast<Uint16>(unicode);
    return sdlglut_test_push_event(ev);
}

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
    // SDL button events carry their own coordinates, so the pointer position is read when the
    // event is built.
    int x, y;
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

bool sdlglut_test_push_resize(int w, int h)
{
    SDL_Event ev = blank(SDL_VIDEORESIZE);
    ev.resize.w = w;
    ev.resize.h = h;
    return sdlglut_test_push_event(ev);
}

bool sdlglut_test_push_quit()
{
    return sdlglut_test_push_event(blank(SDL_QUIT));
}

uint16_t sdlglut_test_screen_pixel(int x, int y)
{
    SDL_Surface *s = sdlglut_test_surface();
    // 0 is also a black pixel, so the result alone cannot tell a failed read from black.
    if(!s || x < 0 || y < 0 || x >= s->w || y >= s->h || s->format->BytesPerPixel != 2) {
        return 0;
    }
    if(SDL_MUSTLOCK(s) && SDL_LockSurface(s) < 0) {
        return 0;
    }
    uint16_t v;
    // Rows lie pitch bytes apart, which may exceed w * 2: with a pitch of 640, pixel (3, 2) starts
    // at byte 2 * 640 + 3 * 2 = 1286.
    memcpy(&v, static_cast<const uint8_t *>(s->pixels) + static_cast<size_t>(y) * s->pitch + x * 2, 2);
    if(SDL_MUSTLOCK(s)) {
        SDL_UnlockSurface(s);
    }
    return v;
}
