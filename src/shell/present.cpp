// Presenting the frame (see present.h): the pointer cross, the copy onto the
// window's surface, and the pacing of the main loop.
#include "present.h"

#include "sdlglut.h"
#include "sdlglut_internal.h"

#include <vorn/gl.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

using sdlglut::st;

namespace {

// The pointer cross: centre plus arms of two pixels, clipped to the w x h
// buffer.
void draw_cursor(uint16_t *fb, int w, int h, int x, int y)
{
    if (x < 0 || x >= w || y < 0 || y >= h) {
        return;  // the pointer lies outside the frame (window shrunk under it)
    }
    uint16_t *row = fb + static_cast<size_t>(y) * static_cast<size_t>(w);
    row[x] = 0xffff;
    for (int i = 1; i <= 2; i++) {
        if (x - i >= 0) row[x - i] = 0xffff;
        if (x + i <= w - 1) row[x + i] = 0xffff;
        if (y - i >= 0) row[x - static_cast<ptrdiff_t>(i) * w] = 0xffff;
        if (y + i <= h - 1) row[x + static_cast<ptrdiff_t>(i) * w] = 0xffff;
    }
}

bool is_rgb565(const SDL_PixelFormat *fmt)
{
    return fmt->BytesPerPixel == 2 && fmt->Rmask == 0xf800 && fmt->Gmask == 0x07e0 && fmt->Bmask == 0x001f;
}

#ifdef __EMSCRIPTEN__
// Shift and loss (8 minus the width) of one colour channel from its mask.
// The browser's SDL fills in only the masks of its 32-bit RGBA screen format.
void mask_shift_loss(uint32_t mask, int *shift, int *loss)
{
    if (mask == 0) {
        *shift = 0;
        *loss = 8;  // the channel is dropped
        return;
    }
    int sh = 0;
    while (!((mask >> sh) & 1u)) sh++;
    int bits = 0;
    while (sh + bits < 32 && ((mask >> (sh + bits)) & 1u)) bits++;
    *shift = sh;
    *loss = bits >= 8 ? 0 : 8 - bits;
}
#endif

// Converts RGB565 rows into a 16, 24 or 32-bit true-colour surface.
void convert_rows(uint8_t *dst, int pitch, const SDL_PixelFormat *fmt, const uint16_t *src, int src_w, int w, int h)
{
    const int bpp = fmt->BytesPerPixel;
#ifdef __EMSCRIPTEN__
    int rshift, rloss, gshift, gloss, bshift, bloss;
    mask_shift_loss(fmt->Rmask, &rshift, &rloss);
    mask_shift_loss(fmt->Gmask, &gshift, &gloss);
    mask_shift_loss(fmt->Bmask, &bshift, &bloss);
#else
    const int rshift = fmt->Rshift, rloss = fmt->Rloss, gshift = fmt->Gshift, gloss = fmt->Gloss, bshift = fmt->Bshift,
              bloss = fmt->Bloss;
#endif
    for (int y = 0; y < h; y++) {
        const uint16_t *s = src + static_cast<size_t>(y) * static_cast<size_t>(src_w);
        uint8_t *d = dst + static_cast<size_t>(y) * static_cast<size_t>(pitch);
        for (int x = 0; x < w; x++) {
            uint32_t p = s[x];
            uint32_t r = (p >> 11) & 0x1f, g = (p >> 5) & 0x3f, b = p & 0x1f;
            r = (r << 3) | (r >> 2);
            g = (g << 2) | (g >> 4);
            b = (b << 3) | (b >> 2);
            uint32_t v = ((r >> rloss) << rshift) | ((g >> gloss) << gshift) | ((b >> bloss) << bshift) | fmt->Amask;
            switch (bpp) {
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
            default: memcpy(d + x * 4, &v, 4); break;
            }
        }
    }
}

// Whether the w x h frame just presented lies on surface s pixel for pixel:
// copied as it is (RGB565, unscaled, rows without padding) onto a surface in
// the program's memory that keeps what was written (no page flipping, no
// video memory, which can be slow to read back).
bool surface_is_frame(const SDL_Surface *s, int w, int h)
{
    return s->w == w && s->h == h && s->pitch == w * 2 && is_rgb565(s->format) &&
           !(s->flags & (SDL_HWSURFACE | SDL_DOUBLEBUF)) && !SDL_MUSTLOCK(s) && s->pixels;
}

// Whether the screen shows the w x h frame already.
bool already_shown(const uint16_t *pixels, int w, int h)
{
    const size_t bytes = static_cast<size_t>(w) * static_cast<size_t>(std::max(h, 0)) * 2;
    if (st.shown_on_surface) {
        return surface_is_frame(st.fbsurf, w, h) && memcmp(st.fbsurf->pixels, pixels, bytes) == 0;
    }
    return st.shown.size() * 2 == bytes && memcmp(st.shown.data(), pixels, bytes) == 0;
}

}  // namespace

void sdlglut::frame_buffer_size(int *w, int *h)
{
    GLint vp[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, vp);
    *w = vp[2];
    *h = vp[3];
}

void glutSwapBuffers()
{
    uint16_t *pixels = fglGetFrameBuffer();
    if (!pixels || !st.fbsurf) {
        return;  // no window or no renderer context: nothing to show
    }
    int fb_w, fb_h;
    sdlglut::frame_buffer_size(&fb_w, &fb_h);
    if (st.cur_cursor != GLUT_CURSOR_NONE) {
        draw_cursor(pixels, fb_w, fb_h, st.mouse_x, st.mouse_y);
    }
    // Nothing changed on screen: leave it (and the window system) alone.
    const size_t n = static_cast<size_t>(fb_w) * static_cast<size_t>(std::max(fb_h, 0));
    if (!st.bars_dirty && already_shown(pixels, fb_w, fb_h)) {
        return;
    }
    const ScaleRect r =
        fb_w == st.width && fb_h == st.height ? st.layout : scale_fit(fb_w, fb_h, st.fbsurf->w, st.fbsurf->h);
    if (!sdlglut_present_scaled(st.fbsurf, pixels, fb_w, fb_h, r, st.bars_dirty) && !st.format_warned) {
        fprintf(stderr, "unsupported screen format: %d bits per pixel\n", st.fbsurf->format->BitsPerPixel);
        st.format_warned = true;
    }
    st.bars_dirty = false;
    st.shown_on_surface = r.scale == 1 && r.x == 0 && r.y == 0 && surface_is_frame(st.fbsurf, fb_w, fb_h);
    if (st.shown_on_surface) {
        st.shown.clear();
    } else {
        st.shown.assign(pixels, pixels + n);
    }
    SDL_Flip(st.fbsurf);
    if (st.test && st.test->on_swap) {
        st.test->on_swap();
    }
}

unsigned int sdlglut_frame_wait(unsigned int now, SdlglutPace *p)
{
    const int early = static_cast<int>(p->due - now);
    if (early > 0) {
        return static_cast<unsigned int>(early);
    }
    if (early < -50) {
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

bool sdlglut_present(SDL_Surface *surf, const uint16_t *src, int src_w, int src_h)
{
    const SDL_PixelFormat *fmt = surf->format;
    const int bpp = fmt->BytesPerPixel;
    if (fmt->palette || bpp < 2 || bpp > 4) {
        return false;
    }
    const int w = std::min(src_w, surf->w), h = std::min(src_h, surf->h);
    if (w <= 0 || h <= 0) {
        return true;
    }
    const bool lock = SDL_MUSTLOCK(surf);
    if (lock && SDL_LockSurface(surf) < 0) {
        return true;  // the surface is gone for now (lost hardware surface)
    }
    uint8_t *dst = static_cast<uint8_t *>(surf->pixels);
    const size_t row_bytes = static_cast<size_t>(w) * 2;
    if (is_rgb565(fmt)) {
        if (w == src_w && surf->pitch == static_cast<int>(row_bytes)) {
            memcpy(dst, src, row_bytes * static_cast<size_t>(h));
        } else {
            for (int y = 0; y < h; y++) {
                memcpy(dst + static_cast<size_t>(y) * surf->pitch,
                       src + static_cast<size_t>(y) * static_cast<size_t>(src_w), row_bytes);
            }
        }
    } else {
        convert_rows(dst, surf->pitch, fmt, src, src_w, w, h);
    }
    if (lock) {
        SDL_UnlockSurface(surf);
    }
    return true;
}

bool sdlglut_present_scaled(SDL_Surface *surf, const uint16_t *src, int src_w, int src_h, const ScaleRect &r,
                            bool clear_bars)
{
    if (r.scale == 1 && r.x == 0 && r.y == 0 && surf->w == src_w && surf->h == src_h) {
        return sdlglut_present(surf, src, src_w, src_h);  // the window is the frame
    }
    const SDL_PixelFormat *fmt = surf->format;
    const int bpp = fmt->BytesPerPixel;
    if (fmt->palette || bpp < 2 || bpp > 4) {
        return false;
    }
    if (src_w <= 0 || src_h <= 0 || r.w <= 0 || r.h <= 0 || r.x < 0 || r.y < 0 || r.x + r.w > surf->w ||
        r.y + r.h > surf->h) {
        return true;  // nothing that fits: show nothing rather than write outside
    }
    if (clear_bars) {
        SDL_FillRect(surf, nullptr, 0);
    }
    const bool lock = SDL_MUSTLOCK(surf);
    if (lock && SDL_LockSurface(surf) < 0) {
        return true;
    }
    uint8_t *dst = static_cast<uint8_t *>(surf->pixels);
    if (is_rgb565(fmt)) {
        scale_blit(dst, surf->pitch, r, src, src_w, src_h);
    } else {
        // Scaled into RGB565 rows first, then converted into place.
        st.scratch.resize(static_cast<size_t>(r.w) * static_cast<size_t>(r.h));
        const ScaleRect at_origin = {0, 0, r.w, r.h, r.scale};
        scale_blit(reinterpret_cast<uint8_t *>(st.scratch.data()), r.w * 2, at_origin, src, src_w, src_h);
        convert_rows(dst + static_cast<size_t>(r.y) * surf->pitch + static_cast<size_t>(r.x) * bpp, surf->pitch, fmt,
                     st.scratch.data(), r.w, r.w, r.h);
    }
    if (lock) {
        SDL_UnlockSurface(surf);
    }
    return true;
}
