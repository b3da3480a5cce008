// The static part of a scrolling screen's frame (the backdrop and the
// level), kept and restored on the fast drawing path (fast_draw.h) while
// nothing it depends on has changed.
#ifndef SCRAWLIX_STATIC_LAYER_H_
#define SCRAWLIX_STATIC_LAYER_H_

class Level;

// draw_backdrop(pan) then level->draw(): on the fast path a copy of the
// result is kept and restored instead while the level, the view, the
// backdrop and the drawing state are unchanged.
void draw_static_layer(const Level *level, float pan);

// Forgets the kept copy (the next frame draws the layer again).
void static_layer_forget();

#endif
