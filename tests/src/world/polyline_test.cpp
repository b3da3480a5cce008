// PolyLine: point recording, length cache, curve, normal and stroke geometry.
#include <gtest/gtest.h>

#include <vector>

#include "polyline.h"

namespace {

// Flattens the emitted stroke into one vector, where every four consecutive vertices form a quad;
// the tests below rely on that grouping.
std::vector<StrokeVertex> collect(const PolyLine &line, float samples_per_unit)
{
    std::vector<StrokeVertex> out;
    // The lambda captures nothing, so the output vector travels through ctx, and the pointer
    // passed must have exactly the type the cast names.
    line.emit_quads(
        samples_per_unit,
        [](void *ctx, const StrokeVertex &v) { static_cast<std::vector<StrokeVertex> *>(ctx)->push_back(v); }, &out);
    return out;
}

PolyLine make_line(std::initializer_list<Vector2> pts, float width = 0.1f)
{
    PolyLine line;
    for (const Vector2 &p : pts) {
        // A minimum distance of 0 keeps every point, including the repeated ones that the
        // zero-length cases need.
        line.add_point(p, 0);
    }
    line.set_width(width);
    return line;
}

// what the stroke geometry must send for a world coordinate
int fx(float v) { return (int)((double)v * 65536.0); }

}  // namespace

TEST(PolyLine, StartsEmptyWhiteAndThin)
{
    PolyLine line;
    EXPECT_EQ(line.get_point_count(), 0);
    EXPECT_FLOAT_EQ(line.get_width(), 0.1f);
    EXPECT_EQ(line.get_color(), Color(1, 1, 1, 1));
    EXPECT_EQ(line.get_length(), 0.0f);
    // With no points there is nothing to interpolate, and the curve answers with the origin.
    EXPECT_EQ(line.get_curve_point(0.5f), Vector2(0, 0));
}

TEST(PolyLine, AddPointKeepsMinimumDistance)
{
    PolyLine line;
    line.add_point(Vector2(0, 0), 0.5f);  // the first point is always kept
    EXPECT_EQ(line.get_point_count(), 1);
    line.add_point(Vector2(0.3f, 0.3f), 0.5f);  // closer than 0.5
    EXPECT_EQ(line.get_point_count(), 1);
    // The offset (0.3, 0.4) has length sqrt(0.09 + 0.16) = 0.5, so this pins the limit as
    // inclusive: a point at exactly min_dist is kept.
    line.add_point(Vector2(0.3f, 0.4f), 0.5f);  // exactly 0.5 away
    ASSERT_EQ(line.get_point_count(), 2);
    EXPECT_EQ(line.get_point(1), Vector2(0.3f, 0.4f));
    line.add_point(Vector2(0.3f, 0.4f), 0);  // min_dist 0 keeps duplicates
    EXPECT_EQ(line.get_point_count(), 3);
}

TEST(PolyLine, LengthIsCachedAndInvalidatedByChanges)
{
    PolyLine line = make_line({Vector2(0, 0), Vector2(3, 4), Vector2(3, 0)});
    // The segments measure 5 and 4. Asking for the length here fills the cache, so a stale value
    // would show up after the changes below.
    EXPECT_FLOAT_EQ(line.get_length(), 9.0f);
    line.add_point(Vector2(3, 1), 0);
    EXPECT_FLOAT_EQ(line.get_length(), 10.0f);
    // Moving the last point from (3, 1) to (3, 2) stretches the final segment from 1 to 2, giving
    // 5 + 4 + 2 = 11.
    line.set_point(3, Vector2(3, 2));
    EXPECT_FLOAT_EQ(line.get_length(), 11.0f);
    const PolyLine copy = line;  // works on a read-only line as well
    EXPECT_FLOAT_EQ(copy.get_length(), 11.0f);
}

TEST(PolyLine, CurveOfTwoPointsIsTheSegment)
{
    PolyLine line = make_line({Vector2(0, 0), Vector2(1, 0)});
    struct Case {
        float t;
        Vector2 want;
    } cases[] = {
        {0.5f, Vector2(0.5f, 0)}, {-0.2f, Vector2(0, 0)}, {0.0f, Vector2(0, 0)},
        {1.0f, Vector2(1, 0)},    {3.0f, Vector2(1, 0)},
    };
    // Values of t outside 0 to 1 are clamped to the end points: -0.2 gives the first point and 3
    // gives the last.
    for (const Case &c : cases) {
        Vector2 p = line.get_curve_point(c.t);
        EXPECT_FLOAT_EQ(p.x, c.want.x) << "t=" << c.t;
        EXPECT_FLOAT_EQ(p.y, c.want.y) << "t=" << c.t;
    }
    Vector2 n = line.get_curve_normal(0.5f);
    EXPECT_FLOAT_EQ(n.x, 0.0f);
    EXPECT_FLOAT_EQ(n.y, 1.0f);
    // one-sided near the ends, still along the tangent
    EXPECT_FLOAT_EQ(line.get_curve_normal(0.0f).y, 1.0f);
    EXPECT_FLOAT_EQ(line.get_curve_normal(1.0f).y, 1.0f);
}

TEST(PolyLine, CurvePassesThroughEveryPoint)
{
    // unequal segment lengths: t is shared per segment, not per length
    PolyLine line = make_line({Vector2(0, 0), Vector2(0.1f, 0.5f), Vector2(3, -1)});
    // Two segments share t equally, so 0.5 is exactly the middle point. Sharing by length would
    // put 0.5 inside the second segment, as the lengths are about 0.51 and 3.26.
    EXPECT_EQ(line.get_curve_point(0.5f), Vector2(0.1f, 0.5f));

    PolyLine four = make_line({Vector2(0, 0), Vector2(1, 1), Vector2(2, 0), Vector2(3, 1)});
    // Four points make three segments, so t = 1/3 falls on the second point. A float cannot hold
    // 1/3 exactly, hence the tolerance.
    Vector2 p = four.get_curve_point(1.0f / 3.0f);
    EXPECT_NEAR(p.x, 1.0f, 1e-5f);
    EXPECT_NEAR(p.y, 1.0f, 1e-5f);
    // just below 1 the curve ends at the last point, never beyond it
    Vector2 end = four.get_curve_point(0.99999994f);
    // The t used here is the largest float below 1, so it takes the interpolating path rather than
    // the clamp at the end.
    EXPECT_NEAR(end.x, 3.0f, 1e-4f);
    EXPECT_NEAR(end.y, 1.0f, 1e-4f);
}

TEST(PolyLine, CurveUsesCatmullRomBetweenPoints)
{
    // interior segment of four points: uniform Catmull-Rom at f = 0.5
    PolyLine line = make_line({Vector2(0, 0), Vector2(1, 1), Vector2(2, 1), Vector2(3, 0)});
    // Here t = 0.5 over three segments is 1.5, which selects the middle segment at f = 0.5.
    Vector2 p = line.get_curve_point(0.5f);
    // 0.5 * (2*1 + (1-0)*0.5 + (0-5+4-0)*0.25 + (3-0-3+0)*0.125) = 1.125
    EXPECT_FLOAT_EQ(p.x, 1.5f);
    EXPECT_FLOAT_EQ(p.y, 1.125f);
}

// The normal is the unit tangent (x, y) turned to (-y, x). For the third case the direction (0, 2)
// becomes (0, 1) and then (-1, 0), so the length of the segment does not matter.
TEST(PolyLine, NormalTurnsTangentCounterClockwise)
{
    struct Case {
        Vector2 a, b, want;
    } cases[] = {
        {Vector2(0, 0), Vector2(1, 0), Vector2(0, 1)},
        {Vector2(1, 0), Vector2(0, 0), Vector2(0, -1)},
        {Vector2(0, 0), Vector2(0, 2), Vector2(-1, 0)},
    };
    for (const Case &c : cases) {
        PolyLine line = make_line({c.a, c.b});
        Vector2 n = line.get_curve_normal(0.5f);
        EXPECT_NEAR(n.x, c.want.x, 1e-6f);
        EXPECT_NEAR(n.y, c.want.y, 1e-6f);
    }
}

// The sample count s is length times density, truncated, and the stroke has s - 1 quads but at
// least one. For example 0.2 * 16 = 3.2 gives s = 3 and two quads.
TEST(PolyLine, QuadCountFollowsLength)
{
    struct Case {
        float len, spu;
        int quads;
    } cases[] = {
        {0.1f, 16, 1},                   // s = 1
        {1.0f, 16, 15},                  // s = 16
        {0.0f, 16, 1},    {1.0f, 0, 1},  // density 0: one quad
        {0.2f, 16, 2},                   // s = 3
        {1.0f, 200, 199},
    };
    for (const Case &c : cases) {
        PolyLine line = make_line({Vector2(0, 0), Vector2(c.len, 0)});
        EXPECT_EQ(line.get_quad_count(c.spu), c.quads) << c.len << " " << c.spu;
        // Neighbouring quads do not share vertices, so the number emitted must be four times the
        // count that get_quad_count announces.
        EXPECT_EQ(collect(line, c.spu).size(), (size_t)c.quads * 4) << c.len << " " << c.spu;
    }
}

TEST(PolyLine, StraightStrokeIsOneSquareQuad)
{
    PolyLine line = make_line({Vector2(0, 0), Vector2(1, 0)}, 0.05f);
    std::vector<StrokeVertex> v = collect(line, 0);
    ASSERT_EQ(v.size(), 4u);
    // Corners start at the right-hand side of the first point, go along to the end, then return on
    // the left. Half of the width 0.05 lies on each side.
    const float corners[4][2] = {{0, -0.025f}, {1, -0.025f}, {1, 0.025f}, {0, 0.025f}};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(v[i].x, fx(corners[i][0])) << i;
        EXPECT_EQ(v[i].y, fx(corners[i][1])) << i;
    }
}

TEST(PolyLine, QuadsAreCounterClockwiseWhicheverWayTheLineRuns)
{
    PolyLine fwd = make_line({Vector2(0, 0), Vector2(1, 0.3f), Vector2(2, 0)});
    PolyLine back = make_line({Vector2(2, 0), Vector2(1, 0.3f), Vector2(0, 0)});
    // Reversing the line also reverses its normal, so the winding has to come out the same for
    // both directions.
    for (const PolyLine *line : {&fwd, &back}) {
        std::vector<StrokeVertex> v = collect(*line, 16);
        ASSERT_EQ(v.size() % 4, 0u);
        for (size_t q = 0; q < v.size(); q += 4) {
            double area = 0;  // shoelace: positive for counter-clockwise
            for (int i = 0; i < 4; i++) {
                const StrokeVertex &a = v[q + i], &b = v[q + (i + 1) % 4];
                // The products are taken in double because the coordinates are 16.16 fixed point:
                // 2 units is 131072, and a product of two such values overflows an int.
                area += (double)a.x * b.y - (double)b.x * a.y;
            }
            EXPECT_GT(area, 0.0) << "quad " << q / 4;
        }
    }
}

TEST(PolyLine, TextureCoordinatesAreScreenAligned)
{
    // the first vertex lands on world (0, 0)
    PolyLine line = make_line({Vector2(0, 0.025f), Vector2(1, 0.025f)}, 0.05f);
    std::vector<StrokeVertex> v = collect(line, 0);
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0].x, 0);
    EXPECT_EQ(v[0].y, 0);
    // In 16.16 fixed point 32768 is 0.5 and 98304 is 1.5, the texture position of the world
    // origin.
    EXPECT_EQ(v[0].s, 32768);
    EXPECT_EQ(v[0].t, 98304);
    for (const StrokeVertex &sv : v) {
        double x = sv.x / 65536.0, y = sv.y / 65536.0;
        // Texture coordinates depend only on world position, not on distance along the stroke. The
        // tolerance covers the fixed-point step of 1/65536, about 0.000015.
        EXPECT_NEAR(sv.s / 65536.0, x / 2.66666 + 0.5, 1e-4);
        EXPECT_NEAR(sv.t / 65536.0, 1.5 - 0.5 * y, 1e-4);
    }
}

TEST(PolyLine, DegenerateStrokesCollapseInsteadOfOverflowing)
{
    // no normal: every vertex collapses onto one point, nothing is visible
    PolyLine one = make_line({Vector2(0.5f, 0.5f)});
    PolyLine zero = make_line({Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f)});
    for (const PolyLine *line : {&one, &zero}) {
        std::vector<StrokeVertex> v = collect(*line, 16);
        // A length of zero still yields the minimum of one quad, so the vertices exist but enclose
        // no area.
        ASSERT_EQ(v.size(), 4u);
        for (const StrokeVertex &sv : v) {
            EXPECT_EQ(sv.x, v[0].x);
            EXPECT_EQ(sv.y, v[0].y);
        }
    }
    // far beyond the fixed range: saturates (sanitizers catch an overflow)
    PolyLine far = make_line({Vector2(1e30f, 0), Vector2(-1e30f, 1)});
    std::vector<StrokeVertex> v = collect(far, 0);
    ASSERT_EQ(v.size(), 4u);
    // The line runs from right to left, so the start corner saturates at the largest int and the
    // end corner at the smallest.
    EXPECT_EQ(v[0].x, 2147483647);
    EXPECT_EQ(v[1].x, -2147483647 - 1);
}
