/*
 * Checks shapes and constraints as objects on their own, without putting them in a space:
 * defaults, setters, geometry, and what they answer when no body is attached. The shape tests
 * attach their shapes to one body held by the fixture, while the constraint tests make their own
 * bodies or leave them out. Bad input must not abort: a wrong index gets a fixed answer and a
 * rejected value leaves the former one in place, though a bias coefficient above 1 is clamped
 * instead.
 */
#include "helpers.h"

#include <chipmunk/chipmunk.h>
#include <gtest/gtest.h>

namespace {

// Holds the body that the shapes attach to, made anew for each test. Its mass of 3 enters the
// moments expected below. Shapes local to a test are destroyed before the fixture, so the body
// outlives them.
class ShapeTest : public ::testing::Test {
protected:
    Body body{3, 1};
};

TEST_F(ShapeTest, DefaultsOfEveryKind)
{
    std::vector<Vector2> c = box_corners(1, 1);
    Circle circle(&body, 0.5f, Vector2(0.1f, 0));
    Segment seg(&body, Vector2(-1, 0), Vector2(1, 0), 0.1f);
    Poly poly(&body, c.data(), 4);
    Shape *all[] = {&circle, &seg, &poly};
    // Going through the base pointer holds all three kinds to the same defaults.
    for (Shape *s : all) {
        EXPECT_EQ(s->get_group(), 0u);
        EXPECT_EQ(s->get_collision_type(), 0u);
        // A new shape is in layers 0 to 15 and in none of the upper sixteen.
        EXPECT_EQ(s->get_layer_mask(), 0xFFFFu);
        EXPECT_EQ(s->get_elasticity(), 0.0f);
        EXPECT_EQ(s->get_friction(), 0.0f);
        EXPECT_EQ(s->get_body(), &body);
        // The library's shape exists from construction on, before any space is involved.
        EXPECT_NE(s->chipmunk_shape(), nullptr);
        EXPECT_EQ(s->get_space(), nullptr);
    }
}

TEST_F(ShapeTest, LayersGroupsAndSurface)
{
    Circle s(&body, 0.5f, Vector2());
    for (int l = 0; l < 32; l++) EXPECT_EQ(s.in_layer(l), l < 16) << l;
    s.add_to_layer(20);
    EXPECT_EQ(s.get_layer_mask(), 0xFFFFu | (1u << 20));
    EXPECT_TRUE(s.in_layer(20));
    s.remove_from_layer(0);
    EXPECT_FALSE(s.in_layer(0));
    EXPECT_EQ(s.get_layer_mask(), (0xFFFFu | (1u << 20)) & ~1u);
    s.add_to_layer(31);
    EXPECT_TRUE(s.in_layer(31));
    // Layer 31 is the top bit of the mask; shifting it down shows that it was set as an unsigned
    // bit.
    EXPECT_EQ(s.get_layer_mask() >> 31, 1u);
    // out-of-range layer numbers are ignored
    unsigned int m = s.get_layer_mask();
    // Shifting a 32-bit value by 32 or by a negative count is undefined in C++, so the range has
    // to be checked before the bit is formed.
    s.add_to_layer(32);
    s.add_to_layer(-1);
    s.remove_from_layer(40);
    EXPECT_EQ(s.get_layer_mask(), m);
    EXPECT_FALSE(s.in_layer(-1));
    EXPECT_FALSE(s.in_layer(32));
    // Replaces the mask as a whole: layers 20 and 31, added above, are gone afterwards.
    s.set_layer_mask(0xF0u);
    EXPECT_EQ(s.get_layer_mask(), 0xF0u);

    s.set_group(7);
    s.set_collision_type(3);
    EXPECT_EQ(s.get_group(), 7u);
    EXPECT_EQ(s.get_collision_type(), 3u);

    s.set_elasticity(0.9f);
    s.set_friction(0.7f);
    // Negative, NaN and infinite values are dropped, not clamped, so 0.9 and 0.7 must survive.
    s.set_elasticity(-1.0f);
    s.set_friction(NAN);
    s.set_friction(INFINITY);
    EXPECT_FLOAT_EQ(s.get_elasticity(), 0.9f);
    EXPECT_FLOAT_EQ(s.get_friction(), 0.7f);
}

TEST_F(ShapeTest, GeometryAndMoments)
{
    Circle circle(&body, 0.5f, Vector2(0.25f, 0));
    EXPECT_EQ(circle.get_radius(), 0.5f);
    EXPECT_EQ(circle.get_center(), Vector2(0.25f, 0));
    // 3 * 0.5^2 = 0.75. calc_moment_circle would add a parallel-axis term for an offset passed to
    // it.
    EXPECT_FLOAT_EQ(circle.calc_moment(), 3 * 0.25f);  // centre offset not included
    circle.set_radius(1);
    circle.set_center(Vector2(0, 1));
    EXPECT_EQ(circle.get_radius(), 1.0f);
    EXPECT_EQ(circle.get_center(), Vector2(0, 1));

    Segment seg(&body, Vector2(-1, 0), Vector2(1, 0), 0.1f);
    EXPECT_EQ(seg.get_endpoint(0), Vector2(-1, 0));
    EXPECT_EQ(seg.get_endpoint(1), Vector2(1, 0));
    // An index other than 0 or 1 answers the zero vector.
    EXPECT_EQ(seg.get_endpoint(2), Vector2(0, 0));
    EXPECT_EQ(seg.get_endpoint(-1), Vector2(0, 0));
    EXPECT_FLOAT_EQ(seg.get_radius(), 0.1f);
    // 3 * 2^2 / 12 = 1; the segment's radius of 0.1 does not enter.
    EXPECT_FLOAT_EQ(seg.calc_moment(), 1.0f);
    seg.set_endpoints(Vector2(0, 0), Vector2(2, 0));
    seg.set_radius(0.2f);
    EXPECT_EQ(seg.get_endpoint(1), Vector2(2, 0));
    EXPECT_FLOAT_EQ(seg.get_radius(), 0.2f);

    std::vector<Vector2> c = box_corners(1, 0.5f);
    Poly poly(&body, c.data(), 4);
    EXPECT_EQ(poly.get_vertex_count(), 4);
    EXPECT_FLOAT_EQ(poly.calc_moment(), 3 * 1.25f / 12);
    std::vector<Vector2> tri = {Vector2(0, 1), Vector2(1, -1), Vector2(-1, -1)};
    // New vertex data may change the count, after which index 3 is just past the end.
    poly.set_vertex_data(tri.data(), 3);
    EXPECT_EQ(poly.get_vertex_count(), 3);
    EXPECT_EQ(poly.get_vertex(3), Vector2(0, 0));

    // detached shapes answer 0
    circle.remove_from_body();
    seg.remove_from_body();
    poly.remove_from_body();
    EXPECT_EQ(circle.get_body(), nullptr);
    EXPECT_EQ(circle.calc_moment(), 0.0f);
    EXPECT_EQ(seg.calc_moment(), 0.0f);
    EXPECT_EQ(poly.calc_moment(), 0.0f);
    // The mass comes from the body, so attaching the shape again makes the moment non-zero.
    poly.add_to_body(&body);
    EXPECT_EQ(poly.get_body(), &body);
    EXPECT_NE(poly.calc_moment(), 0.0f);
}

TEST_F(ShapeTest, ContainsPointAtTheBodysPose)
{
    std::vector<Vector2> c = box_corners(1, 1);
    Poly clockwise(&body, c.data(), 4);
    Circle circle(&body, 0.5f, Vector2(2, 0));
    // The corners are listed clockwise; an inside test that relied on the opposite winding would
    // reject this point.
    EXPECT_TRUE(clockwise.contains_point(Vector2(0.2f, 0.3f)));
    EXPECT_FALSE(clockwise.contains_point(Vector2(0.6f, 0)));
    EXPECT_TRUE(circle.contains_point(Vector2(2.4f, 0)));
    EXPECT_FALSE(circle.contains_point(Vector2(0, 0)));
    // No space update follows the move, so the point test has to use the body's current pose
    // rather than one kept from earlier.
    body.set_position(Vector2(10, 0));
    EXPECT_TRUE(clockwise.contains_point(Vector2(10.2f, 0.3f)));
    EXPECT_FALSE(clockwise.contains_point(Vector2(0.2f, 0.3f)));
}

TEST_F(ShapeTest, DegeneratePolygonsDoNotAbort)
{
    Vector2 one(0.5f, 0.5f);
    Poly empty(&body, nullptr, 0);
    Poly point(&body, &one, 1);
    std::vector<Vector2> line = {Vector2(0, 0), Vector2(1, 0), Vector2(2, 0)};
    Poly flat(&body, line.data(), 3);
    // Only lower bounds are checked, so how the wrapper fills in for missing vertices stays open.
    // Of the three points on one line, the middle one may be dropped.
    EXPECT_GE(empty.get_vertex_count(), 1);
    EXPECT_GE(point.get_vertex_count(), 1);
    EXPECT_GE(flat.get_vertex_count(), 2);
}

TEST(ConstraintTest, BodiesAndIndexAnswers)
{
    Body b1(1, 1), b2(1, 1);
    RotLimit rl(&b1, &b2, -1, 1);
    EXPECT_EQ(rl.get_body(0), &b1);
    EXPECT_EQ(rl.get_body(1), &b2);
    EXPECT_EQ(rl.get_body(2), nullptr);
    EXPECT_EQ(rl.get_body(-1), nullptr);
    rl.set_bodies(&b2, &b1);
    EXPECT_EQ(rl.get_body(0), &b2);
    // Swapping the bodies must reach the library's own constraint, not just the wrapper's
    // pointers.
    EXPECT_EQ(cpConstraintGetBodyA(rl.chipmunk_constraint()), b2.chipmunk_body());
    EXPECT_EQ(cpConstraintGetBodyB(rl.chipmunk_constraint()), b1.chipmunk_body());

    // A joint can be made without bodies and keeps its limits meanwhile.
    RotLimit loose(-0.5f, 0.5f);
    EXPECT_EQ(loose.get_body(0), nullptr);
    EXPECT_EQ(loose.get_body(1), nullptr);
    EXPECT_FLOAT_EQ(loose.get_limit_min(), -0.5f);
    EXPECT_FLOAT_EQ(loose.get_limit_high(), 0.5f);
    loose.set_limits(-2, 3);
    EXPECT_FLOAT_EQ(loose.get_limit_min(), -2.0f);
    EXPECT_FLOAT_EQ(loose.get_limit_high(), 3.0f);
}

TEST(ConstraintTest, MaxForceAndBias)
{
    PivotJoint pj(Vector2(0, 0));
    // Infinity means that the force is not capped.
    EXPECT_EQ(pj.get_max_force(), INFINITY);
    EXPECT_FLOAT_EQ(pj.get_bias_coef(), 0.1f);
    pj.set_max_force(100);
    pj.set_max_force(-1);
    pj.set_max_force(NAN);
    EXPECT_EQ(pj.get_max_force(), 100.0f);
    pj.set_bias_coef(0.3f);
    pj.set_bias_coef(NAN);
    EXPECT_FLOAT_EQ(pj.get_bias_coef(), 0.3f);
    // The coefficient is the share of the error corrected per step, so anything above 1 becomes 1,
    // the whole error.
    pj.set_bias_coef(2.0f);
    EXPECT_FLOAT_EQ(pj.get_bias_coef(), 1.0f);
}

TEST(ConstraintTest, PivotAnchors)
{
    Body b1(1, 1), b2(1, 1);
    b2.set_position(Vector2(1, 0));
    PivotJoint pj(&b1, &b2, Vector2(0.5f, 0));
    // A single pivot is a world point, converted into each body's frame: (0.5, 0) stays as it is
    // for b1 at the origin and becomes (-0.5, 0) for b2 at (1, 0).
    EXPECT_EQ(pj.get_pivot(0), Vector2(0.5f, 0));
    EXPECT_EQ(pj.get_pivot(1), Vector2(-0.5f, 0));
    // Unlike get_body, an index out of range answers the second anchor here.
    EXPECT_EQ(pj.get_pivot(7), Vector2(-0.5f, 0));
    EXPECT_EQ(pj.get_body(0), &b1);
    EXPECT_EQ(pj.get_body(1), &b2);

    // rotated body: the anchor is the pivot in the body's own frame
    b2.set_angle(static_cast<float>(M_PI / 2));
    PivotJoint rot(&b1, &b2, Vector2(1, 1));
    // From b2 at (1, 0) the pivot (1, 1) lies at (0, 1); turning that back by 90 degrees gives (1,
    // 0).
    EXPECT_NEAR(rot.get_pivot(1).x, 1.0f, 1e-6f);
    EXPECT_NEAR(rot.get_pivot(1).y, 0.0f, 1e-6f);

    // Two points are taken as anchors already in each body's frame, so b2's position and angle do
    // not change (3, 4).
    PivotJoint two(&b1, &b2, Vector2(1, 2), Vector2(3, 4));
    EXPECT_EQ(two.get_pivot(0), Vector2(1, 2));
    EXPECT_EQ(two.get_pivot(1), Vector2(3, 4));
    PivotJoint free2(Vector2(1, 2), Vector2(3, 4));
    EXPECT_EQ(free2.get_pivot(1), Vector2(3, 4));
    EXPECT_EQ(free2.get_body(0), nullptr);
    // Without bodies there is no pose to convert by, so both anchors take the point as given.
    PivotJoint free1(Vector2(5, 6));
    EXPECT_EQ(free1.get_pivot(0), Vector2(5, 6));
    EXPECT_EQ(free1.get_pivot(1), Vector2(5, 6));
    free1.set_pivot(Vector2(1, 1), Vector2(2, 2));
    EXPECT_EQ(free1.get_pivot(0), Vector2(1, 1));
    EXPECT_EQ(free1.get_pivot(1), Vector2(2, 2));
    free1.set_pivot(Vector2(9, 9));
    EXPECT_EQ(free1.get_pivot(0), Vector2(9, 9));
    EXPECT_EQ(free1.get_pivot(1), Vector2(9, 9));
}

TEST(ConstraintTest, SpringParameters)
{
    Body b1(1, 1), b2(1, 1);
    Spring sp(&b1, &b2, 1.5f, 20, 0.5f);
    // Unless set, the anchors sit at the origins of the two bodies.
    EXPECT_EQ(sp.get_anchor(0), Vector2(0, 0));
    EXPECT_EQ(sp.get_anchor(1), Vector2(0, 0));
    EXPECT_FLOAT_EQ(sp.get_rest_length(), 1.5f);
    EXPECT_FLOAT_EQ(sp.get_stiffness(), 20);
    EXPECT_FLOAT_EQ(sp.get_damping(), 0.5f);
    sp.set_anchors(Vector2(1, 0), Vector2(0, 1));
    EXPECT_EQ(sp.get_anchor(0), Vector2(1, 0));
    EXPECT_EQ(sp.get_anchor(1), Vector2(0, 1));
    sp.set_anchor(1, Vector2(2, 2));
    // Indices other than 0 and 1 are ignored when setting and answer the zero vector when reading.
    sp.set_anchor(2, Vector2(9, 9));
    sp.set_anchor(-1, Vector2(9, 9));
    EXPECT_EQ(sp.get_anchor(0), Vector2(1, 0));
    EXPECT_EQ(sp.get_anchor(1), Vector2(2, 2));
    EXPECT_EQ(sp.get_anchor(2), Vector2(0, 0));
    sp.set_stiffness(5);
    sp.set_rest_length(0.5f);
    sp.set_damping(0.1f);
    sp.set_stiffness(NAN);
    EXPECT_FLOAT_EQ(sp.get_stiffness(), 5);
    EXPECT_FLOAT_EQ(sp.get_rest_length(), 0.5f);
    EXPECT_FLOAT_EQ(sp.get_damping(), 0.1f);
    Spring loose(1, 2, 3);
    EXPECT_EQ(loose.get_body(0), nullptr);
}

}  // namespace
