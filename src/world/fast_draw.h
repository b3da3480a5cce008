// The fast drawing path of the game world and its switch. The plain path -
// every stroke's curve evaluated and every stroke and the backdrop drawn
// every frame - stays as the reference the fast path is tested against
// pixel for pixel (tests/src/screens/fast_draw_test.cpp).
//
// The fast path
//   - draws a stroke from its geometry computed once per change of the line
//     (PolyLine::get_geometry) instead of evaluating the curve every frame,
//   - skips strokes whose quads all lie outside the view,
//   - keeps a copy of the static part of a scrolling screen's frame (the
//     backdrop and the level) and restores it while nothing it depends on
//     has changed; the slot dialog keeps its picture the same way,
//   - while the view scrolls, replays the level's recorded fragments over
//     the backdrop at the nearest whole pixel instead of drawing it
//     (static_layer.cpp; moves strokes by a fraction of a pixel while
//     scrolling, bounded by the test),
//   - draws the ragdoll's parts from stroke geometry kept in each part's own
//     frame, turned and moved to the body's pose in fixed point (moves
//     pixels by rounding, bounded by the test).
#ifndef SCRAWLIX_FAST_DRAW_H_
#define SCRAWLIX_FAST_DRAW_H_

struct StrokeGeometry;

// True (the default): the fast path; false: the plain reference path.
extern bool fast_drawing;

// True when no quad of g can reach a pixel of the frame buffer under the
// current model-view and projection matrices (conservative: false whenever
// in doubt).
bool stroke_outside_view(const StrokeGeometry &g);

// Clip-space x by which the region stroke_outside_view tests against lies
// right of the frame buffer (2 per frame-buffer width); 0 but while the
// static layer records columns beyond the frame buffer.
extern double cull_shift_x;

#endif
