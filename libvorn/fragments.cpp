// Fragment capture and replay: recording what polygons would write, and
// blending the record onto the colour buffer later at a whole-pixel offset.
//
// While capturing, the rasterizer hands every span to capture_span, which
// appends a span record (row, column, length) and leaves room for one
// 64-bit word per pixel that the rasterizer fills with the fragment's source
// half of the blend (alpha_word, blend565.h) or, for an unblended polygon,
// its final colour. Closing the capture sorts the spans by row, keeping the
// draw order within a row (a counting sort is stable), and stores the words
// in that order too; the draw order within a row is all that matters, since
// a pixel's fragments all lie in its row. Replaying walks the rows and blends
// each span with blend_word565, the same arithmetic as the span loops.
#include <cstdlib>
#include <cstring>

#include "blend565.h"
#include "context.h"
#include "fragments.h"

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

constexpr uint32_t MAX_SPAN = 0xFFFF;  // longer spans are recorded in pieces

// Grows *buf (of *cap elements of size sz) to hold at least need elements.
bool grow(void **buf, size_t *cap, size_t need, size_t sz) {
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
    bool failed;

    // the finished list
    int rows;
    uint32_t *row_span;  // rows + 1 entries: the spans of row r are row_span[r] .. row_span[r + 1] - 1
    uint32_t *row_word;  // rows + 1 entries: the words of row r start at row_word[r]
    frag_span *spans;
    uint64_t *words;
    size_t span_count, word_count;
};

namespace {

void free_raw(fgl_fragments *l) {
    std::free(l->raw);
    std::free(l->raw_words);
    l->raw = nullptr;
    l->raw_words = nullptr;
    l->raw_count = l->raw_cap = l->raw_word_count = l->raw_word_cap = 0;
}

void free_finished(fgl_fragments *l) {
    std::free(l->row_span);
    std::free(l->row_word);
    std::free(l->spans);
    std::free(l->words);
    l->row_span = l->row_word = nullptr;
    l->spans = nullptr;
    l->words = nullptr;
    l->rows = 0;
    l->span_count = l->word_count = 0;
}

// Sorts the recorded spans by row into the finished list.
bool finish(fgl_fragments *l) {
    const int rows = l->cap_yres;
    const size_t ns = l->raw_count, nw = l->raw_word_count;
    if (ns > UINT32_MAX || nw > UINT32_MAX) return false;
    l->row_span = static_cast<uint32_t *>(std::calloc(static_cast<size_t>(rows) + 1, sizeof(uint32_t)));
    l->row_word = static_cast<uint32_t *>(std::calloc(static_cast<size_t>(rows) + 1, sizeof(uint32_t)));
    l->spans = static_cast<frag_span *>(std::malloc((ns ? ns : 1) * sizeof(frag_span)));
    l->words = static_cast<uint64_t *>(std::malloc((nw ? nw : 1) * sizeof(uint64_t)));
    if (!l->row_span || !l->row_word || !l->spans || !l->words) return false;
    l->rows = rows;
    // Counts per row, then the first span and word of each row.
    for (size_t i = 0; i < ns; i++) {
        l->row_span[l->raw[i].row + 1]++;
        l->row_word[l->raw[i].row + 1] += l->raw[i].n;
    }
    for (int r = 0; r < rows; r++) {
        l->row_span[r + 1] += l->row_span[r];
        l->row_word[r + 1] += l->row_word[r];
    }
    // Then every span into its row, in the order recorded.
    uint32_t *next_span = static_cast<uint32_t *>(std::malloc(static_cast<size_t>(rows) * sizeof(uint32_t)));
    uint32_t *next_word = static_cast<uint32_t *>(std::malloc(static_cast<size_t>(rows) * sizeof(uint32_t)));
    if (!next_span || !next_word) {
        std::free(next_span);
        std::free(next_word);
        return false;
    }
    std::memcpy(next_span, l->row_span, static_cast<size_t>(rows) * sizeof(uint32_t));
    std::memcpy(next_word, l->row_word, static_cast<size_t>(rows) * sizeof(uint32_t));
    size_t w = 0;
    for (size_t i = 0; i < ns; i++) {
        const raw_span &s = l->raw[i];
        frag_span &d = l->spans[next_span[s.row]++];
        d.x = s.x;
        d.n = static_cast<uint16_t>(s.n);
        d.replace = static_cast<uint16_t>(s.replace);
        std::memcpy(l->words + next_word[s.row], l->raw_words + w, s.n * sizeof(uint64_t));
        next_word[s.row] += s.n;
        w += s.n;
    }
    std::free(next_span);
    std::free(next_word);
    l->span_count = ns;
    l->word_count = nw;
    return true;
}

// The colour buffer and its size, or null when there is none to draw into.
uint16_t *colour_buffer(int *xres, int *yres) {
    const raster_tables &t = state.ras;
    if (!t.fb || !t.fb->color_buffer || t.xres <= 0 || t.yres <= 0 || t.fb->x != t.xres ||
        t.fb->y != t.yres)
        return nullptr;
    *xres = t.xres;
    *yres = t.yres;
    return t.fb->color_buffer;
}

}  // namespace

// ---------------------------------------------------------------------------
// The rasterizer's side
// ---------------------------------------------------------------------------

void capture_fail() {
    if (state.capture) state.capture->failed = true;
}

vertex *capture_polygon(vertex *points, int count, vertex *moved) {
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

uint64_t *capture_span(const uint16_t *col, int n, bool replace) {
    fgl_fragments *l = state.capture;
    if (!l || l->failed || n <= 0) return nullptr;
    const size_t off = static_cast<size_t>(col - state.ras.fb->color_buffer);
    const int xres = state.ras.xres;
    const int32_t row = static_cast<int32_t>(off / static_cast<size_t>(xres));
    const int32_t x = static_cast<int32_t>(off - static_cast<size_t>(row) * static_cast<size_t>(xres));
    const size_t pieces = (static_cast<size_t>(n) + MAX_SPAN - 1) / MAX_SPAN;
    if (!grow(reinterpret_cast<void **>(&l->raw), &l->raw_cap, l->raw_count + pieces, sizeof(raw_span)) ||
        !grow(reinterpret_cast<void **>(&l->raw_words), &l->raw_word_cap, l->raw_word_count + static_cast<size_t>(n),
              sizeof(uint64_t))) {
        l->failed = true;
        return nullptr;
    }
    for (size_t p = 0; p < pieces; p++) {
        const uint32_t start = static_cast<uint32_t>(p * MAX_SPAN);
        const uint32_t len = static_cast<uint32_t>(n) - start < MAX_SPAN ? static_cast<uint32_t>(n) - start : MAX_SPAN;
        raw_span &s = l->raw[l->raw_count++];
        s.row = row;
        s.x = static_cast<int32_t>(static_cast<uint32_t>(x + state.capture_x0) + start);
        s.n = len;
        s.replace = replace ? 1u : 0u;
    }
    uint64_t *w = l->raw_words + l->raw_word_count;
    l->raw_word_count += static_cast<size_t>(n);
    return w;
}

// ---------------------------------------------------------------------------
// Public calls
// ---------------------------------------------------------------------------

fgl_fragments *fglCreateFragments() {
    return static_cast<fgl_fragments *>(std::calloc(1, sizeof(fgl_fragments)));
}

void fglDestroyFragments(fgl_fragments *list) {
    if (!list) return;
    if (state.capture == list) state.capture = nullptr;
    free_raw(list);
    free_finished(list);
    std::free(list);
}

void fglBeginCapture(fgl_fragments *list, GLint x0) {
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
    state.capture = list;
    state.capture_x0 = x0;
}

GLboolean fglEndCapture() {
    fgl_fragments *l = state.capture;
    if (!l || gl_reject_in_begin_end()) return GL_FALSE;
    state.capture = nullptr;
    state.capture_x0 = 0;
    bool ok = !l->failed && finish(l);
    if (!ok) free_finished(l);
    free_raw(l);
    return ok ? GL_TRUE : GL_FALSE;
}

void fglReplayFragments(const fgl_fragments *list, GLint dx, GLint dy) {
    int xres = 0, yres = 0;
    uint16_t *const colour = colour_buffer(&xres, &yres);
    if (!list || !colour || !list->spans) return;
    const int64_t r0 = dy < 0 ? -static_cast<int64_t>(dy) : 0;
    const int64_t r1 = static_cast<int64_t>(yres) - dy < list->rows ? static_cast<int64_t>(yres) - dy : list->rows;
    for (int64_t r = r0; r < r1; r++) {
        uint16_t *const line = colour + static_cast<size_t>(r + dy) * static_cast<size_t>(xres);
        const uint64_t *w = list->words + list->row_word[r];
        const frag_span *s = list->spans + list->row_span[r];
        const frag_span *const end = list->spans + list->row_span[r + 1];
        for (; s < end; w += s->n, s++) {
            const int64_t x = static_cast<int64_t>(s->x) + dx;
            const int64_t lo = x < 0 ? 0 : x;
            const int64_t hi = x + s->n < xres ? x + s->n : xres;
            if (lo >= hi) continue;
            uint16_t *px = line + lo;
            const uint64_t *sw = w + (lo - x);
            const int k = static_cast<int>(hi - lo);
            if (s->replace) {
                for (int i = 0; i < k; i++) px[i] = static_cast<uint16_t>(sw[i]);
            } else {
                for (int i = 0; i < k; i++) px[i] = blend_word565(px[i], sw[i]);
            }
        }
    }
}

size_t fglFragmentCount(const fgl_fragments *list) { return list ? list->word_count : 0; }

size_t fglFragmentBytes(const fgl_fragments *list) {
    if (!list) return 0;
    size_t b = sizeof(fgl_fragments) + list->span_count * sizeof(frag_span) +
               list->word_count * sizeof(uint64_t);
    if (list->row_span) b += 2 * (static_cast<size_t>(list->rows) + 1) * sizeof(uint32_t);
    return b + list->raw_cap * sizeof(raw_span) + list->raw_word_cap * sizeof(uint64_t);
}
