// The view a screen draws the world through: the pan (world x at the centre
// of the frame), the aspect (the frame shows world x pan - aspect .. pan +
// aspect and y -1 .. 1) and the frame's size in pixels. It is handed to
// whatever draws the level and to the pointer mapping, so nothing has to be
// read back from the renderer's matrices.
#ifndef SCRAWLIX_VIEW_H_
#define SCRAWLIX_VIEW_H_

#include <cstdint>

#include <math/vector.h>
#include <vorn/gl.h>

// World rectangle (16.16 fixed point, bounds included) outside which a
// stroke cannot reach a pixel of the region it was made for: tested with
// integer compares only.
struct CullBox {
    int64_t lo_x, hi_x, lo_y, hi_y;
};

struct View {
    float pan = 0;
    float aspect = 1;
    int width = 0, height = 0;

    // The model-view x translation (16.16) the screens draw the world with:
    // what glTranslatef(-pan, 0, 0) on the identity gives (the renderer's
    // matrix product keeps 8 fraction bits of each factor: a pan that moves
    // by less than 1/256 unit leaves it as it is).
    GLfixed pan_x() const { return fixed_mul(fixed_one, fixed_from_float(-pan)); }

    // Clip-space x per world unit (16.16): what the projection of the
    // screens, glOrtho(-aspect, aspect, ...) on the identity, scales x by
    // (8 fraction bits of each factor, as for pan_x).
    GLfixed clip_scale_x() const { return fixed_mul(fixed_one, fixed_from_float(2.0f / (aspect - -aspect))); }

    // The world point under window pixel (x, y) (origin top-left).
    Vector2 pixel_to_world(int x, int y) const
    {
        // In double, each coordinate rounded to float once.
        const double wx = (double)aspect * (2.0 * x / width - 1.0) + (double)pan;
        const double wy = 1.0 - 2.0 * y / height;
        return Vector2((float)wx, (float)wy);
    }

    // The cull box of the frame drawn with model-view translation pan_x,
    // moved right by `frames` frame widths (the static layer records
    // columns beyond the frame). A margin of 8 pixels around the frame
    // covers the renderer's truncations many times over.
    CullBox cull_box(GLfixed pan_x, long frames = 0) const
    {
        const double edge = 1.05;  // clip units
        const double shift = 2.0 * (double)frames;
        const double a = (double)aspect;
        const double lo = ((shift - edge) * a) * 65536.0 - (double)pan_x;
        const double hi = ((shift + edge) * a) * 65536.0 + 1.0 - (double)pan_x;
        // Within int64_t (and permissive for a view that is not a number).
        const double big = 9.0e18;
        const double lo_x = lo - 1.0 > -big ? (lo - 1.0 < big ? lo - 1.0 : big) : -big;
        const double hi_x = hi < big ? (hi > -big ? hi : -big) : big;
        const int64_t y = (int64_t)(edge * 65536.0) + 1;
        return CullBox{(int64_t)lo_x, (int64_t)hi_x, -y, y};
    }
};

#endif
