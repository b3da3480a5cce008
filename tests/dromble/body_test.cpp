/*
 * Checks the moment helpers and the Body wrapper against numbers worked out by hand. The moment
 * tests call free functions; the body tests set state on a Body and read it back through its
 * getters. Two of them also step the body in a SimSpace and remove it again before they return,
 * since it lives on the stack. Finite input has to arrive unchanged, while non-finite input is
 * either dropped or, for mass and moment, turned into an immovable or non-rotating body.
 */
#include "helpers.h"

#include <chipmunk/chipmunk.h>
#include <gtest/gtest.h>

namespace {

TEST(Moments, DescribedValues)
{
    // The circle's mass counts as lying on its rim: 2 * 0.5^2 = 0.5. The wheel with inner radius 0
    // is a full disc and gets half of that.
    EXPECT_FLOAT_EQ(calc_moment_circle(2, 0.5f, Vector2(0, 0)), 0.5f);
    EXPECT_FLOAT_EQ(calc_moment_wheel(2, 0, 0.5f, Vector2(0, 0)), 0.25f);
    // A thin rod about its middle: 3 * 2^2 / 12 = 1.
    EXPECT_FLOAT_EQ(calc_moment_segment(3, Vector2(-1, 0), Vector2(1, 0)), 1.0f);
    // parallel-axis terms
    EXPECT_FLOAT_EQ(calc_moment_circle(2, 0.5f, Vector2(3, 4)), 0.5f + 2 * 25.0f);
    EXPECT_FLOAT_EQ(calc_moment_wheel(2, 1, 3, Vector2(0, 1)), 0.5f * 2 * 10 + 2);
    // The offset runs to the rod's midpoint (2, 1), whose squared distance is 5.
    EXPECT_FLOAT_EQ(calc_moment_segment(1, Vector2(1, 1), Vector2(3, 1)), 4.0f / 12 + 5);
}

TEST(Moments, PolygonEitherWinding)
{
    std::vector<Vector2> cw = box_corners(1.0f, 0.5f);
    std::vector<Vector2> ccw(cw.rbegin(), cw.rend());
    // Mass times (w^2 + h^2) / 12; a signed-area formula must give the same positive value for
    // both vertex orders.
    float expect = 2.0f * (1.0f + 0.25f) / 12.0f;
    EXPECT_FLOAT_EQ(calc_moment_polygon(2, cw.data(), 4, Vector2()), expect);
    EXPECT_FLOAT_EQ(calc_moment_polygon(2, ccw.data(), 4, Vector2()), expect);
    EXPECT_FLOAT_EQ(calc_moment_polygon(2, cw.data(), 4, Vector2(1, 0)), expect + 2.0f);
    // Without vertices the answer is 0, and the null pointer must not be read.
    EXPECT_EQ(calc_moment_polygon(2, nullptr, 4, Vector2()), 0.0f);
    EXPECT_EQ(calc_moment_polygon(2, cw.data(), 0, Vector2()), 0.0f);
}

TEST(BodyTest, InitialisesTheLibraryOnce)
{
    Body b(1, 1);
    EXPECT_TRUE(dromble_was_initialized);
}

TEST(BodyTest, MassAndMomentGoThroughTheLibrary)
{
    Body b(2, 3);
    EXPECT_FALSE(b.is_static());
    EXPECT_EQ(b.get_mass(), 2.0f);
    EXPECT_EQ(b.get_inertia(), 3.0f);
    b.set_mass(4);
    b.set_inertia(8);
    EXPECT_EQ(b.get_mass(), 4.0f);
    EXPECT_EQ(b.get_inertia(), 8.0f);
    // the cached inverses follow: an impulse of 4 gives velocity 1
    b.apply_impulse(Vector2(4, 0), Vector2(0, 0));
    EXPECT_EQ(b.get_velocity(), Vector2(1, 0));
    // values the library cannot take are ignored
    const float bad[] = {0.0f, -1.0f, NAN, -INFINITY};
    // Positive infinity is not in the list: set_mass accepts it and makes the body immovable, as
    // the next test shows.
    for (float v : bad) {
        b.set_mass(v);
        b.set_inertia(v);
    }
    EXPECT_EQ(b.get_mass(), 4.0f);
    EXPECT_EQ(b.get_inertia(), 8.0f);
}

TEST(BodyTest, InfiniteMassGivesAnImmovableBody)
{
    Body ground(INFINITY, INFINITY);
    EXPECT_TRUE(ground.is_static());
    EXPECT_EQ(ground.get_mass(), INFINITY);
    EXPECT_EQ(ground.get_inertia(), INFINITY);
    ground.apply_impulse(Vector2(1, 1), Vector2(1, 0));
    ground.set_velocity(Vector2(5, 5));
    EXPECT_EQ(ground.get_velocity(), Vector2(0, 0));
    // Immovable bodies ignore impulses and velocities but can still be placed by hand.
    ground.set_position(Vector2(1, 2));
    EXPECT_EQ(ground.get_position(), Vector2(1, 2));

    // and back: a finite mass makes it movable (not rotating until a moment is set)
    Body b(1, 1);
    b.set_mass(INFINITY);
    EXPECT_TRUE(b.is_static());
    b.set_mass(2);
    EXPECT_FALSE(b.is_static());
    EXPECT_EQ(b.get_mass(), 2.0f);
    // The moment of 1 from the constructor does not come back with the finite mass; callers must
    // set it again.
    EXPECT_EQ(b.get_inertia(), INFINITY);
    b.set_inertia(5);
    EXPECT_EQ(b.get_inertia(), 5.0f);

    // masses the library would abort on
    Body zero(0, 0), nan_mass(NAN, 1);
    EXPECT_TRUE(zero.is_static());
    EXPECT_TRUE(nan_mass.is_static());
    Body no_moment(1, 0);
    EXPECT_EQ(no_moment.get_inertia(), INFINITY);
}

TEST(BodyTest, StateSettersIgnoreNonFiniteValues)
{
    Body b(1, 1);
    b.set_position(Vector2(1, 2));
    b.set_velocity(Vector2(3, 4));
    b.set_angle(0.5f);
    b.set_angular_velocity(2);
    // One bad component rejects the whole vector, so the finite 0 beside it must not be stored
    // either.
    b.set_position(Vector2(NAN, 0));
    b.set_position(Vector2(0, INFINITY));
    b.set_velocity(Vector2(NAN, NAN));
    b.set_angle(NAN);
    b.set_angular_velocity(INFINITY);
    b.apply_impulse(Vector2(NAN, 0), Vector2());
    // The force is finite here and only its offset is not; the call must still add nothing.
    b.apply_force(Vector2(0, 1), Vector2(INFINITY, 0));
    EXPECT_EQ(b.get_position(), Vector2(1, 2));
    EXPECT_EQ(b.get_velocity(), Vector2(3, 4));
    EXPECT_EQ(b.get_angle(), 0.5f);
    EXPECT_EQ(b.get_angular_velocity(), 2.0f);
    EXPECT_EQ(b.get_force(), Vector2(0, 0));
    SimSpace sp;
    sp.add_body(&b);
    sp.update(0.1f);
    sp.remove_body(&b);
}

TEST(BodyTest, ImpulseFormula)
{
    struct Case {
        float m, i;
        Vector2 imp, offs;
    };
    const Case cases[] = {
        {2, 4, Vector2(1, 0), Vector2(0, 1)},
        {0.5f, 0.25f, Vector2(-3, 2), Vector2(0.5f, -0.25f)},
        {10, INFINITY, Vector2(1, 1), Vector2(1, 0)},
    };
    for (const Case &c : cases) {
        Body b(c.m, c.i);
        b.set_position(Vector2(100, -7));  // offsets are relative to the position
        b.apply_impulse(c.imp, c.offs);
        double minv = 1.0 / c.m, iinv = 1.0 / c.i;
        EXPECT_EQ(b.get_velocity(), Vector2(static_cast<float>(c.imp.x * minv), static_cast<float>(c.imp.y * minv)));
        // The cross product of offset and impulse. First case: 0.25 * (0 * 0 - 1 * 1) = -0.25.
        // With an infinite moment the inverse is 0, so the third case does not turn.
        double w = iinv * (static_cast<double>(c.offs.x) * c.imp.y - static_cast<double>(c.offs.y) * c.imp.x);
        EXPECT_EQ(b.get_angular_velocity(), static_cast<float>(w));
    }
}

TEST(BodyTest, ForcesPersistUntilReset)
{
    SimSpace sp;
    sp.set_update_interval(0.01f);
    Body b(2, 1);
    sp.add_body(&b);
    b.apply_force(Vector2(4, 0), Vector2(0, 0));
    b.apply_force(Vector2(0, 1), Vector2(1, 0));  // torque 1
    EXPECT_EQ(b.get_force(), Vector2(4, 1));
    EXPECT_EQ(b.get_torque(), 1.0f);
    sp.update(0.1f);  // 10 steps of 0.01
    // Velocity is force / mass * time: 4 / 2 * 0.1 = 0.2 along x and 1 / 2 * 0.1 = 0.05 along y.
    EXPECT_NEAR(b.get_velocity().x, 0.2f, 1e-5f);
    EXPECT_NEAR(b.get_velocity().y, 0.05f, 1e-5f);
    EXPECT_NEAR(b.get_angular_velocity(), 0.1f, 1e-5f);
    b.reset_forces();
    EXPECT_EQ(b.get_force(), Vector2(0, 0));
    Vector2 v = b.get_velocity();
    // update takes an absolute time, so this runs a further 0.1 s, now without force.
    sp.update(0.2f);
    EXPECT_NEAR(b.get_velocity().x, v.x, 1e-6f);
    sp.remove_body(&b);
}

TEST(BodyTest, FrameConversions)
{
    Body b(1, 1);
    b.set_position(Vector2(1, 2));
    b.set_angle(static_cast<float>(M_PI / 2));
    // A quarter turn takes (1, 0) to (0, 1), and adding the position gives (1, 3).
    Vector2 w = b.local_to_world(Vector2(1, 0));
    EXPECT_NEAR(w.x, 1.0f, 1e-6f);
    EXPECT_NEAR(w.y, 3.0f, 1e-6f);
    Vector2 l = b.world_to_local(Vector2(1, 3));
    EXPECT_NEAR(l.x, 1.0f, 1e-6f);
    EXPECT_NEAR(l.y, 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(b.get_angle(), static_cast<float>(M_PI / 2));

    Body u(1, 1);
    u.set_position(Vector2(0.25f, -0.5f));
    EXPECT_EQ(u.world_to_local(Vector2(1, 1)), Vector2(0.75f, 1.5f));
    EXPECT_EQ(u.local_to_world(Vector2(0.75f, 1.5f)), Vector2(1, 1));
}

}  // namespace
