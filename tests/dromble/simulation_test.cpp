// Real simulations through the wrapper, and the ways the game moves objects
// in and out of live spaces.
#include "helpers.h"

#include <chipmunk/chipmunk.h>
#include <gtest/gtest.h>

#include "param_name.h"

namespace {

// A space set up like the game's, with a static ground segment on a body that
// is never registered.
class World : public ::testing::Test {
protected:
    SimSpace space;
    Body ground{INFINITY, INFINITY};
    Segment *floor_seg = nullptr;

    void SetUp() override
    {
        space.obj_size_hint(0.05f);
        space.set_gravity(Vector2(0, -3));
        space.set_collision_slop(0.001f);
        space.set_iterations(20);
        space.set_update_interval(0.02f);
        floor_seg = new Segment(&ground, Vector2(-3, 0), Vector2(3, 0), 0.01f);
        floor_seg->set_friction(0.6f);
        floor_seg->set_elasticity(1.0f);
        ASSERT_TRUE(space.add_static_shape(floor_seg));
    }

    void run(float seconds)
    {
        float t = space.get_prev_update();
        for (float end = t + seconds; t < end;) {
            t += 0.02f;
            space.update(t);
        }
    }

    void add_part(const BoxPart &p)
    {
        space.add_body(p.body);
        space.add_shape(p.shape);
    }
};

TEST_F(World, BoxComesToRestOnTheStaticSegment)
{
    BoxPart box(0.2f, 0.2f, 1.0f, Vector2(0.3f, 1.0f));
    box.shape->set_friction(0.7f);
    add_part(box);
    run(5.0f);
    Vector2 p = box.body->get_position();
    EXPECT_NEAR(p.y, 0.1f + 0.01f, 0.01f);
    EXPECT_NEAR(p.x, 0.3f, 0.05f);
    EXPECT_LT(box.body->get_velocity().length(), 0.01f);
    EXPECT_EQ(ground.get_position(), Vector2(0, 0));

    // taking the ground away lets it fall again
    ASSERT_TRUE(space.remove_static_shape(floor_seg));
    run(1.0f);
    EXPECT_LT(box.body->get_position().y, -0.5f);
    space.add_static_shape(floor_seg);
}

// Two boxes pushed into each other, without gravity; returns the final gap
// between their centres along x (negative once they have passed through).
class GroupCollision : public World, public ::testing::WithParamInterface<std::tuple<int, int, bool>> {};

TEST_P(GroupCollision, SameNonZeroGroupPassesThrough)
{
    int ga = std::get<0>(GetParam()), gb = std::get<1>(GetParam());
    bool collide = std::get<2>(GetParam());
    space.set_gravity(Vector2(0, 0));
    BoxPart a(0.2f, 0.2f, 1.0f, Vector2(-0.5f, 1.0f));
    BoxPart b(0.2f, 0.2f, 1.0f, Vector2(0.5f, 1.0f));
    a.shape->set_group(static_cast<unsigned int>(ga));
    b.shape->set_group(static_cast<unsigned int>(gb));
    add_part(a);
    add_part(b);
    a.body->set_velocity(Vector2(1, 0));
    b.body->set_velocity(Vector2(-1, 0));
    run(1.0f);
    float gap = b.body->get_position().x - a.body->get_position().x;
    if (collide)
        EXPECT_GT(gap, 0.15f);
    else
        EXPECT_LT(gap, -0.5f);
}

INSTANTIATE_TEST_SUITE_P(Groups, GroupCollision,
                         ::testing::Values(std::make_tuple(1, 1, false), std::make_tuple(1, 2, true),
                                           std::make_tuple(0, 0, true), std::make_tuple(1, 0, true)),
                         scrawlix_test::PrintedName());

TEST_F(World, GroupOneBoxLandsOnGroupZeroSegment)
{
    BoxPart box(0.2f, 0.2f, 1.0f, Vector2(0, 0.5f));
    box.shape->set_group(1);
    add_part(box);
    run(3.0f);
    EXPECT_NEAR(box.body->get_position().y, 0.11f, 0.01f);
}

TEST_F(World, SegmentsDoNotCollideWithSegments)
{
    // a rod on a falling body passes through the floor segment; a circle on
    // the same kind of body lands on it
    Body rod_body(1, 1), ball_body(1, 1);
    rod_body.set_position(Vector2(-1, 0.5f));
    ball_body.set_position(Vector2(1, 0.5f));
    Segment rod(&rod_body, Vector2(-0.2f, 0), Vector2(0.2f, 0), 0.02f);
    Circle ball(&ball_body, 0.1f, Vector2());
    space.add_body(&rod_body);
    space.add_body(&ball_body);
    space.add_shape(&rod);
    space.add_shape(&ball);
    run(1.5f);
    EXPECT_LT(rod_body.get_position().y, -0.5f);
    EXPECT_NEAR(ball_body.get_position().y, 0.11f, 0.01f);
    space.remove_shape(&rod);
    space.remove_shape(&ball);
    space.remove_body(&rod_body);
    space.remove_body(&ball_body);
}

TEST_F(World, DisjointLayersDoNotCollide)
{
    BoxPart box(0.2f, 0.2f, 1.0f, Vector2(0, 0.5f));
    box.shape->set_layer_mask(0x10000u);
    add_part(box);
    run(1.0f);
    EXPECT_LT(box.body->get_position().y, -0.2f);
}

TEST_F(World, RotLimitHoldsItsRange)
{
    space.set_gravity(Vector2(0, 0));
    Body b1(1, 1), b2(1, 1);
    b2.set_position(Vector2(1, 0));
    b2.set_angle(1.0f);  // 1 rad relative to b1, inside the range
    PivotJoint pivot(&b1, &b2, Vector2(0.5f, 0));
    const float lo = static_cast<float>(-M_PI / 4), hi = static_cast<float>(M_PI / 2);
    RotLimit limit(&b1, &b2, lo, hi);
    space.add_body(&b1);
    space.add_body(&b2);
    space.add_constraint(&pivot);
    space.add_constraint(&limit);

    // 1 rad is inside the range: nothing pushes back
    run(0.5f);
    EXPECT_NEAR(b2.get_angle() - b1.get_angle(), 1.0f, 1e-3f);

    // spin b2 past the upper limit
    b2.set_angular_velocity(5.0f);
    float worst = 0;
    for (int i = 0; i < 100; i++) {
        run(0.02f);
        worst = std::fmax(worst, b2.get_angle() - b1.get_angle());
    }
    EXPECT_LT(worst, hi + 0.15f);
    EXPECT_LT(b2.get_angle() - b1.get_angle(), hi + 0.02f);
    // and the other way, past the lower limit
    b2.set_angular_velocity(-5.0f);
    b1.set_angular_velocity(0.0f);
    run(2.0f);
    EXPECT_GT(b2.get_angle() - b1.get_angle(), lo - 0.02f);

    space.remove_constraint(&limit);
    space.remove_constraint(&pivot);
    space.remove_body(&b1);
    space.remove_body(&b2);
}

// Ten boxes joined by nine pivots and nine rotary limits, all in group 1: the
// shape of the game's figure.
struct Figure {
    std::vector<BoxPart> parts;
    std::vector<Constraint *> joints;

    Figure()
    {
        for (int i = 0; i < 10; i++) {
            parts.emplace_back(0.05f, 0.1f, 50.0f, Vector2(0, 0.5f + 0.1f * i));
            parts.back().shape->set_group(1);
            parts.back().shape->set_elasticity(0.9f);
            parts.back().shape->set_friction(0.7f);
        }
        for (int i = 1; i < 10; i++) {
            Body *a = parts[i - 1].body, *b = parts[i].body;
            joints.push_back(new PivotJoint(a, b, Vector2(0, 0.45f + 0.1f * i)));
            joints.push_back(new RotLimit(a, b, -0.5f, 0.5f));
        }
    }

    ~Figure()
    {
        for (Constraint *c : joints) delete c;
        for (BoxPart &p : parts) {
            delete p.shape;
            delete p.body;
        }
    }

    void add_to_space(SimSpace *sp) const
    {
        for (const BoxPart &p : parts) EXPECT_TRUE(sp->add_body(p.body));
        for (const BoxPart &p : parts) EXPECT_TRUE(sp->add_shape(p.shape));
        for (Constraint *c : joints) EXPECT_TRUE(sp->add_constraint(c));
    }

    void remove_from_space(SimSpace *sp) const
    {
        for (const BoxPart &p : parts) sp->remove_body(p.body);
        for (const BoxPart &p : parts) sp->remove_shape(p.shape);
        for (Constraint *c : joints) sp->remove_constraint(c);
    }
};

int library_body_count(cpSpace *sp)
{
    int n = 0;
    cpSpaceEachBody(
        sp, [](cpBody *, void *d) { ++*static_cast<int *>(d); }, &n);
    return n;
}

int library_shape_count(cpSpace *sp)
{
    int n = 0;
    cpSpaceEachShape(
        sp, [](cpShape *, void *d) { ++*static_cast<int *>(d); }, &n);
    return n;
}

int library_constraint_count(cpSpace *sp)
{
    int n = 0;
    cpSpaceEachConstraint(
        sp, [](cpConstraint *, void *d) { ++*static_cast<int *>(d); }, &n);
    return n;
}

TEST_F(World, FigureAddedAndRemovedLeavesTheSpaceAsBefore)
{
    Figure fig;
    run(0.1f);
    cpSpace *cs = space.chipmunk_space();
    const int bodies0 = library_body_count(cs), shapes0 = library_shape_count(cs);
    for (int round = 0; round < 5; round++) {
        fig.add_to_space(&space);
        EXPECT_EQ(space.get_body_count(), 10);
        EXPECT_EQ(space.get_shape_count(), 11);
        EXPECT_EQ(space.get_constraint_count(), 18);
        run(0.5f);  // falls onto the floor: live contacts
        fig.remove_from_space(&space);
        // removing again is harmless
        fig.remove_from_space(&space);
        EXPECT_EQ(space.get_body_count(), 0);
        EXPECT_EQ(space.get_shape_count(), 1);
        EXPECT_EQ(space.get_active_shape_count(), 0);
        EXPECT_EQ(space.get_constraint_count(), 0);
        EXPECT_EQ(library_body_count(cs), bodies0);
        EXPECT_EQ(library_shape_count(cs), shapes0);
        EXPECT_EQ(library_constraint_count(cs), 0);
        run(0.1f);
    }
    // the joints still hold the parts together
    fig.add_to_space(&space);
    run(1.0f);
    for (int i = 1; i < 10; i++) {
        Vector2 a = fig.parts[i - 1].body->local_to_world(
            fig.joints[2 * (i - 1)]->get_body(0) ? static_cast<PivotJoint *>(fig.joints[2 * (i - 1)])->get_pivot(0)
                                                 : Vector2());
        Vector2 b = fig.parts[i].body->local_to_world(static_cast<PivotJoint *>(fig.joints[2 * (i - 1)])->get_pivot(1));
        EXPECT_LT((a - b).length(), 0.01f) << i;
    }
    fig.remove_from_space(&space);
}

TEST_F(World, FigureMovesBetweenTwoLiveSpaces)
{
    SimSpace editor;
    editor.set_gravity(Vector2(0, -5));
    Segment *editor_floor = new Segment(&ground, Vector2(-3, 0.2f), Vector2(3, 0.2f), 0.01f);
    editor.add_static_shape(editor_floor);  // the same static body carries shapes in both spaces
    Figure fig;
    for (int round = 0; round < 4; round++) {
        fig.add_to_space(&editor);
        editor.update(0.1f * (round + 1));
        run(0.1f);
        fig.remove_from_space(&editor);
        fig.add_to_space(&space);
        run(0.3f);
        fig.remove_from_space(&space);
    }
    // added to the second space while still in the first: moved, not duplicated
    fig.add_to_space(&editor);
    fig.add_to_space(&space);
    EXPECT_EQ(editor.get_body_count(), 0);
    EXPECT_EQ(editor.get_constraint_count(), 0);
    EXPECT_EQ(space.get_body_count(), 10);
    EXPECT_EQ(space.get_constraint_count(), 18);
    run(0.2f);
    editor.update(1.0f);
    fig.remove_from_space(&space);
    EXPECT_EQ(fig.parts[0].body->get_space(), nullptr);
}

TEST_F(World, MisuseIsRefusedInsteadOfAborting)
{
    BoxPart box(0.2f, 0.2f, 1.0f, Vector2(0, 1));
    add_part(box);
    // twice into the same space
    EXPECT_FALSE(space.add_body(box.body));
    EXPECT_FALSE(space.add_shape(box.shape));
    EXPECT_FALSE(space.add_static_shape(box.shape));
    EXPECT_EQ(space.get_body_count(), 1);
    EXPECT_EQ(space.get_shape_count(), 2);
    // a detached shape and a joint without bodies cannot be registered
    Circle loose(nullptr, 0.1f, Vector2());
    EXPECT_FALSE(space.add_shape(&loose));
    PivotJoint nobody(Vector2(1, 1));
    EXPECT_FALSE(space.add_constraint(&nobody));
    EXPECT_FALSE(space.add_body(nullptr));
    // a registered shape detached from its body stays registered, out of the
    // simulation, until it is attached again
    cpSpace *cs = space.chipmunk_space();
    box.shape->remove_from_body();
    EXPECT_EQ(box.shape->get_body(), nullptr);
    EXPECT_TRUE(space.has_shape(box.shape));
    EXPECT_FALSE(cpSpaceContainsShape(cs, box.shape->chipmunk_shape()));
    run(0.1f);
    box.shape->add_to_body(box.body);
    EXPECT_EQ(box.shape->get_body(), box.body);
    EXPECT_TRUE(cpSpaceContainsShape(cs, box.shape->chipmunk_shape()));
    // non-finite geometry stays out of the library's index
    Segment bad(&ground, Vector2(NAN, 0), Vector2(1, 0), 0.01f);
    EXPECT_FALSE(space.add_static_shape(&bad));
    Segment far(&ground, Vector2(0, -INFINITY), Vector2(1, -INFINITY), 0.01f);
    EXPECT_FALSE(space.add_static_shape(&far));
    // a NaN position is ignored
    box.body->set_position(Vector2(NAN, NAN));
    run(0.5f);
    EXPECT_TRUE(std::isfinite(box.body->get_position().y));
    // joints without bodies get them later
    Body other(1, 1);
    other.set_position(Vector2(1, 1));
    nobody.set_bodies(box.body, &other);
    EXPECT_TRUE(space.add_constraint(&nobody));
    run(0.2f);
    // changing the bodies of a registered joint keeps it registered
    nobody.set_bodies(&other, box.body);
    EXPECT_TRUE(cpSpaceContainsConstraint(cs, nobody.chipmunk_constraint()));
    run(0.2f);
    nobody.set_bodies(nullptr, box.body);
    EXPECT_TRUE(space.has_constraint(&nobody));
    EXPECT_FALSE(cpSpaceContainsConstraint(cs, nobody.chipmunk_constraint()));
    run(0.2f);
    nobody.set_bodies(box.body, &other);
    EXPECT_TRUE(cpSpaceContainsConstraint(cs, nobody.chipmunk_constraint()));
    EXPECT_EQ(cpConstraintGetBodyA(nobody.chipmunk_constraint()), box.body->chipmunk_body());
    run(0.2f);
    EXPECT_TRUE(space.remove_constraint(&nobody));
    space.remove_shape(box.shape);
    space.remove_body(box.body);
    delete box.shape;
    delete box.body;
}

TEST_F(World, ShapesFoundByAQueryCanBeRemovedAfterIt)
{
    std::vector<BoxPart> boxes;
    for (int i = 0; i < 3; i++) {
        boxes.emplace_back(0.2f, 0.2f, 1.0f, Vector2(0.05f * i, 1));
        add_part(boxes.back());
    }
    run(0.02f);
    int n = 0;
    Shape **found = space.find_shapes(Vector2(0.05f, 1), &n);
    ASSERT_EQ(n, 3);
    std::vector<Shape *> hits(found, found + n);
    for (Shape *s : hits) EXPECT_TRUE(space.remove_shape(s));
    EXPECT_EQ(space.get_active_shape_count(), 0);
    EXPECT_EQ(space.find_shapes(Vector2(0.05f, 1), &n), nullptr);
    run(0.1f);
    space.clear_bodies(delete_body);
    for (Shape *s : hits) delete s;
}

TEST_F(World, ImmovableBodiesInsideASpace)
{
    // a registered static body, and a body made immovable and movable again
    Body pillar(INFINITY, INFINITY);
    pillar.set_position(Vector2(0, 0.5f));
    Circle top(&pillar, 0.1f, Vector2());
    EXPECT_TRUE(space.add_body(&pillar));
    EXPECT_TRUE(space.add_shape(&top));
    BoxPart box(0.2f, 0.2f, 1.0f, Vector2(0.5f, 1));
    add_part(box);
    run(0.2f);
    box.body->set_mass(INFINITY);
    Vector2 held = box.body->get_position();
    run(0.5f);
    EXPECT_EQ(box.body->get_position(), held);
    EXPECT_EQ(pillar.get_position(), Vector2(0, 0.5f));
    box.body->set_mass(1);
    box.body->set_inertia(calc_moment_polygon(1, box_corners(0.2f, 0.2f).data(), 4, Vector2()));
    run(1.0f);
    EXPECT_NEAR(box.body->get_position().y, 0.11f, 0.01f);
    space.remove_shape(&top);
    space.remove_body(&pillar);
    space.clear_shapes(delete_shape);
    space.clear_bodies(delete_body);
}

TEST_F(World, CorrectionRatesArePerStep)
{
    // the share of joint and contact error corrected per step is the same
    // whatever the step length
    const float intervals[] = {0.016f, 0.02f, 0.05f};
    for (float dt : intervals) {
        space.set_update_interval(dt);
        Body a(1, 1), b(1, 1);
        PivotJoint pj(&a, &b, Vector2());
        pj.set_bias_coef(0.2f);
        space.add_constraint(&pj);
        double per_second = cpConstraintGetErrorBias(pj.chipmunk_constraint());
        EXPECT_NEAR(1.0 - std::pow(per_second, static_cast<double>(dt)), 0.2, 1e-6) << dt;
        double contact = cpSpaceGetCollisionBias(space.chipmunk_space());
        EXPECT_NEAR(1.0 - std::pow(contact, static_cast<double>(dt)), 0.1, 1e-6) << dt;
        // a later change of the step length converts the registered joints again
        space.set_update_interval(2 * dt);
        per_second = cpConstraintGetErrorBias(pj.chipmunk_constraint());
        EXPECT_NEAR(1.0 - std::pow(per_second, 2.0 * dt), 0.2, 1e-6) << dt;
        space.remove_constraint(&pj);
    }
}

TEST_F(World, DestroyingRegisteredObjectsUnregistersThem)
{
    BoxPart box(0.2f, 0.2f, 1.0f, Vector2(0, 1));
    Body *other = new Body(1, 1);
    other->set_position(Vector2(0.3f, 1));
    PivotJoint *pj = new PivotJoint(box.body, other, Vector2(0.15f, 1));
    add_part(box);
    space.add_body(other);
    space.add_constraint(pj);
    run(0.2f);

    // a body destroyed while its shape and joint are still registered
    delete box.body;
    EXPECT_EQ(space.get_body_count(), 1);
    EXPECT_TRUE(space.has_shape(box.shape));
    EXPECT_EQ(box.shape->get_body(), nullptr);
    EXPECT_EQ(pj->get_body(0), nullptr);
    EXPECT_EQ(pj->get_body(1), other);
    run(0.2f);
    EXPECT_EQ(space.find_shapes(Vector2(0, 1), nullptr), nullptr);
    // shapes and joints destroyed while registered
    delete box.shape;
    delete pj;
    EXPECT_EQ(space.get_shape_count(), 1);
    EXPECT_EQ(space.get_constraint_count(), 0);
    run(0.2f);
    delete other;
    EXPECT_EQ(space.get_body_count(), 0);
    run(0.2f);
}

}  // namespace
