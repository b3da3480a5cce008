// The static part of a scrolling screen's frame (the backdrop and the
// level), kept and restored on the fast drawing path (fast_draw.h) while
// nothing it depends on has changed.
#ifndef SCRAWLIX_STATIC_LAYER_H_
#define SCRAWLIX_STATIC_LAYER_H_

class Level;

// Clears the colour buffer, then draw_backdrop() and level->draw(): on the fast path a copy of the
// result is kept and restored instead (no clearing needed) while the level, the view, the
// backdrop and the drawing state are unchanged, and while only the view's
// sideways translation changes from frame to frame (scrolling) the level's
// recorded fragments are replayed over the backdrop, moved to the nearest
// whole pixel (a view that stops is exact again within a few dozen frames;
// the level is recorded ahead a little every frame).
void draw_static_layer(const Level *level, float pan);

// Bytes of memory the kept copy and the recorded layer take.
unsigned long static_layer_bytes();

// Since the start: pieces of the level recorded ahead, and tiles whose rest
// had to be recorded at once because a frame needed them.
struct StaticLayerCounts {
    unsigned long pieces_ahead, tiles_at_once;
};
StaticLayerCounts static_layer_counts();

// Forgets the kept copy and the recorded layer (the next frame draws the
// layer again).
void static_layer_forget();

#endif
