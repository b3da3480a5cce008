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
// matrix of the first scrolled frame, in tiles one frame buffer wide, and
// every frame replays them over the backdrop, moved by the whole number of
// pixels nearest to how far the view has moved since. The level's strokes
// are then up to half a pixel (plus the renderer's 5/8-pixel grid of vertex
// positions) off where drawing them would put them; the first frame drawn
// after the view stops (in the editor: the one of releasing the button) is
// exact again.

struct Tile {
    long index;  // columns index * width .. index * width + width - 1 of the layer
    fgl_fragments *list;
};

struct ScrollLayer {
    std::vector<uint64_t> key;  // the layer key the tiles were recorded under
    GLfixed model_view[16];     // the model-view matrix they were recorded with
    std::vector<Tile> tiles;
    bool failed = false;  // the level cannot be recorded: draw it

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

void drop_tiles()
{
    for (Tile &t : scroll.tiles) {
        fglDestroyFragments(t.list);
    }
    scroll.tiles.clear();
}

long floor_div(long a, long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Records tile `index` of the layer (width w): the level drawn with the
// layer's model-view matrix, columns index * w ... Null when that fails.
fgl_fragments *record_tile(const Level *level, long index, int w)
{
    fgl_fragments *list = fglCreateFragments();
    if (!list) {
        return nullptr;
    }
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadMatrixx(scroll.model_view);
    cull_shift_x = 2.0 * (double)index;
    fglBeginCapture(list, (GLint)(index * w));
    level->draw();
    const bool ok = fglEndCapture() == GL_TRUE;
    cull_shift_x = 0;
    glPopMatrix();
    if (!ok) {
        fglDestroyFragments(list);
        return nullptr;
    }
    return list;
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
    if (scroll.key != key) {
        drop_tiles();
        scroll.key = key;
        glGetFixedv(GL_MODELVIEW_MATRIX, scroll.model_view);
        scroll.failed = false;
    }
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
        const fgl_fragments *list = nullptr;
        for (const Tile &tile : scroll.tiles) {
            if (tile.index == t) {
                list = tile.list;
            }
        }
        if (!list) {
            fgl_fragments *made = record_tile(level, t, w);
            if (!made) {
                scroll.failed = true;
                drop_tiles();
                return false;
            }
            scroll.tiles.push_back(Tile{t, made});
            list = made;
        }
        show.push_back(list);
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
    return true;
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
    const bool scrolled = key == last_key && pan_x != last_pan_x;
    if (!scroll.tiles.empty() && key != scroll.key) {
        drop_tiles();  // the level or the view changed: the tiles are of no more use
    }
    last_key = key;
    last_pan_x = pan_x;
    if (n && key == kept_key && pan_x == kept_pan_x && kept_pixels.size() == n) {
        memcpy(fb, kept_pixels.data(), n * sizeof(uint16_t));
        return;
    }
    // The kept copy above sets every pixel; a drawn layer may not (the
    // backdrop can be smaller than the frame). The replay clears for itself.
    if (n && scrolled && replay_scrolled(level, key, pan_x, vp[2], vp[3], pan)) {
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
