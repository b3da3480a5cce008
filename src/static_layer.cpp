#include "static_layer.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <vorn/gl.h>

#include "crayle.h"
#include "fast_draw.h"
#include "level.h"
#include "polyline.h"
#include "scrawlix.h"

namespace {

// Where the pan reaches the layer's key: the x translation of the
// model-view matrix (row-major, element (0, 3)).
const int pan_entry = 3;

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
    int n = level->get_line_count();
    k.push_back((uint64_t)n);
    for (int i = 0; i < n; i++) {
        k.push_back(level->get_line(i)->get_revision());
    }
    Vector2 marks[2] = {level->get_start(), level->get_end()};
    k.push_back((level->is_start_set() ? 1u : 0u) | (level->is_end_set() ? 2u : 0u));
    for (const Vector2 &v : marks) {
        uint64_t xy;
        memcpy(&xy, &v, 8);
        k.push_back(xy);
    }
    return k;
}

// The last frame drawn exactly, kept while nothing changes.
std::vector<uint64_t> kept_key;
GLfixed kept_pan_x;
std::vector<uint16_t> kept_pixels;

// The previous frame's key and pan.
std::vector<uint64_t> last_key;
GLfixed last_pan_x;

// ---- the scrolling layer ----
//
// While only the pan changes from frame to frame, the level is not drawn:
// its fragments (fglBeginCapture) are recorded once, with the model-view
// matrix the layer was keyed with, in tiles one frame buffer wide, and
// every frame replays them over the backdrop, moved by the whole number of
// pixels nearest to how far the view has moved since. The level's strokes
// are then up to half a pixel (plus the renderer's 5/8-pixel grid of vertex
// positions) off where drawing them would put them; the first frame drawn
// after the view stops (in the editor: the one of releasing the button) is
// exact again.
//
// Recording a tile costs about what drawing the whole level costs, so
// tiles are recorded ahead, a few strokes a frame (record_ahead): while the
// view rests, the tiles it shows and then the ones beside them; while it
// scrolls, the next one in the direction it moves. A tile needed before it
// is complete has the rest recorded at once.

struct Tile {
    long index;  // columns index * width .. index * width + width - 1 of the layer
    fgl_fragments *list;
    int next_part = 0;  // the level's parts (Level::draw_part) recorded so far
    bool done = false;  // every part recorded and the list finished
};

struct ScrollLayer {
    std::vector<uint64_t> key;  // the layer key the tiles were recorded under
    GLfixed model_view[16];     // the model-view matrix they were recorded with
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

// Fragments recorded ahead in one frame, at most about (the part that
// passes it is finished): about 0.4 M x86 instructions.
const size_t ahead_fragments = 2000;

void drop_tiles()
{
    for (Tile &t : scroll.tiles) {
        fglDestroyFragments(t.list);
    }
    scroll.tiles.clear();
}

// Keys the layer: tiles recorded under another key are dropped, and new
// ones are recorded with the current model-view matrix.
void key_layer(const std::vector<uint64_t> &key)
{
    if (scroll.key != key) {
        drop_tiles();
        scroll.key = key;
        glGetFixedv(GL_MODELVIEW_MATRIX, scroll.model_view);
        scroll.failed = false;
    }
}

long floor_div(long a, long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Tile `index`, added (empty) when there is none; null when out of memory.
Tile *tile_at(long index)
{
    for (Tile &t : scroll.tiles) {
        if (t.index == index) {
            return &t;
        }
    }
    fgl_fragments *list = fglCreateFragments();
    if (!list) {
        return nullptr;
    }
    scroll.tiles.push_back(Tile{index, list});
    return &scroll.tiles.back();
}

// Records the next parts of tile t (of width w), drawn with the layer's
// model-view matrix into columns index * w ...: all that are left with
// budget 0, else parts until about `budget` fragments have been recorded.
// False when the recording failed.
bool record_parts(const Level *level, Tile *t, int w, size_t budget)
{
    const int parts = level->get_line_count() + 1;
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadMatrixx(scroll.model_view);
    cull_shift_x = 2.0 * (double)t->index;
    if (t->next_part == 0) {
        fglBeginCapture(t->list, (GLint)(t->index * w));
    } else {
        fglResumeCapture(t->list);
    }
    const size_t from = fglFragmentCount(t->list);
    while (t->next_part < parts && (budget == 0 || fglFragmentCount(t->list) - from < budget)) {
        level->draw_part(t->next_part++);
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
    return ok;
}

// The window columns the level has moved by since the layer was recorded,
// rounded to the nearest whole pixel; false when the view has changed in a
// way a sideways shift does not describe.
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
    const double clip_dx =
        ((double)fixed_mul(pr[0], pan_x) - (double)fixed_mul(pr[0], scroll.model_view[pan_entry])) / 65536.0;
    const double px = clip_dx * (double)w / 2.0;
    if (!(std::fabs(px) < 1e6)) {
        return false;
    }
    *dx = std::lround(px);
    return true;
}

// The frame's backdrop and level from the recorded layer; false when that
// cannot be done (then nothing has been drawn).
bool replay_scrolled(const Level *level, const std::vector<uint64_t> &key, GLfixed pan_x, int w, int vp_h, float pan)
{
    key_layer(key);
    long dx;
    if (scroll.failed || !layer_shift(pan_x, w, &dx)) {
        return false;
    }
    // The frame buffer shows the layer's columns -dx .. -dx + w - 1.
    const long lo = floor_div(-dx, w), hi = floor_div(-dx + w - 1, w);
    for (size_t i = 0; i < scroll.tiles.size();) {
        if (scroll.tiles[i].index < lo - 1 || scroll.tiles[i].index > hi + 1) {
            fglDestroyFragments(scroll.tiles[i].list);
            scroll.tiles.erase(scroll.tiles.begin() + (long)i);
        } else {
            i++;
        }
    }
    std::vector<const fgl_fragments *> show;
    for (long t = lo; t <= hi; t++) {
        Tile *tile = tile_at(t);
        if (!tile || (!tile->done && !record_parts(level, tile, w, 0))) {
            scroll.failed = true;
            drop_tiles();
            return false;
        }
        show.push_back(tile->list);
    }
    // Recording the tiles wrote nothing to the frame buffer (fragments are
    // captured instead), so the clear is needed only where the backdrop
    // leaves pixels of the last frame.
    if (!backdrop_covers(w, vp_h)) {
        glClear(GL_COLOR_BUFFER_BIT);
    }
    draw_backdrop(pan);
    for (const fgl_fragments *list : show) {
        fglReplayFragments(list, (GLint)dx, 0);
    }
    if (dx != scroll.last_dx) {
        scroll.heading = dx < scroll.last_dx ? 1 : -1;  // the layer moves left when the view moves right
        scroll.last_dx = dx;
    }
    return true;
}

// Records a piece of a tile the view shows or will show next (see above):
// the first one not complete of the tiles shown, the one beside them ahead
// and the one behind.
void record_ahead(const Level *level, const std::vector<uint64_t> &key, GLfixed pan_x, int w)
{
    key_layer(key);
    long dx;
    if (scroll.failed || !layer_shift(pan_x, w, &dx)) {
        return;
    }
    const long lo = floor_div(-dx, w), hi = floor_div(-dx + w - 1, w);
    const long ahead = scroll.heading > 0 ? hi + 1 : lo - 1, behind = scroll.heading > 0 ? lo - 1 : hi + 1;
    const long order[] = {lo, hi, ahead, behind};
    for (long index : order) {
        Tile *tile = tile_at(index);
        if (tile && tile->done) {
            continue;
        }
        if (!tile || !record_parts(level, tile, w, ahead_fragments)) {
            scroll.failed = true;
            drop_tiles();
        }
        return;  // one piece a frame
    }
}

}  // namespace

void draw_static_layer(const Level *level, float pan)
{
    if (!fast_drawing) {
        glClear(GL_COLOR_BUFFER_BIT);
        draw_backdrop(pan);
        level->draw();
        return;
    }
    uint16_t *fb = fglGetFrameBuffer();
    GLint vp[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, vp);
    const size_t n = fb && vp[2] > 0 && vp[3] > 0 ? (size_t)vp[2] * (size_t)vp[3] : 0;
    GLfixed pan_x;
    std::vector<uint64_t> key = layer_key(level, &pan_x);
    // Recording ahead waits for a key that holds from one frame to the
    // next (not while a stroke is being drawn).
    const bool steady = key == last_key;
    const bool scrolled = steady && pan_x != last_pan_x;
    if (!scroll.tiles.empty() && key != scroll.key) {
        drop_tiles();  // the level or the view changed: the tiles are of no more use
    }
    last_key = key;
    last_pan_x = pan_x;
    if (n && key == kept_key && pan_x == kept_pan_x && kept_pixels.size() == n) {
        memcpy(fb, kept_pixels.data(), n * sizeof(uint16_t));
        if (steady) {
            record_ahead(level, key, pan_x, vp[2]);
        }
        return;
    }
    // The kept copy above sets every pixel; a drawn layer may not (the
    // backdrop can be smaller than the frame). The replay clears for itself.
    if (n && scrolled && replay_scrolled(level, key, pan_x, vp[2], vp[3], pan)) {
        record_ahead(level, key, pan_x, vp[2]);
        return;
    }
    glClear(GL_COLOR_BUFFER_BIT);
    draw_backdrop(pan);
    level->draw();
    if (n) {
        kept_pixels.assign(fb, fb + n);
        kept_key.swap(key);
        kept_pan_x = pan_x;
    }
}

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
    last_key.clear();
    last_pan_x = 0;
    drop_tiles();
    scroll.key.clear();
    scroll.failed = false;
}
