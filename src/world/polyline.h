// PolyLine: a drawn crayle stroke - an ordered list of recorded points with
// a colour and a width, smoothed along a uniform Catmull-Rom curve when drawn.
#ifndef SCRAWLIX_POLYLINE_H_
#define SCRAWLIX_POLYLINE_H_

#include <vector>

#include <math/vector.h>

// One vertex of the stroke geometry as it is handed to the renderer:
// position and texture coordinates in 16.16 fixed point.
struct StrokeVertex {
    int s, t;  // texture coordinates (third coordinate is always 0)
    int x, y;  // position (z is always 0)
};

// The vertices of a stroke (four per quad, in emission order) with the
// bounds of their positions, for samples_per_unit quads per unit.
struct StrokeGeometry {
    bool valid = false;
    float samples_per_unit = 0;
    std::vector<StrokeVertex> verts;
    int min_x = 0, min_y = 0, max_x = 0, max_y = 0;
};

// Receives the stroke vertices in emission order, four per quad.
typedef void (*StrokeVertexSink)(void *ctx, const StrokeVertex &v);

class PolyLine {
public:
    PolyLine();

    // Appends pt unless the line has points already and pt lies closer than
    // min_dist to the last one.
    void add_point(const Vector2 &pt, float min_dist);
    void set_point(int idx, const Vector2 &pt);
    const Vector2 &get_point(int idx) const;
    int get_point_count() const;

    void set_width(float width);
    float get_width() const;
    void set_color(const Color &col);
    const Color &get_color() const;

    // Length of the polygonal line through the points (cached).
    float get_length() const;

    // Point of the smooth curve; t runs from 0 to 1 over the whole line,
    // in equal shares per segment.
    Vector2 get_curve_point(float t) const;
    // Unit normal of the curve at t: the tangent turned counter-clockwise.
    Vector2 get_curve_normal(float t) const;

    // Number of quads draw(samples_per_unit) emits.
    int get_quad_count(float samples_per_unit) const;
    // Emits the stroke geometry (GL_QUADS with colour, texture coordinates
    // and vertices), in col when given, else in the line's colour. Binds no
    // texture and enables nothing.
    void draw(float samples_per_unit, const Color *col = nullptr) const;
    // The geometry draw() emits, vertex by vertex, to any sink.
    void emit_quads(float samples_per_unit, StrokeVertexSink sink, void *ctx) const;
    // The same for exactly `quads` quads (at least 1) along the curve.
    void emit_quad_count(int quads, StrokeVertexSink sink, void *ctx) const;

    // The geometry of emit_quads(samples_per_unit), kept until the line
    // changes (the fast drawing path draws from it).
    const StrokeGeometry &get_geometry(float samples_per_unit) const;
    // Changes whenever the points, width or colour change; never the same
    // for two different lines or two states of one line.
    unsigned long long get_revision() const;

private:
    Color color;
    float width;
    std::vector<Vector2> points;
    mutable float arc_length;
    unsigned long long revision;
    mutable StrokeGeometry geometry;

    void changed();
};

#endif
