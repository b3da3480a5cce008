#include "level_renderer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <vorn/gl.h>

#include "backdrop.h"
#include "fast_draw.h"
#include "ragdoll.h"
#include "level.h"
#include "polyline.h"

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
// tiles are recorded in pieces of about ahead_fragments fragments (a quad
// counting as quad_fragments more), one piece a frame: the tile of a
// stopped view (from the second frame it rests on), then, while the view
// rests, the tiles it shows and the ones beside them, and while it
// scrolls, the next one in the direction it moves (record_ahead). A tile needed before it is complete has the rest
// recorded at once.

struct LevelRenderer::Tile {
    long index;   // columns index * width .. index * width + width - 1 of the layer
    GLfixed pan;  // the pan (model-view x translation) it is drawn at
    fgl_fragments *list;
    int next_item = 0;  // the level's items (Level::draw_item) recorded so far
    int next_quad = 0;  // and the quads of item next_item
    bool done = false;  // every item recorded and the list finished
};

struct LevelRenderer::ScrollLayer {
    std::vector<uint64_t> key;  // the layer key the tiles were recorded under
    GLfixed pan = 0;            // the pan of the tiles replayed
    std::vector<Tile> tiles;
    bool failed = false;  // the level cannot be recorded: draw it
    long last_dx = 0;     // the shift of the last frame replayed
    int heading = 1;      // the way the view last moved: 1 right, -1 left
};

namespace {

// Fragments recorded ahead in one frame, about (the piece of a stroke that
// passes it is finished), and the quads of a stroke's pieces.
const size_t ahead_fragments = 1000;
const int piece_quads = 16;
// What a quad costs beside its fragments, in fragments: a quad that the
// tile clips away (a stroke just beside it) records nothing, but takes
// about the time of ten fragments to set up and clip.
const size_t quad_fragments = 8;
// Tiles kept on each side of those a frame shows: a view that travels two
// tiles and comes back (the game's look at the goal) finds the ones it
// left recorded.
const long tiles_kept_beside = 2;

long floor_div(long a, long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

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

// The model-view matrix of the view at model-view x translation pan_x.
void load_view(GLfixed pan_x)
{
    glLoadIdentity();
    glTranslatex(pan_x, 0, 0);
}

}  // namespace

LevelRenderer::LevelRenderer() : scroll(new ScrollLayer) {}

// The recorded lists still held are freed too.
LevelRenderer::~LevelRenderer() { drop_tiles(); }

// The layer holds the backdrop and the level's items (Level::draw_item)
// 0 .. layer_items() - 1: the finished strokes, and the markers when no
// stroke is being drawn. While one is, it and the markers are drawn over
// the layer every frame (draw_overlay), in the order Level::draw draws
// them: the layer stays as it is while the stroke grows.
int LevelRenderer::layer_items(const Level *level) const
{
    // The finished strokes. A stroke being drawn and the markers (item
    // line_count) are drawn over the layer every frame: so a new stroke
    // leaves the layer alone, and a finished one only adds to its end.
    return level->get_finished_line_count();
}

// How many items new_key's layer has beyond old_key's when it is old_key's
// layer with items added at its end and nothing else changed (see
// layer_key: the drawing state, the level and the dimming, the item count,
// each item's revision); 0 otherwise.
int LevelRenderer::items_added(const std::vector<uint64_t> &old_key, const std::vector<uint64_t> &new_key,
                               int new_items)
{
    if (new_items <= 0 || new_key.size() < (size_t)new_items + 1) {
        return 0;
    }
    const size_t count_at = new_key.size() - 1 - (size_t)new_items;
    if (old_key.size() <= count_at || !std::equal(new_key.begin(), new_key.begin() + (long)count_at, old_key.begin())) {
        return 0;
    }
    const uint64_t old_items = old_key[count_at];
    if (old_items >= (uint64_t)new_items || old_key.size() != count_at + 1 + old_items ||
        !std::equal(old_key.begin() + (long)count_at + 1, old_key.end(), new_key.begin() + (long)count_at + 1)) {
        return 0;
    }
    return new_items - (int)old_items;
}

void LevelRenderer::draw_layer_items(const Level *level, const CullBox &cull) const
{
    const LevelLook look{&cull, dim};
    for (int i = 0, n = layer_items(level); i < n; i++) {
        level->draw_item(i, look);
    }
}

void LevelRenderer::draw_overlay(const Level *level, const CullBox &cull) const
{
    const LevelLook look{&cull, dim};
    const int n = level->get_line_count();
    for (int i = layer_items(level); i <= n; i++) {
        level->draw_item(i, look);
    }
}

// Key of the static layer, taken with the identity model-view matrix: the
// renderer's drawing state, the backdrop's generation, the level's items
// and their revisions, and the dimming. The pan is kept apart: it reaches the
// level's pixels only through the model-view translation (in fixed point),
// and the backdrop is fixed to the screen (draw_backdrop does not use the
// pan): a pan that moves by less than the matrix resolves - a ragdoll at
// rest - keeps the layer.
std::vector<uint64_t> LevelRenderer::layer_key(const Level *level) const
{
    std::vector<uint64_t> k;
    KeptFrame::add_drawing_state(&k);
    k.push_back((uint64_t)(uintptr_t)level);
    uint32_t dim_bits;
    memcpy(&dim_bits, &dim, 4);
    k.push_back(dim_bits);
    const int n = layer_items(level);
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

void LevelRenderer::drop_tiles()
{
    for (Tile &t : scroll->tiles) {
        fglDestroyFragments(t.list);
    }
    scroll->tiles.clear();
}

// Drops the tiles of the layer's pan outside tiles lo .. hi, and those at
// other pans but keep.
void LevelRenderer::prune_tiles(long lo, long hi, GLfixed keep)
{
    std::vector<Tile> &tiles = scroll->tiles;
    for (size_t i = 0; i < tiles.size();) {
        const Tile &t = tiles[i];
        const bool used = t.pan == scroll->pan ? t.index >= lo && t.index <= hi : t.pan == keep;
        if (!used) {
            fglDestroyFragments(t.list);
            tiles.erase(tiles.begin() + (long)i);
        } else {
            i++;
        }
    }
}

// Starts the layer anew under key, its tiles drawn at pan_x.
void LevelRenderer::restart_layer(const std::vector<uint64_t> &key, GLfixed pan_x)
{
    drop_tiles();
    scroll->key = key;
    scroll->pan = pan_x;
    scroll->last_dx = 0;
    scroll->failed = false;
}

// Keys the layer: tiles recorded under another key are dropped, and new
// ones are drawn at pan_x.
void LevelRenderer::key_layer(const std::vector<uint64_t> &key, GLfixed pan_x)
{
    if (scroll->key != key) {
        restart_layer(key, pan_x);
    }
}

// The level cannot be recorded (out of memory, or drawing a capture cannot
// stand for): it is drawn until the layer's key changes.
void LevelRenderer::give_up_layer()
{
    scroll->failed = true;
    drop_tiles();
}

// Tile `index` at pan, added (empty) when there is none; null when out of
// memory.
LevelRenderer::Tile *LevelRenderer::tile_at(long index, GLfixed pan)
{
    for (Tile &t : scroll->tiles) {
        if (t.index == index && t.pan == pan) {
            return &t;
        }
    }
    fgl_fragments *list = fglCreateFragments();
    if (!list) {
        return nullptr;
    }
    scroll->tiles.push_back(Tile{index, pan, list});
    return &scroll->tiles.back();
}

// Records the next items of tile t (of width w), drawn at the tile's pan
// into columns index * w ...: all that are left with budget 0, else items
// until about `budget` fragments have been recorded. False when the
// recording failed (the layer is then given up: the level is drawn).
bool LevelRenderer::record_items(const Level *level, Tile *t, int w, size_t budget)
{
    const int items = layer_items(level);
    glPushMatrix();
    load_view(t->pan);
    const CullBox cull = view.cull_box(t->pan, t->index);
    const LevelLook look{&cull, dim};
    if (t->next_item == 0 && t->next_quad == 0) {
        fglBeginCapture(t->list, (GLint)(t->index * w));
    } else {
        fglResumeCapture(t->list);
    }
    const size_t from = fglFragmentCount(t->list);
    (budget == 0 ? stats.tiles_at_once : stats.pieces_ahead)++;
    size_t quad_work = 0;  // in fragments
    while (t->next_item < items && (budget == 0 || fglFragmentCount(t->list) - from + quad_work < budget)) {
        const int quads = budget == 0 ? INT_MAX : piece_quads;
        level->draw_item(t->next_item, look, t->next_quad, quads);
        const int item_quads = level->item_quads(t->next_item, look);
        quad_work += quad_fragments * (size_t)std::max(0, std::min(quads, item_quads - t->next_quad));
        if (quads == INT_MAX || t->next_quad + quads >= item_quads) {
            t->next_item++;
            t->next_quad = 0;
        } else {
            t->next_quad += quads;
        }
    }
    bool ok = true;
    if (t->next_item == items) {
        ok = fglEndCapture() == GL_TRUE;
        t->done = ok;
    } else {
        fglSuspendCapture();
    }
    glPopMatrix();
    if (!ok) {
        give_up_layer();
    }
    return ok;
}

// The window columns the level at pan_x lies moved by from the layer's
// tiles, rounded to the nearest whole pixel; false when that is too far to
// tell.
bool LevelRenderer::layer_shift(GLfixed pan_x, int w, long *dx) const
{
    // The renderer's clip-space x gains fixed_mul(scale, pan_x) from the
    // translation.
    const GLfixed scale = view.clip_scale_x();
    const double clip_dx = ((double)fixed_mul(scale, pan_x) - (double)fixed_mul(scale, scroll->pan)) / 65536.0;
    const double px = clip_dx * (double)w / 2.0;
    if (!(std::fabs(px) < 1e6)) {
        return false;
    }
    *dx = std::lround(px);
    return true;
}

// The frame's backdrop and level from the layer's tiles at pan pan_x,
// moved to the nearest whole pixel; false when that cannot be done (then
// nothing has been drawn). The tiles at pan `keep` stay.
bool LevelRenderer::replay_moved(const Level *level, GLfixed pan_x, int w, int vp_h, GLfixed keep)
{
    long dx, lo, hi;
    if (scroll->failed || !layer_shift(pan_x, w, &dx)) {
        return false;
    }
    shown_tiles(dx, w, &lo, &hi);
    prune_tiles(lo - tiles_kept_beside, hi + tiles_kept_beside, keep);
    std::vector<const fgl_fragments *> show;
    for (long t = lo; t <= hi; t++) {
        Tile *tile = tile_at(t, scroll->pan);
        if (!tile || (!tile->done && !record_items(level, tile, w, 0))) {
            give_up_layer();
            return false;
        }
        show.push_back(tile->list);
    }
    backdrop_over_last_frame(w, vp_h);
    for (const fgl_fragments *list : show) {
        fglReplayFragments(list, (GLint)dx, 0);
    }
    if (dx != scroll->last_dx) {
        scroll->heading = dx < scroll->last_dx ? 1 : -1;  // the layer moves left when the view moves right
        scroll->last_dx = dx;
    }
    return true;
}

// The exact frame of a view stopped at pan_x (see above): records a piece
// of the tile at pan_x that covers the frame. 1 when the tile is complete,
// 0 while it is not, -1 when the recording failed (the level has to be
// drawn).
int LevelRenderer::record_stopped(const Level *level, GLfixed pan_x, int w)
{
    if (scroll->failed) {
        return -1;
    }
    Tile *exact = tile_at(0, pan_x);
    if (!exact || (!exact->done && !record_items(level, exact, w, ahead_fragments))) {
        give_up_layer();
        return -1;
    }
    return exact->done ? 1 : 0;
}

// Draws the frame from the complete tile at pan_x that covers it, replayed
// where it was recorded: the pixels of drawing the level. A tile at another
// pan than the layer's has served then and is dropped.
void LevelRenderer::draw_stopped(GLfixed pan_x, int w, int vp_h)
{
    backdrop_over_last_frame(w, vp_h);
    fglReplayFragments(tile_at(0, pan_x)->list, 0, 0);
    prune_tiles(LONG_MIN, LONG_MAX, scroll->pan);
}

// Records a piece of a tile the view shows or will show next (see above):
// the first one not complete of the tiles shown, the one beside them ahead
// and the one behind.
void LevelRenderer::record_ahead(const Level *level, GLfixed pan_x, int w)
{
    long dx, lo, hi;
    if (scroll->failed || !layer_shift(pan_x, w, &dx)) {
        return;
    }
    shown_tiles(dx, w, &lo, &hi);
    const long ahead = scroll->heading > 0 ? hi + 1 : lo - 1, behind = scroll->heading > 0 ? lo - 1 : hi + 1;
    const long order[] = {lo, hi, ahead, behind};
    for (long index : order) {
        Tile *tile = tile_at(index, scroll->pan);
        if (tile && tile->done) {
            continue;
        }
        if (!tile || !record_items(level, tile, w, ahead_fragments)) {
            give_up_layer();
        }
        return;  // one piece a frame
    }
}

// The backdrop and the layer's items of the level (see layer_items), with
// the identity model-view matrix current; leaves the view's current.
void LevelRenderer::draw_layer(const Level *level, const CullBox &cull)
{
    const GLfixed pan_x = view.pan_x();
    std::vector<uint64_t> key = layer_key(level);
    load_view(pan_x);
    uint16_t *fb = fglGetFrameBuffer();
    GLint vp[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, vp);
    const size_t n = fb && vp[2] > 0 && vp[3] > 0 ? (size_t)vp[2] * (size_t)vp[3] : 0;
    // The layer is recorded only under a key that holds from one frame to
    // the next (not while a stroke is being drawn).
    const bool steady = n && key == last_key;
    const bool scrolled = steady && pan_x != last_pan_x;
    if (!scroll->tiles.empty() && key != scroll->key) {
        drop_tiles();  // the level or the view changed: the tiles are of no more use
    }
    // The last frame, exact and at this pan, with the layer as it was then:
    // when strokes were only added since, they are drawn over it.
    const int items = layer_items(level);
    const int added = n && kept_exact && pan_x == last_pan_x ? items_added(last_key, key, items) : 0;
    std::vector<uint64_t> last_frame_key = std::move(last_key);
    last_frame_key.push_back((uint32_t)last_pan_x);
    last_key = key;
    last_pan_x = pan_x;
    // The kept frame's key: the layer's and the pan.
    std::vector<uint64_t> frame_key = key;
    frame_key.push_back((uint32_t)pan_x);
    const bool held = n && kept.holds(frame_key);
    if (!held && added > 0 && kept.holds(last_frame_key)) {
        kept.restore(last_frame_key);
        const LevelLook look{&cull, dim};
        for (int i = items - added; i < items; i++) {
            level->draw_item(i, look);
        }
        kept.keep(std::move(frame_key));
        stats.items_added += (unsigned long)added;
        return;
    }
    // A stopped view: a piece on towards the exact frame.
    const int stopped = held && !kept_exact && steady ? record_stopped(level, pan_x, vp[2]) : 0;
    if (stopped == 1) {
        draw_stopped(pan_x, vp[2], vp[3]);
        kept.keep(std::move(frame_key));
        kept_exact = true;
        return;
    }
    if (held && stopped == 0) {
        kept.restore(frame_key);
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
        if (replay_moved(level, pan_x, vp[2], vp[3], scroll->pan)) {
            record_ahead(level, pan_x, vp[2]);
            return;
        }
    } else if (steady && scroll->key == key && replay_moved(level, pan_x, vp[2], vp[3], scroll->pan)) {
        // The view has stopped after scrolling: the level moved to the
        // nearest pixel, kept while the view rests and the exact frame is
        // recorded, from the next frame on (a view that stops for a frame
        // now and then records nothing). At the layer's own pan the replay
        // is exact.
        kept.keep(std::move(frame_key));
        kept_exact = pan_x == scroll->pan;
        return;
    }
    glClear(GL_COLOR_BUFFER_BIT);
    draw_backdrop();
    draw_layer_items(level, cull);
    if (n) {
        kept.keep(std::move(frame_key));
        kept_exact = true;
    }
}

void LevelRenderer::draw(const Level *level, const View &v, float decor_dim)
{
    view = v;
    dim = decor_dim;
    // The layer's key is taken with the identity model-view matrix; the
    // pan is kept apart (see layer_key).
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const CullBox cull = view.cull_box(view.pan_x());
    draw_layer(level, cull);
    draw_overlay(level, cull);
}

bool LevelRenderer::prepare(const Level *level, const View &v, float decor_dim, size_t fragments)
{
    view = v;
    dim = decor_dim;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const GLfixed pan_x = view.pan_x();
    GLint vp[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, vp);
    if (!fglGetFrameBuffer() || vp[2] <= 0 || vp[3] <= 0) {
        return true;
    }
    // The layer's tile 0 at the view's own pan is the frame's level, exact,
    // when replayed where it was recorded.
    std::vector<uint64_t> key = layer_key(level);
    if (scroll->key != key || scroll->pan != pan_x) {
        restart_layer(key, pan_x);
    }
    if (scroll->failed) {
        return true;
    }
    // Then the tiles beside it, which the first frames that scroll need.
    for (long index : {0L, 1L, -1L}) {
        Tile *t = tile_at(index, pan_x);
        if (!t) {
            give_up_layer();
            return true;
        }
        if (t->done) {
            continue;
        }
        if (!record_items(level, t, vp[2], fragments == 0 ? 1 : fragments)) {
            return true;  // given up: the frame draws the level
        }
        if (!t->done || index != -1) {
            return false;
        }
    }
    // The frame finds the layer as after a frame at this view: steady, not
    // scrolled, with the tile to replay (draw_layer).
    last_key = std::move(key);
    last_pan_x = pan_x;
    kept_exact = true;
    return true;
}

StaticLayerCounts LevelRenderer::counts() const { return stats; }

unsigned long LevelRenderer::bytes() const
{
    unsigned long b = (unsigned long)kept.bytes();
    for (const Tile &t : scroll->tiles) {
        b += (unsigned long)fglFragmentBytes(t.list);
    }
    return b;
}

void LevelRenderer::forget()
{
    kept.forget();
    kept_exact = true;
    last_key.clear();
    last_pan_x = 0;
    drop_tiles();
    scroll->key.clear();
    scroll->failed = false;
}

void FrameDrawing::static_layer(LevelRenderer &renderer, const Level *level, const View &view, float decor_dim)
{
    renderer.draw(level, view, decor_dim);
}

void FrameDrawing::ragdoll(const Ragdoll &rag) { rag.draw(); }

void FrameDrawing::picture(KeptFrame &kept, const std::vector<uint64_t> &key, void (*draw)())
{
    if (!kept.restore(key)) {
        glClear(GL_COLOR_BUFFER_BIT);
        draw();
        kept.keep(key);
    }
}

namespace {

FrameDrawing games_drawing;
FrameDrawing *drawing_in_use = &games_drawing;

}  // namespace

FrameDrawing &frame_drawing() { return *drawing_in_use; }

void use_frame_drawing(FrameDrawing *d) { drawing_in_use = d ? d : &games_drawing; }
