// The fast drawing path of the game world. The plain drawing - every
// stroke's curve evaluated and every stroke and the backdrop drawn every
// frame - is the tests' reference (tests/src/screens/plain_draw.cpp), which
// the fast path is compared against pixel for pixel
// (tests/src/screens/fast_draw_test.cpp).
//
// The fast path
//   - draws a stroke from its geometry computed once per change of the line
//     (PolyLine::get_geometry) instead of evaluating the curve every frame,
//   - skips strokes whose quads all lie outside the view (the view's
//     CullBox, view.h: integer compares per stroke),
//   - keeps a copy of the static part of a scrolling screen's frame (the
//     backdrop and the level) and restores it while nothing it depends on
//     has changed; the slot dialog keeps its picture the same way,
//   - while the view scrolls, replays the level's recorded fragments over
//     the backdrop at the nearest whole pixel instead of drawing it
//     (level_renderer.cpp; moves strokes by a fraction of a pixel while
//     scrolling, bounded by the test),
//   - draws the ragdoll's limbs from stroke geometry kept in each limb's own
//     frame, turned and moved to the body's pose in fixed point (moves
//     pixels by rounding, bounded by the test).
#ifndef SCRAWLIX_FAST_DRAW_H_
#define SCRAWLIX_FAST_DRAW_H_

struct CullBox;
struct StrokeGeometry;

// True when no quad of g reaches into cull (and for a stroke without quads).
bool stroke_outside_view(const StrokeGeometry &g, const CullBox &cull);

#endif
