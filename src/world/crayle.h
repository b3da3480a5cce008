// The crayle stroke renderer: draws PolyLines with the crayle texture bound
// and alpha blending on, so the blackboard shows through the grain.
#ifndef SCRAWLIX_CRAYLE_H_
#define SCRAWLIX_CRAYLE_H_

#include <math/vector.h>

class PolyLine;
struct StrokeVertex;

// Draws line as a textured, blended stroke with samples_per_unit quads per
// world unit. The first call (of either form) loads "data/crayle.png" and
// "data/falloff3.png" as a pair; without them strokes are flat and opaque.
// Texturing and blending are off when it returns.
void draw_crayle_line(const PolyLine *line, float samples_per_unit);
// The same in colour col instead of the line's.
void draw_crayle_line(const PolyLine *line, float samples_per_unit, const Color &col);
// A straight stroke of full width `width` from `from` to `to` (one quad).
void draw_crayle_line(const Vector2 &from, const Vector2 &to, float width, const Color &col);

// Draws count ready stroke vertices (four per quad, as PolyLine emits them)
// in colour col, textured and blended like draw_crayle_line.
void draw_crayle_vertices(const StrokeVertex *verts, int count, const Color &col);

// The GL name of the crayle texture; 0 while not loaded (or loading failed).
unsigned int crayle_texture();
// The GL name of the falloff texture; 0 while not loaded.
unsigned int crayle_falloff_texture();
// Forgets the loaded textures (deleting them) so the next draw tries to
// load them again. For tests that start a fresh GL context.
void crayle_reset();

#endif
