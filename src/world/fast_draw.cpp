#include "fast_draw.h"

#include <vorn/gl.h>

#include "polyline.h"

bool fast_drawing = true;
double cull_shift_x = 0;

namespace {

// The clip-space x and y of the world point (x, y) (16.16) under mvp, in
// double; the renderer's fixed-point transform differs from it by far less
// than the margin used below.
void to_clip(const double *m, double x, double y, double *cx, double *cy)
{
    *cx = m[0] * x + m[1] * y + m[3];
    *cy = m[4] * x + m[5] * y + m[7];
}

// Projection x model-view as doubles, row-major; false when the product is
// not affine (clip w would not be 1).
bool view_matrix(double *mvp)
{
    GLfixed mv[16], pr[16];
    glGetFixedv(GL_MODELVIEW_MATRIX, mv);
    glGetFixedv(GL_PROJECTION_MATRIX, pr);
    for (int r = 0; r < 4; r++) {
        for (int c = 0; c < 4; c++) {
            double sum = 0;
            for (int k = 0; k < 4; k++) {
                sum += (double)pr[r * 4 + k] * (double)mv[k * 4 + c];
            }
            mvp[r * 4 + c] = sum / (65536.0 * 65536.0);
        }
    }
    return mvp[12] == 0 && mvp[13] == 0 && mvp[14] == 0 && mvp[15] == 1;
}

}  // namespace

bool stroke_outside_view(const StrokeGeometry &g)
{
    if (g.verts.empty()) {
        return true;
    }
    double mvp[16];
    if (!view_matrix(mvp)) {
        return false;
    }
    const double lo_x = g.min_x / 65536.0, hi_x = g.max_x / 65536.0;
    const double lo_y = g.min_y / 65536.0, hi_y = g.max_y / 65536.0;
    const double xs[2] = {lo_x, hi_x}, ys[2] = {lo_y, hi_y};
    double min_cx = 1e300, max_cx = -1e300, min_cy = 1e300, max_cy = -1e300;
    for (double x : xs) {
        for (double y : ys) {
            double cx, cy;
            to_clip(mvp, x, y, &cx, &cy);
            min_cx = cx < min_cx ? cx : min_cx;
            max_cx = cx > max_cx ? cx : max_cx;
            min_cy = cy < min_cy ? cy : min_cy;
            max_cy = cy > max_cy ? cy : max_cy;
        }
    }
    // The view is clip -1 .. 1 on both axes; a margin of 0.05 (8 pixels
    // across) covers the renderer's truncations many times over.
    const double edge = 1.05;
    return max_cx < cull_shift_x - edge || min_cx > cull_shift_x + edge || max_cy < -edge || min_cy > edge;
}
