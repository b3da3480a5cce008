#include "polyline.h"

#include <climits>
#include <cmath>

#include <math/vector.h>
#include <vorn/gl.h>

namespace {

// To 16.16 fixed point, truncated toward zero. Values beyond the fixed range
// saturate and NaN gives 0 (a degenerate stroke - two equal points, so no
// normal - thus collapses to the origin and draws nothing visible).
fixed to_fixed(double v) { return fixed_trunc_i32(v * 65536.0); }

unsigned long long last_revision = 0;

void collect_vertex(void *ctx, const StrokeVertex &v)
{
    StrokeGeometry *g = (StrokeGeometry *)ctx;
    if (g->verts.empty()) {
        g->min_x = g->max_x = v.x;
        g->min_y = g->max_y = v.y;
    }
    g->min_x = v.x < g->min_x ? v.x : g->min_x;
    g->max_x = v.x > g->max_x ? v.x : g->max_x;
    g->min_y = v.y < g->min_y ? v.y : g->min_y;
    g->max_y = v.y > g->max_y ? v.y : g->max_y;
    g->verts.push_back(v);
}

}  // namespace

PolyLine::PolyLine() : color(1, 1, 1, 1), width(0.1f), arc_length(-1.0f), revision(++last_revision) {}

void PolyLine::changed()
{
    arc_length = -1.0f;
    revision = ++last_revision;
    geometry.valid = false;
}

unsigned long long PolyLine::get_revision() const { return revision; }

const StrokeGeometry &PolyLine::get_geometry(float samples_per_unit) const
{
    if (!geometry.valid || geometry.samples_per_unit != samples_per_unit) {
        geometry.verts.clear();
        emit_quads(samples_per_unit, collect_vertex, &geometry);
        geometry.samples_per_unit = samples_per_unit;
        geometry.valid = true;
    }
    return geometry;
}

void PolyLine::add_point(const Vector2 &pt, float min_dist)
{
    if (!points.empty()) {
        Vector2 d = pt - points.back();
        if (d.length_sq() < min_dist * min_dist) {
            return;
        }
    }
    points.push_back(pt);
    changed();
}

void PolyLine::set_point(int idx, const Vector2 &pt)
{
    points[idx] = pt;
    changed();
}

const Vector2 &PolyLine::get_point(int idx) const { return points[idx]; }

int PolyLine::get_point_count() const { return (int)points.size(); }

void PolyLine::set_width(float w)
{
    width = w;
    changed();
}

float PolyLine::get_width() const { return width; }

void PolyLine::set_color(const Color &col)
{
    color = col;
    revision = ++last_revision;
}

const Color &PolyLine::get_color() const { return color; }

float PolyLine::get_length() const
{
    if (arc_length >= 0.0f) {
        return arc_length;
    }
    float sum = 0.0f;
    for (size_t i = 1; i < points.size(); i++) {
        sum += (points[i] - points[i - 1]).length();
    }
    arc_length = sum;
    return sum;
}

Vector2 PolyLine::get_curve_point(float t) const
{
    int n = (int)points.size();
    if (n == 0) {
        return Vector2(0, 0);
    }
    // A NaN parameter is treated like one before the start.
    if (n == 1 || !(t >= 0.0f)) {
        return points[0];
    }
    if (t >= 1.0f) {
        return points[n - 1];
    }

    float u = t * (float)(n - 1);
    int seg = (int)u;
    if (seg > n - 2) {
        // t just below 1 rounded up to the last point's parameter
        return points[n - 1];
    }
    float f = u - std::floor(u);

    const Vector2 &p0 = points[seg > 0 ? seg - 1 : 0];
    const Vector2 &p1 = points[seg];
    const Vector2 &p2 = points[seg + 1];
    const Vector2 &p3 = points[seg < n - 2 ? seg + 2 : seg + 1];

    return Vector2(catmull_rom_spline(p0.x, p1.x, p2.x, p3.x, f), catmull_rom_spline(p0.y, p1.y, p2.y, p3.y, f));
}

Vector2 PolyLine::get_curve_normal(float t) const
{
    // t +- 0.01 in double, one rounding to float (t + 0.01f would round 0.01 first).
    Vector2 a = get_curve_point((float)((double)t + 0.01));
    Vector2 b = get_curve_point((float)((double)t - 0.01));
    Vector2 d = (a - b).normalized();
    return Vector2(-d.y, d.x);
}

int PolyLine::get_quad_count(float samples_per_unit) const
{
    double s = (double)get_length() * (double)samples_per_unit;
    // truncation toward zero; anything that does not fit (or NaN) saturates
    int si;
    if (!(s == s) || s <= 0.0) {
        si = 0;
    } else if (s >= (double)INT_MAX) {
        si = INT_MAX;
    } else {
        si = (int)s;
    }
    return (si > 2 ? si : 2) - 1;
}

void PolyLine::emit_quads(float samples_per_unit, StrokeVertexSink sink, void *ctx) const
{
    emit_quad_count(get_quad_count(samples_per_unit), sink, ctx);
}

void PolyLine::emit_quad_count(int n, StrokeVertexSink sink, void *ctx) const
{
    n = n > 1 ? n : 1;
    float dt = 1.0f / (float)n;
    float rad = width * 0.5f;

    // Each sample is evaluated once: the end of quad i is the start of quad
    // i + 1 (the same parameter, computed the same way).
    Vector2 pt1 = get_curve_point(0.0f);
    Vector2 nrm1 = get_curve_normal(0.0f);
    for (int i = 0; i < n; i++) {
        float t1 = (float)(i + 1) * dt;
        Vector2 pt0 = pt1;
        Vector2 nrm0 = nrm1;
        pt1 = get_curve_point(t1);
        nrm1 = get_curve_normal(t1);

        Vector2 quad[4] = {pt0 - nrm0 * rad, pt1 - nrm1 * rad, pt1 + nrm1 * rad, pt0 + nrm0 * rad};
        for (int j = 0; j < 4; j++) {
            StrokeVertex v;
            // Texture coordinates in double, converted to 16.16 once, with no float rounding between.
            v.s = to_fixed((double)quad[j].x * (1.0 / 2.66666) + 0.5);
            v.t = to_fixed(1.5 - 0.5 * (double)quad[j].y);
            v.x = to_fixed(quad[j].x);
            v.y = to_fixed(quad[j].y);
            sink(ctx, v);
        }
    }
}

void PolyLine::draw(float samples_per_unit, const Color *col) const
{
    const Color &c = col ? *col : color;
    glBegin(GL_QUADS);
    glColor4x(to_fixed(c.x), to_fixed(c.y), to_fixed(c.z), 0x10000);
    // The vertices of emit_quads, computed once per change of the line.
    for (const StrokeVertex &v : get_geometry(samples_per_unit).verts) {
        glTexCoord3x(v.s, v.t, 0);
        glVertex3x(v.x, v.y, 0);
    }
    glEnd();
}
