#include "static_layer.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <vorn/gl.h>

#include "crayle.h"
#include "fast_draw.h"
#include "level.h"
#include "polyline.h"
#include "backdrop.h"
#include "shell_state.h"

namespace {

// Where the pan reaches the layer's key: the x translation of the
// model-view matrix (row-major, element (0, 3)).
const int pan_entry = 3;

// The layer holds the backdrop and the level's parts (Level::draw_part)
// 0 .. layer_parts() - 1: the finished strokes, and the markers when no
// stroke is being drawn. While one is, it and the markers are drawn over
// the layer every frame (draw_overlay), in the order Level::draw draws
// them: the layer stays as it is while the stroke grows.
int layer_parts(const Level *level)
{
    const int f = level->get_finished_line_count(), n = level->get_line_count();
    return f >= n ? n + 1 : f;
}

void draw_layer_parts(const Level *level)
{
    for (int i = 0, n = layer_parts(level); i < n; i++) {
        level->draw_part(i);
    }
}

void draw_overlay(const Level *level)
{
    const int n = level->get_line_count();
    for (int i = layer_parts(level); i <= n; i++) {
        level->draw_part(i);
    }
}

// Key of the static layer: every value the backdrop and the level's drawing
// depend on, but the x translation of the model-view matrix (the pan), which
// is kept apart. The pan reaches the level's pixels only through that
// translation (in fixed point), and the backdrop is fixed to the screen
// (draw_backdrop does not use the pan): a pan that moves by less than the
// matrix resolves - a ragdoll at rest - keeps the layer.
std::vector<uint64_t> layer_key(const Level *level, GLfixed *pan_x)
{
    std::vector<uint64_t> k;
    k.push_back((uint64_t)(uintptr_t)level);
    k.push_back((uint64_t)(uintptr_t)fglGetFrameBuffer());
    GLint vp[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, vp);
    k.push_back((uint64_t)(uint32_t)vp[2] << 32 | (uint32_t)vp[3]);
    GLfixed m[16];
    glGetFixedv(GL_MODELVIEW_MATRIX, m);
    *pan_x = m[pan_entry];
    m[pan_entry] = 0;
    k.insert(k.end(), m, m + 16);
    glGetFixedv(GL_PROJECTION_MATRIX, m);
    k.insert(k.end(), m, m + 16);
    glGetFixedv(GL_TEXTURE_MATRIX, m);
    k.insert(k.end(), m, m + 16);
    uint64_t caps = 0;
    const GLenum cap_list[] = {GL_SMOOTH,     GL_LIGHTING,  GL_TEXTURE_2D, GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T,
                               GL_DEPTH_TEST, GL_CULL_FACE, GL_BLEND,      GL_PHONG};
    for (GLenum c : cap_list) {
        caps = caps << 1 | (glIsEnabled(c) ? 1u : 0u);
    }
    k.push_back(caps);
    k.push_back(crayle_texture());
    k.push_back(backdrop_generation());
    const int n = layer_parts(level);
    k.push_back((uint64_t)n);
    for (int i = 0; i < n && i < level->get_line_count(); i++) {
        k.push_back(level->get_line(i)->get_revision());
    }
    if (n > level->get_line_count()) {
        Vector2 marks[2] = {level->get_start(), level->get_end()};
        k.push_back((level->is_start_set() ? 1u : 0u) | (level->is_end_set() ? 2u : 0u));
        for (const Vector2 &v : marks) {
            uint64_t xy;
            memcpy(&xy, &v, 8);
            k.push_back(xy);
        }
    }
    return k;
}

// The last frame drawn exactly, kept while nothing changes.
std::vector<uint64_t> kept_key;
GLfixed kept_pan_x;
std::vector<uint16_t> kept_pixels;
// false while the kept frame is one of a stopped view with the level moved
// to the nearest pixel (see the scrolling layer below)
bool kept_exact = true;

// Keeps the frame buffer's n pixels as the frame of key and pan_x.
void keep_frame(const uint16_t *fb, size_t n, std::vector<uint64_t> *key, GLfixed pan_x, bool exact)
{
    kept_pixels.assign(fb, fb + n);
    kept_key.swap(*key);
    kept_pan_x = pan_x;
    kept_exact = exact;
}

// The previous frame's key and pan.
std::vector<uint64_t> last_key;
GLfixed last_pan_x;

// ---- the scrolling layer ----
//
// While only the pan changes from frame to frame, the level is not drawn:
// its fragments (fglBeginCapture) are recorded once, in tiles one frame
// buffer wide drawn at the layer's pan, and every frame replays them over
// the backdrop, moved by the whole number of pixels nearest to how far the
// view has moved since. The level's strokes are then up to half a pixel
// (plus the renderer's 5/8-pixel grid of vertex positions) off where
// drawing them would put them.
//
// When the view stops, the frame is exact again without drawing the level:
// the tile that covers the frame at the pan it stopped at is recorded (the
// moved tiles are shown meanwhile) and replayed where it was recorded,
// which gives the pixels of drawing the level; that frame is kept, and the
// tile dropped (the layer's tiles stay as they are, for scrolling on).
//
// Recording a tile costs about what drawing the whole level costs, so
// tiles are recorded in pieces of about ahead_fragments fragments, one
// piece a frame: the tile of a stopped view (from the second frame it
// rests on), then, while the view rests, the tiles it shows and the ones
// beside them, and while it scrolls, the next one in the direction it
// moves (record_ahead). A tile needed before it is complete has the rest
// recorded at once.

struct Tile {
    long index;   // columns index * width .. index * width + width - 1 of the layer
    GLfixed pan;  // the pan (model-view x translation) it is drawn at
    fgl_fragments *list;
    int next_part = 0;  // the level's parts (Level::draw_part) recorded so far
    int next_quad = 0;  // and the quads of part next_part
    bool done = false;  // every part recorded and the list finished
};

struct ScrollLayer {
    std::vector<uint64_t> key;  // the layer key the tiles were recorded under
    GLfixed model_view[16];     // the model-view matrix they are drawn with, but for the pan
    GLfixed pan = 0;            // the pan of the tiles replayed
    std::vector<Tile> tiles;
    bool failed = false;  // the level cannot be recorded: draw it
    long last_dx = 0;     // the shift of the last frame replayed
    int heading = 1;      // the way the view last moved: 1 right, -1 left

    ScrollLayer() = default;
    ScrollLayer(const ScrollLayer &) = delete;
    ScrollLayer &operator=(const ScrollLayer &) = delete;
    // The recorded lists still held when the program ends are freed too.
    ~ScrollLayer()
    {
        for (Tile &t : tiles) {
            fglDestroyFragments(t.list);
        }
    }
};

ScrollLayer scroll;
StaticLayerCounts counts = {0, 0};

// Fragments recorded ahead in one frame, about (the piece of a stroke that
// passes it is finished), and the quads of a stroke's pieces.
const size_t ahead_fragments = 1000;
const int piece_quads = 16;

void drop_tiles()
{
    for (Tile &t : scroll.tiles) {
        fglDestroyFragments(t.list);
    }
    scroll.tiles.clear();
}

// Drops the tiles of the layer's pan outside tiles lo .. hi, and those at
// other pans but keep.
void prune_tiles(long lo, long hi, GLfixed keep)
{
    for (size_t i = 0; i < scroll.tiles.size();) {
        const Tile &t = scroll.tiles[i];
        const bool used = t.pan == scroll.pan ? t.index >= lo && t.index <= hi : t.pan == keep;
        if (!used) {
            fglDestroyFragments(t.list);
            scroll.tiles.erase(scroll.tiles.begin() + (long)i);
        } else {
            i++;
        }
    }
}

// Keys the layer: tiles recorded under another key are dropped, and new
// ones are drawn with the current model-view matrix.
void key_layer(const std::vector<uint64_t> &key, GLfixed pan_x)
{
    if (scroll.key != key) {
        drop_tiles();
        scroll.key = key;
        glGetFixedv(GL_MODELVIEW_MATRIX, scroll.model_view);
        scroll.pan = pan_x;
        scroll.last_dx = 0;
        scroll.failed = false;
    }
}

// The level cannot be recorded (out of memory, or drawing a capture cannot
// stand for): it is drawn until the layer's key changes.
void give_up_layer()
{
    scroll.failed = true;
    drop_tiles();
}

long floor_div(long a, long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Tile `index` at pan, added (empty) when there is none; null when out of
// memory.
Tile *tile_at(long index, GLfixed pan)
{
    for (Tile &t : scroll.tiles) {
        if (t.index == index && t.pan == pan) {
            return &t;
        }
    }
    fgl_fragments *list = fglCreateFragments();
    if (!list) {
        return nullptr;
    }
    scroll.tiles.push_back(Tile{index, pan, list});
    return &scroll.tiles.back();
}

// Records the next parts of tile t (of width w), drawn with the layer's
// model-view matrix at the tile's pan into columns index * w ...: all that
// are left with budget 0, else parts until about `budget` fragments have
// been recorded. False when the recording failed (the layer is then given
// up: the level is drawn).
bool record_parts(const Level *level, Tile *t, int w, size_t budget)
{
    const int parts = layer_parts(level);
    GLfixed m[16];
    memcpy(m, scroll.model_view, sizeof m);
    m[pan_entry] = t->pan;
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadMatrixx(m);
    cull_shift_x = 2.0 * (double)t->index;
    if (t->next_part == 0 && t->next_quad == 0) {
        fglBeginCapture(t->list, (GLint)(t->index * w));
    } else {
        fglResumeCapture(t->list);
    }
    const size_t from = fglFragmentCount(t->list);
    (budget == 0 ? counts.tiles_at_once : counts.pieces_ahead)++;
    while (t->next_part < parts && (budget == 0 || fglFragmentCount(t->list) - from < budget)) {
        const int quads = budget == 0 ? INT_MAX : piece_quads;
        level->draw_part(t->next_part, t->next_quad, quads);
        if (quads == INT_MAX || t->next_quad + quads >= level->part_quads(t->next_part)) {
            t->next_part++;
            t->next_quad = 0;
        } else {
            t->next_quad += quads;
        }
    }
    bool ok = true;
    if (t->next_part == parts) {
        ok = fglEndCapture() == GL_TRUE;
        t->done = ok;
    } else {
        fglSuspendCapture();
    }
    cull_shift_x = 0;
    glPopMatrix();
    if (!ok) {
        give_up_layer();
    }
    return ok;
}

// The window columns the level at pan_x lies moved by from the layer's
// tiles, rounded to the nearest whole pixel; false when the view has changed
// in a way a sideways shift does not describe.
bool layer_shift(GLfixed pan_x, int w, long *dx)
{
    GLfixed pr[16];
    glGetFixedv(GL_PROJECTION_MATRIX, pr);
    // The renderer's clip-space x gains fixed_mul(pr[0], pan_x) from the
    // translation; a projection that mixes x into y, depth or w is not
    // a sideways shift.
    if (pr[4] != 0 || pr[8] != 0 || pr[12] != 0) {
        return false;
    }
    const double clip_dx = ((double)fixed_mul(pr[0], pan_x) - (double)fixed_mul(pr[0], scroll.pan)) / 65536.0;
    const double px = clip_dx * (double)w / 2.0;
    if (!(std::fabs(px) < 1e6)) {
        return false;
    }
    *dx = std::lround(px);
    return true;
}

// The backdrop over what the frame buffer holds (recording tiles writes
// nothing to it, fragments are captured instead): cleared first only where
// the backdrop leaves pixels of the last frame.
void backdrop_over_last_frame(int w, int vp_h)
{
    if (!backdrop_covers(w, vp_h)) {
        glClear(GL_COLOR_BUFFER_BIT);
    }
    draw_backdrop();
}

// The layer's tiles the frame shows at shift dx (width w).
void shown_tiles(long dx, int w, long *lo, long *hi)
{
    // The frame buffer shows the layer's columns -dx .. -dx + w - 1.
    *lo = floor_div(-dx, w);
    *hi = floor_div(-dx + w - 1, w);
}

// The frame's backdrop and level from the layer's tiles at pan pan_x,
// moved to the nearest whole pixel; false when that cannot be done (then
// nothing has been drawn). The tiles at pan `keep` stay.
bool replay_moved(const Level *level, GLfixed pan_x, int w, int vp_h, GLfixed keep)
{
    long dx, lo, hi;
    if (scroll.failed || !layer_shift(pan_x, w, &dx)) {
        return false;
    }
    shown_tiles(dx, w, &lo, &hi);
    prune_tiles(lo - 1, hi + 1, keep);
    std::vector<const fgl_fragments *> show;
    for (long t = lo; t <= hi; t++) {
        Tile *tile = tile_at(t, scroll.pan);
        if (!tile || (!tile->done && !record_parts(level, tile, w, 0))) {
            give_up_layer();
            return false;
        }
        show.push_back(tile->list);
    }
    backdrop_over_last_frame(w, vp_h);
    for (const fgl_fragments *list : show) {
        fglReplayFragments(list, (GLint)dx, 0);
    }
    if (dx != scroll.last_dx) {
        scroll.heading = dx < scroll.last_dx ? 1 : -1;  // the layer moves left when the view moves right
        scroll.last_dx = dx;
    }
    return true;
}

// The exact frame of a view stopped at pan_x (see above): records a piece
// of the tile at pan_x that covers the frame. 1 when the tile is complete,
// 0 while it is not, -1 when the recording failed (the level has to be
// drawn).
int record_stopped(const Level *level, GLfixed pan_x, int w)
{
    if (scroll.failed) {
        return -1;
    }
    Tile *exact = tile_at(0, pan_x);
    if (!exact || (!exact->done && !record_parts(level, exact, w, ahead_fragments))) {
        give_up_layer();
        return -1;
    }
    return exact->done ? 1 : 0;
}

// Draws the frame from the complete tile at pan_x that covers it, replayed
// where it was recorded: the pixels of drawing the level. A tile at another
// pan than the layer's has served then and is dropped.
void draw_stopped(GLfixed pan_x, int w, int vp_h)
{
    backdrop_over_last_frame(w, vp_h);
    fglReplayFragments(tile_at(0, pan_x)->list, 0, 0);
    prune_tiles(LONG_MIN, LONG_MAX, scroll.pan);
}

// Records a piece of a tile the view shows or will show next (see above):
// the first one not complete of the tiles shown, the one beside them ahead
// and the one behind.
void record_ahead(const Level *level, GLfixed pan_x, int w)
{
    long dx, lo, hi;
    if (scroll.failed || !layer_shift(pan_x, w, &dx)) {
        return;
    }
    shown_tiles(dx, w, &lo, &hi);
    const long ahead = scroll.heading > 0 ? hi + 1 : lo - 1, behind = scroll.heading > 0 ? lo - 1 : hi + 1;
    const long order[] = {lo, hi, ahead, behind};
    for (long index : order) {
        Tile *tile = tile_at(index, scroll.pan);
        if (tile && tile->done) {
            continue;
        }
        if (!tile || !record_parts(level, tile, w, ahead_fragments)) {
            give_up_layer();
        }
        return;  // one piece a frame
    }
}

// The backdrop and the layer's parts of the level (see layer_parts).
void draw_layer(const Level *level)
{
    uint16_t *fb = fglGetFrameBuffer();
    GLint vp[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, vp);
    const size_t n = fb && vp[2] > 0 && vp[3] > 0 ? (size_t)vp[2] * (size_t)vp[3] : 0;
    GLfixed pan_x;
    std::vector<uint64_t> key = layer_key(level, &pan_x);
    // The layer is recorded only under a key that holds from one frame to
    // the next (not while a stroke is being drawn).
    const bool steady = n && key == last_key;
    const bool scrolled = steady && pan_x != last_pan_x;
    if (!scroll.tiles.empty() && key != scroll.key) {
        drop_tiles();  // the level or the view changed: the tiles are of no more use
    }
    last_key = key;
    last_pan_x = pan_x;
    const bool kept = n && key == kept_key && pan_x == kept_pan_x && kept_pixels.size() == n;
    // A stopped view: a piece on towards the exact frame.
    const int stopped = kept && !kept_exact && steady ? record_stopped(level, pan_x, vp[2]) : 0;
    if (stopped == 1) {
        draw_stopped(pan_x, vp[2], vp[3]);
        keep_frame(fb, n, &key, pan_x, true);
        return;
    }
    if (kept && stopped == 0) {
        memcpy(fb, kept_pixels.data(), n * sizeof(uint16_t));
        if (steady && kept_exact) {
            key_layer(key, pan_x);
            record_ahead(level, pan_x, vp[2]);
        }
        return;
    }
    // The kept copy above sets every pixel; a drawn layer may not (the
    // backdrop can be smaller than the frame). The replays clear for
    // themselves. A failed recording of the stopped view's frame ends in
    // drawing the level below.
    if (scrolled) {
        key_layer(key, pan_x);
        if (replay_moved(level, pan_x, vp[2], vp[3], scroll.pan)) {
            record_ahead(level, pan_x, vp[2]);
            return;
        }
    } else if (steady && scroll.key == key && replay_moved(level, pan_x, vp[2], vp[3], scroll.pan)) {
        // The view has stopped after scrolling: the level moved to the
        // nearest pixel, kept while the view rests and the exact frame is
        // recorded, from the next frame on (a view that stops for a frame
        // now and then records nothing). At the layer's own pan the replay
        // is exact.
        keep_frame(fb, n, &key, pan_x, pan_x == scroll.pan);
        return;
    }
    glClear(GL_COLOR_BUFFER_BIT);
    draw_backdrop();
    draw_layer_parts(level);
    if (n) {
        keep_frame(fb, n, &key, pan_x, true);
    }
}

}  // namespace

void draw_static_layer(const Level *level, float /*pan: in the model-view matrix*/)
{
    if (!fast_drawing) {
        glClear(GL_COLOR_BUFFER_BIT);
        draw_backdrop();
        level->draw();
        return;
    }
    draw_layer(level);
    draw_overlay(level);
}

StaticLayerCounts static_layer_counts() { return counts; }

unsigned long static_layer_bytes()
{
    unsigned long b = (unsigned long)(kept_pixels.capacity() * sizeof(uint16_t));
    for (const Tile &t : scroll.tiles) {
        b += (unsigned long)fglFragmentBytes(t.list);
    }
    return b;
}

void static_layer_forget()
{
    kept_key.clear();
    kept_pixels.clear();
    kept_exact = true;
    last_key.clear();
    last_pan_x = 0;
    drop_tiles();
    scroll.key.clear();
    scroll.failed = false;
}
