/*
 * Checks how a simulation space on top of Chipmunk turns the absolute times given to update() into
 * whole fixed steps, and how it registers, finds, removes and destroys bodies, shapes and
 * constraints. The clock tests compare get_step_count() and get_prev_update() after each call,
 * because together they show the steps taken and the time left over. The registration tests share
 * a fixture of one space and three bodies. The ownership tests work with heap objects and count
 * destroyed circles in a static counter that has to be set to zero first.
 */
#include "helpers.h"

#include <chipmunk/chipmunk.h>
#include <gtest/gtest.h>

// The counter is shared by the whole process, so a test that reads it must reset it before
// creating its circles.
int CountedCircle::destroyed = 0;

namespace {

TEST(SimSpaceUpdate, StepsInFixedIntervalsFromAbsoluteTime)
{
    SimSpace sp;
    sp.set_update_interval(0.02f);
    struct Call {
        float sec;
        unsigned long steps_taken;
    };
    // The times are absolute, and the clock stops on the last whole step: 0.03 gives one step
    // (clock 0.02), 0.07 leaves 0.05 to cover and gives two (0.06), 0.09 leaves 0.03 and gives one
    // (0.08).
    const Call calls[] = {{0.03f, 1}, {0.07f, 2}, {0.09f, 1}};
    unsigned long before = sp.get_step_count();
    for (const Call &c : calls) {
        sp.update(c.sec);
        EXPECT_EQ(sp.get_step_count() - before, c.steps_taken) << c.sec;
        before = sp.get_step_count();
    }
    EXPECT_EQ(sp.get_step_count(), 4u);
    EXPECT_FLOAT_EQ(sp.get_prev_update(), 0.08f);
}

TEST(SimSpaceUpdate, DefaultsAndShortCalls)
{
    SimSpace sp;
    EXPECT_FLOAT_EQ(sp.get_update_interval(), 0.016f);
    EXPECT_EQ(sp.get_prev_update(), 0.0f);
    // Just under one default interval: no step is taken and the clock stays at 0, so the short
    // time is not lost. The next call at 0.0161 then covers one step and leaves the clock at
    // 0.016, not at the caller's time.
    sp.update(0.0159f);
    EXPECT_EQ(sp.get_step_count(), 0u);
    EXPECT_EQ(sp.get_prev_update(), 0.0f);
    sp.update(0.0161f);
    EXPECT_EQ(sp.get_step_count(), 1u);
    EXPECT_FLOAT_EQ(sp.get_prev_update(), 0.016f);
}

TEST(SimSpaceUpdate, LongerIntervalConsumesAccumulatedTime)
{
    SimSpace sp;
    sp.set_update_interval(0.01f);
    sp.update(0.005f);  // nothing yet
    EXPECT_EQ(sp.get_step_count(), 0u);
    // Changing the interval must not move the clock. From 0, a time of 0.09 holds two whole steps
    // of 0.04, and the remaining 0.01 waits for a later update.
    sp.set_update_interval(0.04f);
    EXPECT_EQ(sp.get_prev_update(), 0.0f);
    sp.update(0.09f);
    EXPECT_EQ(sp.get_step_count(), 2u);
    EXPECT_FLOAT_EQ(sp.get_prev_update(), 0.08f);
}

// With a step limit a long gap takes the limit's steps and the clock jumps
// to the caller's time; without one (the default) every step is taken.
TEST(SimSpaceUpdate, StepLimitLetsTheClockJump)
{
    struct Case {
        int max_steps;
        float sec;
        unsigned long steps;
        float prev;
    };
    // One second at 0.02 is 50 steps. A limit of 10 cuts that to 10, yet the clock still reads
    // 1.0; 0.1 needs five steps and stays under the limit, while 0.2 needs exactly ten and leaves
    // nothing to skip. A negative limit is stored as 0, which means no limit.
    const Case cases[] = {
        {0, 1.0f, 50, 1.0f}, {10, 1.0f, 10, 1.0f}, {10, 0.1f, 5, 0.1f}, {10, 0.2f, 10, 0.2f}, {-3, 1.0f, 50, 1.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.max_steps);
        SimSpace sp;
        sp.set_update_interval(0.02f);
        sp.set_max_steps(c.max_steps);
        EXPECT_EQ(sp.get_max_steps(), c.max_steps < 0 ? 0 : c.max_steps);
        sp.update(c.sec);
        EXPECT_EQ(sp.get_step_count(), c.steps);
        EXPECT_NEAR(sp.get_prev_update(), c.prev, 1e-5);
    }
    // Restarting the clock: the next updates count from the new time.
    SimSpace sp;
    sp.set_update_interval(0.02f);
    sp.update(5.0f);
    // Without the restart the clock would stand near 5.0 and an update to 0.05 would lie in its
    // past. From 0 it gives two steps and leaves 0.04, which the NAN restart below must not
    // change.
    sp.restart_clock(0.0f);
    EXPECT_EQ(sp.get_prev_update(), 0.0f);
    unsigned long before = sp.get_step_count();
    sp.update(0.05f);
    EXPECT_EQ(sp.get_step_count() - before, 2u);
    sp.restart_clock(NAN);
    EXPECT_FLOAT_EQ(sp.get_prev_update(), 0.04f);
}

TEST(SimSpaceUpdate, BadTimesAndIntervalsAreHarmless)
{
    SimSpace sp;
    sp.set_update_interval(0.0f);
    sp.set_update_interval(-1.0f);
    sp.set_update_interval(NAN);
    EXPECT_FLOAT_EQ(sp.get_update_interval(), 0.016f);
    // None of these may step or move the clock: NAN has no order, INFINITY would ask for endless
    // steps, and -5 lies before the clock's start.
    sp.update(NAN);
    sp.update(INFINITY);
    sp.update(-5.0f);
    EXPECT_EQ(sp.get_step_count(), 0u);
    // A gap far below the resolution of the clock ends instead of looping.
    sp.set_update_interval(1e-3f);
    // Near 1e5 neighbouring floats are about 0.0078 apart, so adding 0.001 to a float clock leaves
    // it unchanged. The step count is therefore left open, but the clock has to end on the
    // caller's time.
    sp.update(1e5f);
    EXPECT_GT(sp.get_step_count(), 0u);
    EXPECT_EQ(sp.get_prev_update(), 1e5f);
}

TEST(SimSpaceSettings, GravityIterationsSlop)
{
    SimSpace a, b;
    EXPECT_EQ(a.get_gravity(), Vector2(0, 0));
    EXPECT_EQ(a.get_iterations(), 10);
    a.set_gravity(Vector2(0, -3));
    a.set_iterations(20);
    a.set_iterations(0);  // ignored
    EXPECT_EQ(a.get_gravity(), Vector2(0, -3));
    EXPECT_EQ(a.get_iterations(), 20);
    EXPECT_FLOAT_EQ(a.get_collision_slop(), 0.1f);
    a.set_collision_slop(0.001f);
    a.set_collision_slop(-1.0f);  // ignored
    EXPECT_FLOAT_EQ(a.get_collision_slop(), 0.001f);
    // The slop belongs to one space: changing it in a leaves b at the default.
    EXPECT_FLOAT_EQ(b.get_collision_slop(), 0.1f);
    a.obj_size_hint(0.05f);
}

class SpaceRegistration : public ::testing::Test {
protected:
    // Declared first, so destroyed last, after the three bodies. Since a space destroys what is
    // still registered, objects on a test's stack must be removed before the test returns.
    SimSpace space;
    Body ground{INFINITY, INFINITY};
    Body ball{1.0f, 1.0f};
    Body other{1.0f, 1.0f};
};

TEST_F(SpaceRegistration, ClearShapesKeepsStaticOnesAndViceVersa)
{
    CountedCircle::destroyed = 0;
    Segment *seg = new Segment(&ground, Vector2(-1, 0), Vector2(1, 0), 0.01f);
    CountedCircle *c1 = new CountedCircle(&ball, 0.1f);
    CountedCircle *c2 = new CountedCircle(&other, 0.1f);
    ASSERT_TRUE(space.add_static_shape(seg));
    ASSERT_TRUE(space.add_shape(c1));
    ASSERT_TRUE(space.add_shape(c2));
    EXPECT_EQ(space.get_shape_count(), 3);
    EXPECT_EQ(space.get_active_shape_count(), 2);

    space.clear_shapes(delete_shape);
    EXPECT_EQ(CountedCircle::destroyed, 2);
    EXPECT_EQ(space.get_shape_count(), 1);
    EXPECT_TRUE(space.has_shape(seg));
    // Asks Chipmunk as well, so that the wrapper's own records and the library's cannot drift
    // apart unnoticed.
    EXPECT_TRUE(cpSpaceContainsShape(space.chipmunk_space(), seg->chipmunk_shape()));

    CountedCircle *c3 = new CountedCircle(&ball, 0.1f);
    ASSERT_TRUE(space.add_shape(c3));
    space.clear_static_shapes(nullptr);  // removed, not destroyed
    EXPECT_FALSE(space.has_shape(seg));
    EXPECT_FALSE(cpSpaceContainsShape(space.chipmunk_space(), seg->chipmunk_shape()));
    EXPECT_EQ(seg->get_space(), nullptr);
    // c3 stays registered when the test ends and is left for the space to destroy; seg was taken
    // out without a deleter, so the test deletes it.
    EXPECT_TRUE(space.has_shape(c3));
    EXPECT_EQ(space.get_shape_count(), 1);
    delete seg;
}

TEST_F(SpaceRegistration, RemovingUnregisteredObjectsChangesNothing)
{
    Circle mine(&ball, 0.1f, Vector2());
    Circle stranger(&other, 0.1f, Vector2());
    Segment seg(&ground, Vector2(-1, 0), Vector2(1, 0), 0.0f);
    PivotJoint pj(&ball, &other, Vector2());
    ASSERT_TRUE(space.add_body(&ball));
    ASSERT_TRUE(space.add_shape(&mine));
    ASSERT_TRUE(space.add_static_shape(&seg));

    EXPECT_FALSE(space.remove_shape(&stranger));
    EXPECT_FALSE(space.remove_static_shape(&stranger));
    EXPECT_FALSE(space.remove_body(&other));
    EXPECT_FALSE(space.remove_constraint(&pj));
    EXPECT_FALSE(space.remove_body(nullptr));
    EXPECT_EQ(space.get_body_count(), 1);
    EXPECT_EQ(space.get_shape_count(), 2);
    EXPECT_EQ(space.get_active_shape_count(), 1);

    EXPECT_TRUE(space.remove_static_shape(&seg));
    EXPECT_FALSE(space.remove_static_shape(&seg));  // second time: not registered
    EXPECT_TRUE(space.remove_shape(&mine));
    EXPECT_TRUE(space.remove_body(&ball));
    EXPECT_EQ(space.get_shape_count(), 0);
    EXPECT_EQ(space.get_body_count(), 0);
    space.update(0.1f);
}

TEST_F(SpaceRegistration, FindShapesReportsActiveShapesOnly)
{
    Circle a(&ball, 0.5f, Vector2());
    Circle b(&other, 0.5f, Vector2());
    other.set_position(Vector2(0.4f, 0));
    Segment seg(&ground, Vector2(-5, 0), Vector2(5, 0), 0.05f);
    space.add_body(&ball);
    space.add_body(&other);
    space.add_shape(&a);
    space.add_shape(&b);
    space.add_static_shape(&seg);
    space.update(0.02f);

    int count = -1;
    // The point is 0.2 from both centres, at 0 and 0.4, well inside the radius of 0.5. The order
    // of the hits is not fixed, so both orders pass.
    Shape **hits = space.find_shapes(Vector2(0.2f, 0.0f), &count);
    ASSERT_NE(hits, nullptr);
    ASSERT_EQ(count, 2);
    EXPECT_TRUE((hits[0] == &a && hits[1] == &b) || (hits[0] == &b && hits[1] == &a));

    hits = space.find_shapes(Vector2(-0.3f, 0.0f), nullptr);
    ASSERT_NE(hits, nullptr);
    EXPECT_EQ(hits[0], &a);

    // A marker value: a search without hits returns null and leaves the count alone, so callers
    // must test the pointer and not the count.
    count = 77;
    EXPECT_EQ(space.find_shapes(Vector2(4.0f, 0.0f), &count), nullptr);  // static segment only
    EXPECT_EQ(count, 77);
    EXPECT_EQ(space.find_shapes(Vector2(20.0f, 20.0f), &count), nullptr);
    EXPECT_EQ(count, 77);

    space.remove_shape(&a);
    space.remove_shape(&b);
    space.remove_static_shape(&seg);
    space.remove_body(&ball);
    space.remove_body(&other);
}

TEST(SpaceOwnership, DestroyingTheSpaceDestroysWhatIsRegistered)
{
    CountedCircle::destroyed = 0;
    Body *kept = new Body(1, 1);
    Body ground(INFINITY, INFINITY);
    Segment *seg = new Segment(&ground, Vector2(-1, 0), Vector2(1, 0), 0.0f);
    {
        SimSpace sp;
        Body *owned = new Body(1, 1);
        sp.add_body(owned);
        sp.add_body(kept);
        CountedCircle *c = new CountedCircle(owned, 0.2f);
        sp.add_shape(c);
        sp.add_shape(new CountedCircle(kept, 0.2f));
        sp.add_static_shape(seg);
        sp.add_constraint(new PivotJoint(owned, kept, Vector2()));
        sp.update(0.1f);
        // kept leaves the space while a circle and a joint still refer to it. Both remain
        // registered, so that circle is still destroyed with the space and the counter reaches 2.
        EXPECT_TRUE(sp.remove_body(kept));
        EXPECT_TRUE(sp.remove_static_shape(seg));
    }
    EXPECT_EQ(CountedCircle::destroyed, 2);
    // the removed body and segment survive and are usable
    kept->set_position(Vector2(1, 1));
    EXPECT_EQ(kept->get_position(), Vector2(1, 1));
    EXPECT_EQ(kept->get_space(), nullptr);
    EXPECT_EQ(seg->get_endpoint(1), Vector2(1, 0));
    delete seg;
    delete kept;
}

TEST(SpaceOwnership, ClearingWithDeletersInAnyOrder)
{
    SimSpace sp;
    sp.set_gravity(Vector2(0, -1));
    Body *prev = nullptr;
    for (int i = 0; i < 3; i++) {
        Body *b = new Body(1, 1);
        b->set_position(Vector2(0.3f * i, 0));
        sp.add_body(b);
        sp.add_shape(new Circle(b, 0.1f, Vector2()));
        // The pivot lies halfway between neighbours: for i = 1 the bodies are at 0 and 0.3 and the
        // pivot is at 0.15.
        if (prev != nullptr) sp.add_constraint(new PivotJoint(prev, b, Vector2(0.3f * i - 0.15f, 0)));
        prev = b;
    }
    sp.update(0.1f);
    // Bodies go first while their shapes and joints are still registered.
    sp.clear_bodies(delete_body);
    EXPECT_EQ(sp.get_body_count(), 0);
    // Steps with three shapes and two joints whose bodies are already deleted; neither the step
    // nor the later deleters may touch those bodies.
    sp.update(0.2f);
    sp.clear_shapes(delete_shape);
    sp.clear_constraints(delete_constraint);
    EXPECT_EQ(sp.get_shape_count(), 0);
    EXPECT_EQ(sp.get_constraint_count(), 0);
    sp.update(0.3f);
}

}  // namespace

namespace {

// Under CTest each test runs in its own process, so this one makes the
// process's first space.
TEST(LibraryStart, StandardOutputStaysClean)
{
    ::testing::internal::CaptureStdout();
    {
        // The inner scope ends before the capture does, so output from destroying the space is
        // caught too.
        SimSpace sp;
        Body b(1, 1);
        sp.add_body(&b);
        sp.update(0.1f);
        sp.remove_body(&b);
    }
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "");
    EXPECT_TRUE(dromble_was_initialized);
}

}  // namespace
