// Fragment capture and replay: recording what polygons would write, and
// blending the record onto the colour buffer later at a whole-pixel offset.
//
// While capturing, the rasterizer hands every span to capture_span, which
// appends a span record (row, column, length) and leaves room for one
// 64-bit word per pixel that the rasterizer fills with the fragment's source
// half of the blend (alpha_word, blend565.h) or, for an unblended polygon,
// its final colour. Spans are cut at the borders of bands of BAND columns.
// Closing the capture sorts the spans by band and row, keeping the draw order
// within each (a counting sort is stable), and stores the words in that
// order too: the draw order among the fragments of one pixel is all that
// matters, and they all lie in one band and row. Replaying skips the bands
// off the frame buffer, clips only the spans of bands across its edges, and
// blends each fragment with blend_word565, the same arithmetic as the span
// loops.
//
// On machines with 128-bit integer vectors (x86-64) the finished list keeps
// the words' four fields in four planes of 16-bit values instead (source
// red, green and blue halves of the blend, 255 - alpha), so that eight
// fragments of a span load as four vectors and blend together, one channel
// a 16-bit lane; the one-at-a-time loop (vorn::wide_replay = false) reads
// the same planes.
#include <cstdlib>
#include <cstring>

#include "blend565.h"
#include "context.h"
#include "fragments.h"

#if defined(__SSE2__) && defined(__GNUC__)
#define VORN_WIDE_REPLAY 1
#else
#define VORN_WIDE_REPLAY 0
#endif

#ifdef VORN_TEST_PATHS
namespace vorn {
bool wide_replay = true;
}
#endif

namespace {

// A span while capturing.
struct raw_span {
    int32_t row;
    int32_t x;
    uint32_t n;
    uint32_t replace;
};

// A span of the finished list; its words follow those of the spans before it.
struct frag_span {
    int32_t x;
    uint16_t n;
    uint16_t replace;
};

constexpr int BAND_SHIFT = 7;
// Columns of a band; spans are cut at band borders. Each cut costs the
// replay a span (about 20 instructions); 128 columns cut a stroke's rows
// seldom and still let the replay skip most of a tile off the frame.
constexpr int BAND = 1 << BAND_SHIFT;

// Band of column x (x >> BAND_SHIFT, rounding toward minus infinity).
inline int32_t band_of(int32_t x) { return static_cast<int32_t>(static_cast<int64_t>(x) >> BAND_SHIFT); }

// Grows *buf (of *cap elements of size sz) to hold at least need elements.
bool grow(void **buf, size_t *cap, size_t need, size_t sz)
{
    if (need <= *cap) return true;
    size_t c = *cap ? *cap : 256;
    while (c < need) {
        if (c > SIZE_MAX / 2 / sz) return false;
        c *= 2;
    }
    void *p = std::realloc(*buf, c * sz);
    if (!p) return false;
    *buf = p;
    *cap = c;
    return true;
}

}  // namespace

struct fgl_fragments {
    // while capturing
    raw_span *raw;
    size_t raw_count, raw_cap;
    uint64_t *raw_words;
    size_t raw_word_count, raw_word_cap;
    int cap_xres, cap_yres;  // the frame buffer being captured
    GLint x0;                // the capture's first window column
    bool open;               // begun and not ended (it may be put aside)
    bool failed;

    int32_t band_lo, band_hi;  // bands seen while capturing

    // the finished list: the spans of band band_lo + b and row r are
    // cell_span[c] .. cell_span[c + 1] - 1 with c = b * rows + r, their
    // words start at cell_word[c]
    int rows;
    int32_t first_band, bands;
    uint32_t *cell_span;  // bands * rows + 1 entries
    uint32_t *cell_word;
    frag_span *spans;
#if VORN_WIDE_REPLAY
    // plane p (PLANE_R ...) of fragment i is planes[p * plane_size + i]
    uint16_t *planes;
    size_t plane_size;
#else
    uint64_t *words;
#endif
    size_t span_count, word_count;
};

namespace {

void free_raw(fgl_fragments *l)
{
    std::free(l->raw);
    std::free(l->raw_words);
    l->raw = nullptr;
    l->raw_words = nullptr;
    l->raw_count = l->raw_cap = l->raw_word_count = l->raw_word_cap = 0;
}

#if VORN_WIDE_REPLAY
// The planes: the source halves of the blend (alpha_word's red, green and
// blue lanes) and 255 - alpha; an unblended fragment's colour is in PLANE_B.
enum { PLANE_R, PLANE_G, PLANE_B, PLANE_IA, PLANES };
// Zeros after each plane, so that the last span's eight-fragment loads stay
// inside it.
constexpr size_t PLANE_PAD = 8;

// Fragments n of the planes (zeroed) or false.
bool alloc_words(fgl_fragments *l, size_t n)
{
    l->plane_size = n + PLANE_PAD;
    l->planes = static_cast<uint16_t *>(std::calloc(PLANES * l->plane_size, sizeof(uint16_t)));
    return l->planes != nullptr;
}

// Fragments at .. at + n - 1 from the recorded words w.
void put_words(fgl_fragments *l, size_t at, const uint64_t *w, size_t n)
{
    uint16_t *const p = l->planes + at;
    const size_t ps = l->plane_size;
    for (size_t i = 0; i < n; i++) {
        p[PLANE_R * ps + i] = static_cast<uint16_t>(w[i] >> 27);
        p[PLANE_G * ps + i] = static_cast<uint16_t>(w[i] >> 43);
        p[PLANE_B * ps + i] = static_cast<uint16_t>(w[i]);
        p[PLANE_IA * ps + i] = static_cast<uint16_t>((w[i] >> 16) & 0xFFu);
    }
}

void free_words(fgl_fragments *l)
{
    std::free(l->planes);
    l->planes = nullptr;
    l->plane_size = 0;
}

size_t words_bytes(const fgl_fragments *l) { return l->planes ? PLANES * l->plane_size * sizeof(uint16_t) : 0; }
#else
bool alloc_words(fgl_fragments *l, size_t n)
{
    l->words = static_cast<uint64_t *>(std::malloc((n ? n : 1) * sizeof(uint64_t)));
    return l->words != nullptr;
}

void put_words(fgl_fragments *l, size_t at, const uint64_t *w, size_t n)
{
    std::memcpy(l->words + at, w, n * sizeof(uint64_t));
}

void free_words(fgl_fragments *l)
{
    std::free(l->words);
    l->words = nullptr;
}

size_t words_bytes(const fgl_fragments *l) { return l->word_count * sizeof(uint64_t); }
#endif

void free_finished(fgl_fragments *l)
{
    std::free(l->cell_span);
    std::free(l->cell_word);
    std::free(l->spans);
    free_words(l);
    l->cell_span = l->cell_word = nullptr;
    l->spans = nullptr;
    l->rows = 0;
    l->first_band = l->bands = 0;
    l->span_count = l->word_count = 0;
}

// Sorts the recorded spans by band and row into the finished list.
bool finish(fgl_fragments *l)
{
    const int rows = l->cap_yres;
    const size_t ns = l->raw_count, nw = l->raw_word_count;
    if (ns > UINT32_MAX || nw > UINT32_MAX) return false;
    const int64_t bands = ns ? static_cast<int64_t>(l->band_hi) - l->band_lo + 1 : 0;
    if (bands > (INT32_MAX - 1) / (rows > 0 ? rows : 1)) return false;
    const size_t cells = static_cast<size_t>(bands) * static_cast<size_t>(rows);
    l->cell_span = static_cast<uint32_t *>(std::calloc(cells + 1, sizeof(uint32_t)));
    l->cell_word = static_cast<uint32_t *>(std::calloc(cells + 1, sizeof(uint32_t)));
    l->spans = static_cast<frag_span *>(std::malloc((ns ? ns : 1) * sizeof(frag_span)));
    const bool words_ok = alloc_words(l, nw);
    uint32_t *next_span = static_cast<uint32_t *>(std::malloc((cells ? cells : 1) * sizeof(uint32_t)));
    uint32_t *next_word = static_cast<uint32_t *>(std::malloc((cells ? cells : 1) * sizeof(uint32_t)));
    bool ok = l->cell_span && l->cell_word && l->spans && words_ok && next_span && next_word;
    if (ok) {
        l->rows = rows;
        l->first_band = l->band_lo;
        l->bands = static_cast<int32_t>(bands);
        auto cell = [l, rows](const raw_span &s) {
            return static_cast<size_t>(band_of(s.x) - l->first_band) * static_cast<size_t>(rows) +
                   static_cast<size_t>(s.row);
        };
        // Counts per cell, then the first span and word of each cell.
        for (size_t i = 0; i < ns; i++) {
            const size_t c = cell(l->raw[i]);
            l->cell_span[c + 1]++;
            l->cell_word[c + 1] += l->raw[i].n;
        }
        for (size_t c = 0; c < cells; c++) {
            l->cell_span[c + 1] += l->cell_span[c];
            l->cell_word[c + 1] += l->cell_word[c];
        }
        // Then every span into its cell, in the order recorded.
        std::memcpy(next_span, l->cell_span, cells * sizeof(uint32_t));
        std::memcpy(next_word, l->cell_word, cells * sizeof(uint32_t));
        size_t w = 0;
        for (size_t i = 0; i < ns; i++) {
            const raw_span &s = l->raw[i];
            const size_t c = cell(s);
            frag_span &d = l->spans[next_span[c]++];
            d.x = s.x;
            d.n = static_cast<uint16_t>(s.n);
            d.replace = static_cast<uint16_t>(s.replace);
            put_words(l, next_word[c], l->raw_words + w, s.n);
            next_word[c] += s.n;
            w += s.n;
        }
        // Spans of a cell that follow each other without a gap cover
        // different pixels, so each pair becomes one span (the neighbouring
        // quads of a stroke). The cells close up.
        size_t kept = 0;
        uint32_t from = 0;
        for (size_t c = 0; c < cells; c++) {
            const uint32_t to = l->cell_span[c + 1];
            const size_t first = kept;
            for (uint32_t i = from; i < to; i++) {
                const frag_span s = l->spans[i];
                frag_span *prev = kept > first ? &l->spans[kept - 1] : nullptr;
                if (prev && prev->replace == s.replace && static_cast<int64_t>(prev->x) + prev->n == s.x &&
                    prev->n + s.n <= 0xFFFF) {
                    prev->n = static_cast<uint16_t>(prev->n + s.n);
                } else {
                    l->spans[kept++] = s;
                }
            }
            l->cell_span[c] = static_cast<uint32_t>(first);
            from = to;
        }
        l->cell_span[cells] = static_cast<uint32_t>(kept);
        l->span_count = kept;
        l->word_count = nw;
    }
    std::free(next_span);
    std::free(next_word);
    return ok;
}

// The columns x .. x + n - 1 of span s moved by dx: from *x; with CLIP,
// only *lo .. *hi - 1 of them lie in 0 .. xres - 1, and false when none do.
template <bool CLIP>
inline bool span_columns(const frag_span &s, int64_t dx, int xres, int64_t *x, int64_t *lo, int64_t *hi)
{
    *x = static_cast<int64_t>(s.x) + dx;
    *lo = *x;
    *hi = *x + s.n;
    if (CLIP) {
        *lo = *lo < 0 ? 0 : *lo;
        *hi = *hi < xres ? *hi : xres;
    }
    return !CLIP || *lo < *hi;  // spans are never empty
}

#if VORN_WIDE_REPLAY
using u16x8 = uint16_t __attribute__((vector_size(16)));

inline u16x8 load8(const uint16_t *p)
{
    u16x8 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void store8(uint16_t *p, u16x8 v) { std::memcpy(p, &v, sizeof v); }

// The planes from fragment j on.
struct planes_at {
    const uint16_t *r, *g, *b, *ia;
};

planes_at planes_of(const fgl_fragments *l, size_t j)
{
    const uint16_t *p = l->planes + j;
    const size_t ps = l->plane_size;
    return {p + PLANE_R * ps, p + PLANE_G * ps, p + PLANE_B * ps, p + PLANE_IA * ps};
}

// Fragment i blended onto pixel p, one at a time: blend_word565 of the word
// the planes were taken from.
inline uint16_t blend_one(uint32_t p, const planes_at &f, int i)
{
    const uint32_t ia = f.ia[i];
    const uint64_t w = uint64_t(f.b[i]) | (uint64_t(ia) << 16) | (uint64_t(f.r[i]) << 27) | (uint64_t(f.g[i]) << 43);
    return blend_word565(p, w, ia);
}

// Fragments i .. i + 7 blended onto the pixels p, a channel of a pixel in
// each 16-bit lane: blend565.h's sums s * a + d * (255 - a) are below 65536,
// so the lanes hold them whole, and the top 5 or 6 bits of each are the
// blended channel.
inline u16x8 blend8(u16x8 p, const planes_at &f, int i)
{
    const u16x8 ia = load8(f.ia + i);
    const u16x8 dr = (p >> 11) << 3;
    const u16x8 dg = ((p >> 5) << 10) >> 8;
    const u16x8 db = (p << 11) >> 8;
    const u16x8 r = (load8(f.r + i) + dr * ia) >> 8;
    const u16x8 g = (load8(f.g + i) + dg * ia) >> 8;
    const u16x8 b = (load8(f.b + i) + db * ia) >> 8;
    return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
}

// Eight lanes of ones then eight of zeros: from entry 8 - n, the lanes of
// the first n pixels.
const uint16_t first_lanes[16] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
                                  0,      0,      0,      0,      0,      0,      0,      0};

// Blends the spans s .. end - 1 (fragments from j) onto the row `line`,
// moved by dx columns; with clip, only their part in columns 0 .. xres - 1.
// WIDE: eight fragments at a time; the last fewer than eight of a span
// together too (the pixels after the span read and written back unchanged)
// where the row has eight pixels from there, else one at a time.
template <bool CLIP, bool WIDE>
void replay_cell(uint16_t *line, const frag_span *s, const frag_span *end, const fgl_fragments *l, size_t j, int64_t dx,
                 int xres)
{
    for (; s < end; j += s->n, s++) {
        int64_t x, lo, hi;
        if (!span_columns<CLIP>(*s, dx, xres, &x, &lo, &hi)) continue;
        uint16_t *px = line + lo;
        const planes_at f = planes_of(l, j + static_cast<size_t>(lo - x));
        const int k = static_cast<int>(hi - lo);
        if (s->replace) {
            std::memcpy(px, f.b, static_cast<size_t>(k) * sizeof(uint16_t));
            continue;
        }
        int i = 0;
        if (WIDE) {
            for (; i + 8 <= k; i += 8) {
                store8(px + i, blend8(load8(px + i), f, i));
            }
            if (i < k && lo + i + 8 <= xres) {
                const u16x8 old = load8(px + i);
                const u16x8 in = load8(first_lanes + 8 - (k - i));
                store8(px + i, (blend8(old, f, i) & in) | (old & ~in));
                continue;
            }
        }
        for (; i < k; i++) {
            px[i] = blend_one(px[i], f, i);
        }
    }
}
#else
// Blends the spans s .. end - 1 (words from w) onto the row `line`, moved by
// dx columns; with clip, only their part in columns 0 .. xres - 1.
template <bool CLIP>
void replay_cell(uint16_t *line, const frag_span *s, const frag_span *end, const uint64_t *w, int64_t dx, int xres)
{
    // The constants stay in registers (see blend565.h).
    blend_consts kc;
#if defined(__GNUC__) && !defined(__wasm__)
    __asm__("" : "+r"(kc.spread), "+r"(kc.spread_mask), "+r"(kc.gather_mask), "+r"(kc.gather));
#endif
    for (; s < end; w += s->n, s++) {
        int64_t x, lo, hi;
        if (!span_columns<CLIP>(*s, dx, xres, &x, &lo, &hi)) continue;
        uint16_t *px = line + lo;
        const uint64_t *sw = w + (lo - x);
        const int k = static_cast<int>(hi - lo);
        if (s->replace) {
            for (int i = 0; i < k; i++) px[i] = static_cast<uint16_t>(sw[i]);
            continue;
        }
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        // 255 - a is byte 2 of a word in memory.
        const uint8_t *ia = reinterpret_cast<const uint8_t *>(sw) + 2;
        // Eight fragments a pass spread the loop's count, compare and jump
        // (callgrind, a scrolling game frame of 80,000 fragments: 137,000
        // instructions fewer; 8 did best among 1, 4, 8 and 16).
#if defined(__GNUC__)
#pragma GCC unroll 8
#endif
        for (int i = 0; i < k; i++) px[i] = blend_word565(px[i], sw[i], ia[8 * i], kc);
#else
        for (int i = 0; i < k; i++) px[i] = blend_word565(px[i], sw[i], (sw[i] >> 16) & 0xFFu, kc);
#endif
    }
}
#endif

// The colour buffer and its size, or null when there is none to draw into.
uint16_t *colour_buffer(int *xres, int *yres)
{
    const raster_tables &t = state.ras;
    if (!t.fb || !t.fb->color_buffer || t.xres <= 0 || t.yres <= 0 || t.fb->x != t.xres || t.fb->y != t.yres)
        return nullptr;
    *xres = t.xres;
    *yres = t.yres;
    return t.fb->color_buffer;
}

}  // namespace

// ---------------------------------------------------------------------------
// The rasterizer's side
// ---------------------------------------------------------------------------

void capture_fail()
{
    if (state.capture) state.capture->failed = true;
}

vertex *capture_polygon(vertex *points, int count, vertex *moved)
{
    fgl_fragments *l = state.capture;
    if (l->failed) return nullptr;
    if (state.ras.xres != l->cap_xres || state.ras.yres != l->cap_yres) {
        l->failed = true;
        return nullptr;
    }
    if (state.capture_x0 == 0) return points;
    if (count > MAX_PRIM_VERTICES) {
        l->failed = true;
        return nullptr;
    }
    // Column x0 of the window is column 0 of the frame buffer.
    const uint32_t shift = static_cast<uint32_t>(state.capture_x0) << 16;
    for (int i = 0; i < count; i++) {
        moved[i] = points[i];
        moved[i].x = static_cast<fixed>(static_cast<uint32_t>(points[i].x) - shift);
    }
    return moved;
}

uint64_t *capture_span(const uint16_t *col, int n, bool replace)
{
    fgl_fragments *l = state.capture;
    if (!l || l->failed || n <= 0) return nullptr;
    const size_t off = static_cast<size_t>(col - state.ras.fb->color_buffer);
    const int xres = state.ras.xres;
    const int32_t row = static_cast<int32_t>(off / static_cast<size_t>(xres));
    const int64_t x0 =
        static_cast<int64_t>(off - static_cast<size_t>(row) * static_cast<size_t>(xres)) + state.capture_x0;
    const int64_t x1 = x0 + n;
    if (x0 < INT32_MIN || x1 > INT32_MAX) {
        l->failed = true;
        return nullptr;
    }
    const int32_t b0 = band_of(static_cast<int32_t>(x0)), b1 = band_of(static_cast<int32_t>(x1 - 1));
    const size_t pieces = static_cast<size_t>(b1 - b0) + 1;
    if (!grow(reinterpret_cast<void **>(&l->raw), &l->raw_cap, l->raw_count + pieces, sizeof(raw_span)) ||
        !grow(reinterpret_cast<void **>(&l->raw_words), &l->raw_word_cap, l->raw_word_count + static_cast<size_t>(n),
              sizeof(uint64_t))) {
        l->failed = true;
        return nullptr;
    }
    if (l->raw_count == 0) l->band_lo = l->band_hi = b0;
    l->band_lo = b0 < l->band_lo ? b0 : l->band_lo;
    l->band_hi = b1 > l->band_hi ? b1 : l->band_hi;
    for (int32_t b = b0; b <= b1; b++) {
        const int64_t from = b == b0 ? x0 : static_cast<int64_t>(b) * BAND;
        const int64_t to = b == b1 ? x1 : static_cast<int64_t>(b + 1) * BAND;
        raw_span &s = l->raw[l->raw_count++];
        s.row = row;
        s.x = static_cast<int32_t>(from);
        s.n = static_cast<uint32_t>(to - from);
        s.replace = replace ? 1u : 0u;
    }
    uint64_t *w = l->raw_words + l->raw_word_count;
    l->raw_word_count += static_cast<size_t>(n);
    return w;
}

// ---------------------------------------------------------------------------
// Public calls
// ---------------------------------------------------------------------------

fgl_fragments *fglCreateFragments() { return static_cast<fgl_fragments *>(std::calloc(1, sizeof(fgl_fragments))); }

void fglDestroyFragments(fgl_fragments *list)
{
    if (!list) return;
    if (state.capture == list) state.capture = nullptr;
    free_raw(list);
    free_finished(list);
    std::free(list);
}

void fglBeginCapture(fgl_fragments *list, GLint x0)
{
    if (gl_reject_in_begin_end()) return;
    if (state.capture) {
        state.capture->failed = true;
        fglEndCapture();
    }
    if (!list) return;
    free_raw(list);
    free_finished(list);
    int xres = 0, yres = 0;
    list->failed = colour_buffer(&xres, &yres) == nullptr;
    list->cap_xres = xres;
    list->cap_yres = yres;
    list->x0 = x0;
    list->open = true;
    state.capture = list;
    state.capture_x0 = x0;
}

void fglSuspendCapture()
{
    if (!state.capture || gl_reject_in_begin_end()) return;
    state.capture = nullptr;
    state.capture_x0 = 0;
}

void fglResumeCapture(fgl_fragments *list)
{
    if (gl_reject_in_begin_end() || !list || !list->open || state.capture == list) return;
    if (state.capture) {
        state.capture->failed = true;
        fglEndCapture();
    }
    state.capture = list;
    state.capture_x0 = list->x0;
}

GLboolean fglEndCapture()
{
    fgl_fragments *l = state.capture;
    if (!l || gl_reject_in_begin_end()) return GL_FALSE;
    state.capture = nullptr;
    state.capture_x0 = 0;
    l->open = false;
    bool ok = !l->failed && finish(l);
    if (!ok) free_finished(l);
    free_raw(l);
    return ok ? GL_TRUE : GL_FALSE;
}

void fglReplayFragments(const fgl_fragments *list, GLint dx, GLint dy)
{
    int xres = 0, yres = 0;
    uint16_t *const colour = colour_buffer(&xres, &yres);
    if (!list || !colour || !list->cell_span) return;
    const int64_t r0 = dy < 0 ? -static_cast<int64_t>(dy) : 0;
    const int64_t r1 = static_cast<int64_t>(yres) - dy < list->rows ? static_cast<int64_t>(yres) - dy : list->rows;
    const int rows = list->rows;
    for (int32_t b = 0; b < list->bands; b++) {
        // The band's columns on the frame buffer.
        const int64_t left = (static_cast<int64_t>(list->first_band) + b) * BAND + dx;
        if (left >= xres || left + BAND <= 0) continue;
        const bool clip = left < 0 || left + BAND > xres;
        for (int64_t r = r0; r < r1; r++) {
            const size_t c = static_cast<size_t>(b) * static_cast<size_t>(rows) + static_cast<size_t>(r);
            const frag_span *s = list->spans + list->cell_span[c];
            const frag_span *end = list->spans + list->cell_span[c + 1];
            if (s == end) continue;
            uint16_t *const line = colour + static_cast<size_t>(r + dy) * static_cast<size_t>(xres);
#if VORN_WIDE_REPLAY
            const size_t j = list->cell_word[c];
            if (vorn::wide_replay) {
                if (clip) {
                    replay_cell<true, true>(line, s, end, list, j, dx, xres);
                } else {
                    replay_cell<false, true>(line, s, end, list, j, dx, xres);
                }
            } else {
                replay_cell<true, false>(line, s, end, list, j, dx, xres);
            }
#else
            const uint64_t *w = list->words + list->cell_word[c];
            if (clip) {
                replay_cell<true>(line, s, end, w, dx, xres);
            } else {
                replay_cell<false>(line, s, end, w, dx, xres);
            }
#endif
        }
    }
}

size_t fglFragmentCount(const fgl_fragments *list)
{
    if (!list) return 0;
    return list->open ? list->raw_word_count : list->word_count;
}

size_t fglFragmentBytes(const fgl_fragments *list)
{
    if (!list) return 0;
    size_t b = sizeof(fgl_fragments) + list->span_count * sizeof(frag_span) + words_bytes(list);
    if (list->cell_span)
        b += 2 * (static_cast<size_t>(list->bands) * static_cast<size_t>(list->rows) + 1) * sizeof(uint32_t);
    return b + list->raw_cap * sizeof(raw_span) + list->raw_word_cap * sizeof(uint64_t);
}
