// Private to libvorn: the rasterizer's side of the fragment capture
// (fragments.cpp; the public calls are fglBeginCapture and friends).
#ifndef VORN_FRAGMENTS_H
#define VORN_FRAGMENTS_H

#include <cstdint>

#include "context.h"

// While a capture is open, gl_draw_polygon hands its vertices through this
// first: it returns the polygon moved by the capture's column offset (in
// moved, which has room for MAX_PRIM_VERTICES), or null when the polygon
// cannot be captured (the capture has then failed and nothing is drawn).
vertex *capture_polygon(vertex *points, int count, vertex *moved);

// Room for the n recorded fragments of the span starting at col (a pixel of
// the colour buffer), in draw order: alpha_word() of each fragment's source
// for a blended span, its packed RGB565 colour for an unblended one
// (replace). Null when nothing is to be recorded (allocation failed).
uint64_t *capture_span(const uint16_t *col, int n, bool replace);

// Marks the open capture failed: something was drawn that fragments cannot
// stand for.
void capture_fail();

#endif  // VORN_FRAGMENTS_H
