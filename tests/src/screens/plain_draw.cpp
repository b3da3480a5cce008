/*
 * Draws strokes by brute force: each becomes separate textured quads in 16.16 fixed point, handed
 * over in one batch. The level's strokes and the ragdoll's limbs share that one routine, so both
 * get the same geometry and texture mapping. The drawing class holds no state between calls, and
 * its single instance is installed or replaced through the function at the end.
 */
#include "plain_draw.h"

#include <algorithm>
#include <vector>

#include <vorn/gl.h>

#include "backdrop.h"
#include "crayle.h"
#include "level.h"
#include "level_renderer.h"
#include "polyline.h"
#include "ragdoll.h"

namespace {

GLfixed to_fixed(double v) { return fixed_trunc_i32(v * 65536.0); }

// line in colour col, samples_per_unit quads per unit (at least one), both
// ends of every quad evaluated on the curve.
void plain_stroke(const PolyLine &line, float samples_per_unit, const Color &col)
{
    // At least one quad, since a count of 0 would divide by zero in dt; n = 4 gives steps of 0.25.
    const int n = std::max(line.get_quad_count(samples_per_unit), 1);
    const float dt = 1.0f / (float)n;
    const float rad = line.get_width() * 0.5f;
    std::vector<StrokeVertex> verts;
    for (int i = 0; i < n; i++) {
        const float t0 = (float)i * dt, t1 = (float)(i + 1) * dt;
        const Vector2 pt0 = line.get_curve_point(t0), nrm0 = line.get_curve_normal(t0);
        const Vector2 pt1 = line.get_curve_point(t1), nrm1 = line.get_curve_normal(t1);
        // Corners run around the outline, down one side and back up the other, so the quad does
        // not cross itself.
        const Vector2 quad[4] = {pt0 - nrm0 * rad, pt1 - nrm1 * rad, pt1 + nrm1 * rad, pt0 + nrm0 * rad};
        for (const Vector2 &q : quad) {
            StrokeVertex v;
            // Texture coordinates follow position, not distance along the stroke: x = 1.33333
            // gives s = 1.0, and y = -1 gives t = 2.0.
            v.s = to_fixed((double)q.x * (1.0 / 2.66666) + 0.5);
            v.t = to_fixed(1.5 - 0.5 * (double)q.y);
            v.x = to_fixed(q.x);
            v.y = to_fixed(q.y);
            verts.push_back(v);
        }
    }
    draw_crayle_vertices(verts.data(), (int)verts.size(), col);
}

// Every stroke, the non-collidable finished ones dimmed by decor_dim, then
// the markers.
void plain_level(const Level &level, float decor_dim)
{
    for (int i = 0; i < level.get_line_count(); i++) {
        const PolyLine *line = level.get_line(i);
        Color c = line->get_color();
        // Strokes from the finished count on, still being drawn, keep their full colour.
        if (decor_dim != 1.0f && i < level.get_finished_line_count() && !level.get_line_colid(i)) {
            c = Color(c.x * decor_dim, c.y * decor_dim, c.z * decor_dim, c.w);
        }
        plain_stroke(*line, 16, c);
    }
    level.draw_item(level.get_line_count(), LevelLook());
}

class PlainDrawing : public FrameDrawing {
public:
    void static_layer(LevelRenderer &, const Level *level, const View &view, float decor_dim) override
    {
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // The identity is loaded first so that the pan does not add up over frames.
        glTranslatex(view.pan_x(), 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        draw_backdrop();
        plain_level(*level, decor_dim);
    }

    void ragdoll(const Ragdoll &rag) override
    {
        for (int i = 0; i < RAGDOLL_NUM_BOXES; i++) {
            PolyLine stroke;
            rag.get_limb_stroke((BodyPart)i, &stroke);
            plain_stroke(stroke, Ragdoll::limb_samples_per_unit, stroke.get_color());
        }
    }

    // The kept frame and the values beside it are ignored, so draw runs on every call.
    void picture(KeptFrame &, const std::vector<uint64_t> &, void (*draw)()) override
    {
        glClear(GL_COLOR_BUFFER_BIT);
        draw();
    }
};

PlainDrawing plain;

}  // namespace

void set_fast_drawing(bool fast) { use_frame_drawing(fast ? nullptr : &plain); }
