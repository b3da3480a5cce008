// The drawing of a screen's static layer - the backdrop and the level - and
// every cache it keeps: the kept frame, and the scrolling layer's recorded
// tiles with their recording state. One per screen that draws a level.
#ifndef SCRAWLIX_LEVEL_RENDERER_H_
#define SCRAWLIX_LEVEL_RENDERER_H_

#include <cstdint>
#include <memory>
#include <vector>

#include <vorn/gl.h>

#include "kept_frame.h"
#include "level.h"
#include "view.h"

class Ragdoll;

// Since the start: pieces of the level recorded ahead, and tiles whose rest
// had to be recorded at once because a frame needed them.
// Strokes drawn over the kept frame when they were added to the layer.
struct StaticLayerCounts {
    unsigned long pieces_ahead, tiles_at_once;
    unsigned long items_added;
};

class LevelRenderer {
public:
    LevelRenderer();
    ~LevelRenderer();
    LevelRenderer(const LevelRenderer &) = delete;
    LevelRenderer &operator=(const LevelRenderer &) = delete;

    // Clears the colour buffer, then draw_backdrop() and the level as the
    // view shows it, with non-collidable finished strokes dimmed by
    // decor_dim (1: as drawn); leaves the view's model-view matrix
    // (glTranslatef(-view.pan, 0, 0)) current for what the screen draws over
    // it. A copy of the result is kept and restored instead
    // (no clearing needed) while the level, the view, the dimming, the
    // backdrop and the drawing state are unchanged, and while only the
    // view's pan changes from frame to frame (scrolling) the level's
    // recorded fragments are replayed over the backdrop, moved to the
    // nearest whole pixel (a view that stops is exact again within a few
    // dozen frames; the level is recorded ahead a little every frame).
    void draw(const Level *level, const View &view, float decor_dim = 1.0f);

    // Records a piece of about `fragments` fragments of the level as
    // draw(level, view, decor_dim) would show it, so that the first frame
    // drawn that way replays the record instead of drawing the level: a
    // large level's first frame is made over the frames that load it. Each
    // call and that frame must begin in the same drawing state. True when
    // the record is complete (or cannot be made: the frame then draws the
    // level); the frame it makes is the one draw makes.
    bool prepare(const Level *level, const View &view, float decor_dim, size_t fragments);

    // Bytes of memory the kept copy and the recorded layer take.
    unsigned long bytes() const;
    StaticLayerCounts counts() const;
    // Forgets the kept copy and the recorded layer (the next frame draws the
    // layer again).
    void forget();

private:
    struct Tile;
    struct ScrollLayer;

    int layer_items(const Level *level) const;
    static int items_added(const std::vector<uint64_t> &old_key, const std::vector<uint64_t> &new_key, int new_items);
    void draw_layer_items(const Level *level, const CullBox &cull) const;
    void draw_overlay(const Level *level, const CullBox &cull) const;
    std::vector<uint64_t> layer_key(const Level *level) const;
    void drop_tiles();
    void prune_tiles(long lo, long hi, GLfixed keep);
    void restart_layer(const std::vector<uint64_t> &key, GLfixed pan_x);
    void key_layer(const std::vector<uint64_t> &key, GLfixed pan_x);
    void give_up_layer();
    Tile *tile_at(long index, GLfixed pan);
    bool record_items(const Level *level, Tile *t, int w, size_t budget);
    bool layer_shift(GLfixed pan_x, int w, long *dx) const;
    bool replay_moved(const Level *level, GLfixed pan_x, int w, int vp_h, GLfixed keep);
    int record_stopped(const Level *level, GLfixed pan_x, int w);
    void draw_stopped(GLfixed pan_x, int w, int vp_h);
    void record_ahead(const Level *level, GLfixed pan_x, int w);
    void draw_layer(const Level *level, const CullBox &cull);

    // The view and dimming of the frame being drawn.
    View view;
    float dim = 1.0f;

    // The last frame drawn exactly (key: layer key and pan), kept while
    // nothing changes; kept_exact is false while it is one of a stopped
    // view with the level moved to the nearest pixel.
    KeptFrame kept;
    bool kept_exact = true;
    // The previous frame's key and pan.
    std::vector<uint64_t> last_key;
    GLfixed last_pan_x = 0;
    std::unique_ptr<ScrollLayer> scroll;
    StaticLayerCounts stats = {0, 0, 0};
};

// How the screens draw what they draw with caches: the static layer
// (through the screen's LevelRenderer), the ragdoll over it, and a picture
// kept while its key is unchanged (the slot dialog's). The game draws the
// fast way, this class's own; a drawing that keeps and culls nothing may
// take its place (use_frame_drawing), as the tests' plain reference does.
class FrameDrawing {
public:
    virtual ~FrameDrawing() = default;
    // renderer.draw(level, view, decor_dim).
    virtual void static_layer(LevelRenderer &renderer, const Level *level, const View &view, float decor_dim);
    // rag.draw().
    virtual void ragdoll(const Ragdoll &rag);
    // Restores the picture kept under key, or clears the colour buffer,
    // calls draw and keeps the result under key.
    virtual void picture(KeptFrame &kept, const std::vector<uint64_t> &key, void (*draw)());
};

// The drawing the screens use: the one use_frame_drawing gave, else the
// game's own.
FrameDrawing &frame_drawing();
// Puts d in the place of the game's drawing (nullptr: the game's own again).
void use_frame_drawing(FrameDrawing *d);

#endif
