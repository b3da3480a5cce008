/*
 * Culls strokes by bounding box; one that just touches the view's edge is kept.
 */
#include "fast_draw.h"

#include "polyline.h"
#include "view.h"

bool stroke_outside_view(const StrokeGeometry &g, const CullBox &cull)
{
    return g.verts.empty() || g.max_x < cull.lo_x || g.min_x > cull.hi_x || g.max_y < cull.lo_y || g.min_y > cull.hi_y;
}
