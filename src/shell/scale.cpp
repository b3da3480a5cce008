// Integer nearest-neighbour scaling of the 16-bit frame (see scale.h).
//
// The fast path builds each scaled row once (one source pixel becomes
// `scale` destination pixels: 32-bit stores for scales 2, 3 and 4, and on
// x86 SSE2 interleaves for 2 and 4, eight source pixels per step) and copies
// it to the other scale - 1 rows with memcpy.
#include "scale.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// 32-bit stores into a row whose start is 4-byte aligned.
inline void store32(uint8_t *row, size_t i, uint32_t v)
{
    memcpy(static_cast<uint8_t *>(__builtin_assume_aligned(row, 4)) + i * 4, &v, 4);
}

// Two pixels in one word, `first` at the lower address.
inline uint32_t pair(uint32_t first, uint32_t second)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    return (first << 16) | second;
#else
    return first | (second << 16);
#endif
}

// On x86 eight pixels at a time: each 16-bit lane interleaved with itself.
// The scalar loop does the rest of the row (and all of it elsewhere).
void row_x2(uint8_t *d, const uint16_t *s, int n)
{
    int i = 0;
#ifdef __SSE2__
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + static_cast<size_t>(i) * 4), _mm_unpacklo_epi16(v, v));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + static_cast<size_t>(i) * 4 + 16), _mm_unpackhi_epi16(v, v));
    }
#endif
    for (; i < n; i++) {
        const uint32_t p = s[i];
        store32(d, static_cast<size_t>(i), p | (p << 16));
    }
}

// Three words per two source pixels: a a | a b | b b.
void row_x3(uint8_t *d, const uint16_t *s, int n)
{
    int i = 0;
    size_t w = 0;
    for (; i + 1 < n; i += 2, w += 3) {
        const uint32_t a = s[i], b = s[i + 1];
        store32(d, w, a | (a << 16));
        store32(d, w + 1, pair(a, b));
        store32(d, w + 2, b | (b << 16));
    }
    if (i < n) {
        const uint16_t a = s[i];
        for (size_t j = 0; j < 3; j++) {
            memcpy(d + static_cast<size_t>(i) * 6 + j * 2, &a, 2);
        }
    }
}

void row_x4(uint8_t *d, const uint16_t *s, int n)
{
    int i = 0;
#ifdef __SSE2__
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i));
        const __m128i lo = _mm_unpacklo_epi16(v, v), hi = _mm_unpackhi_epi16(v, v);
        __m128i *o = reinterpret_cast<__m128i *>(d + static_cast<size_t>(i) * 8);
        _mm_storeu_si128(o, _mm_unpacklo_epi32(lo, lo));
        _mm_storeu_si128(o + 1, _mm_unpackhi_epi32(lo, lo));
        _mm_storeu_si128(o + 2, _mm_unpacklo_epi32(hi, hi));
        _mm_storeu_si128(o + 3, _mm_unpackhi_epi32(hi, hi));
    }
#endif
    for (; i < n; i++) {
        const uint32_t p = s[i];
        const uint32_t pp = p | (p << 16);
        store32(d, static_cast<size_t>(i) * 2, pp);
        store32(d, static_cast<size_t>(i) * 2 + 1, pp);
    }
}

void row_generic(uint8_t *d, const uint16_t *s, int n, int k)
{
    for (int i = 0; i < n; i++) {
        const uint16_t p = s[i];
        for (int j = 0; j < k; j++, d += 2) {
            memcpy(d, &p, 2);
        }
    }
}

void scale_row(uint8_t *d, const uint16_t *s, int n, int k)
{
    const bool aligned = (reinterpret_cast<uintptr_t>(d) & 3) == 0;
    if (k == 1) {
        memcpy(d, s, static_cast<size_t>(n) * 2);
    } else if (aligned && k == 2) {
        row_x2(d, s, n);
    } else if (aligned && k == 3) {
        row_x3(d, s, n);
    } else if (aligned && k == 4) {
        row_x4(d, s, n);
    } else {
        row_generic(d, s, n, k);
    }
}

uint8_t *pixel_at(uint8_t *dst, int pitch, int x, int y)
{
    return dst + static_cast<ptrdiff_t>(y) * pitch + static_cast<ptrdiff_t>(x) * 2;
}

}  // namespace

ScaleRect scale_fit(int src_w, int src_h, int dst_w, int dst_h)
{
    ScaleRect r = {0, 0, 1, 1, 0};
    if (src_w <= 0 || src_h <= 0 || dst_w <= 0 || dst_h <= 0) {
        return r;
    }
    const int k = std::min(dst_w / src_w, dst_h / src_h);
    if (k >= 1) {
        r.scale = k;
        r.w = src_w * k;
        r.h = src_h * k;
    } else {
        // Shrunk: the widest rectangle of the frame's aspect that fits.
        const long long wide_h = static_cast<long long>(dst_w) * src_h / src_w;
        if (wide_h <= dst_h) {
            r.w = dst_w;
            r.h = static_cast<int>(wide_h);
        } else {
            r.w = static_cast<int>(static_cast<long long>(dst_h) * src_w / src_h);
            r.h = dst_h;
        }
        r.w = std::max(r.w, 1);
        r.h = std::max(r.h, 1);
    }
    r.x = ((dst_w - r.w) / 2) & ~1;
    r.y = (dst_h - r.h) / 2;
    return r;
}

int scale_for_desktop(int src_w, int src_h, int desk_w, int desk_h)
{
    if (src_w <= 0 || src_h <= 0 || desk_w <= 0 || desk_h <= 0) {
        return 1;
    }
    // Room for the window's borders, its title bar and a panel or two.
    const long long room_w = static_cast<long long>(desk_w) - 32;
    const long long room_h = static_cast<long long>(desk_h) - 96;
    const long long k = std::min(room_w / src_w, room_h / src_h);
    return static_cast<int>(std::max(1LL, std::min(k, 64LL)));
}

void scale_window_to_frame(const ScaleRect &r, int src_w, int src_h, int wx, int wy, int *fx, int *fy)
{
    // The same mapping as the blit: window column x of the rectangle shows
    // frame column x * src_w / r.w.
    const long long cx = std::min<long long>(std::max<long long>(static_cast<long long>(wx) - r.x, 0), r.w - 1);
    const long long cy = std::min<long long>(std::max<long long>(static_cast<long long>(wy) - r.y, 0), r.h - 1);
    *fx = static_cast<int>(cx * src_w / r.w);
    *fy = static_cast<int>(cy * src_h / r.h);
}

void scale_blit_reference(uint8_t *dst, int dst_pitch, const ScaleRect &r, const uint16_t *src, int src_w, int src_h)
{
    for (int y = 0; y < r.h; y++) {
        const uint16_t *s = src + static_cast<size_t>(static_cast<long long>(y) * src_h / r.h) * src_w;
        uint8_t *d = pixel_at(dst, dst_pitch, r.x, r.y + y);
        for (int x = 0; x < r.w; x++) {
            const uint16_t p = s[static_cast<long long>(x) * src_w / r.w];
            memcpy(d + static_cast<size_t>(x) * 2, &p, 2);
        }
    }
}

void scale_blit(uint8_t *dst, int dst_pitch, const ScaleRect &r, const uint16_t *src, int src_w, int src_h)
{
    const int k = r.scale;
    if (k < 1 || r.w != src_w * k || r.h != src_h * k) {
        scale_blit_reference(dst, dst_pitch, r, src, src_w, src_h);
        return;
    }
    const size_t row_bytes = static_cast<size_t>(r.w) * 2;
    for (int y = 0; y < src_h; y++) {
        uint8_t *first = pixel_at(dst, dst_pitch, r.x, r.y + y * k);
        scale_row(first, src + static_cast<size_t>(y) * src_w, src_w, k);
        for (int j = 1; j < k; j++) {
            memcpy(first + static_cast<ptrdiff_t>(j) * dst_pitch, first, row_bytes);
        }
    }
}

void scale_fill_black(uint8_t *dst, int dst_pitch, int x, int y, int w, int h)
{
    if (w <= 0 || h <= 0) {
        return;
    }
    for (int j = 0; j < h; j++) {
        memset(pixel_at(dst, dst_pitch, x, y + j), 0, static_cast<size_t>(w) * 2);
    }
}
