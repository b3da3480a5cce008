// Ragdoll: design tables, construction, posing, spaces and drawing.
#include <gtest/gtest.h>

#include <cmath>

#include <dromble/dromble.h>
#include <vorn/gl.h>

#include "crayle.h"
#include "level.h"
#include "polyline.h"
#include "ragdoll.h"
#include "world_test_util.h"

using namespace world_test;

namespace {

// Radians per degree, kept in double so that expected angles are rounded to float only once.
const double deg = 3.14159265358979323846 / 180.0;

void expect_near(const Vector2 &got, const Vector2 &want, const char *what)
{
    EXPECT_NEAR(got.x, want.x, 1e-6f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-6f) << what;
}

// The fixture builds a new ragdoll for each test, so poses and velocities do not carry over. As a
// member, rag outlives the spaces declared inside a test body, which is why the tests take it out
// of a space before that space ends.
class RagdollTest : public ::testing::Test {
protected:
    Ragdoll rag;
};

}  // namespace

TEST(RagdollBox, CornersRunClockwiseFromTopRight)
{
    // The arguments are left, top, right, bottom, as the corner checks below show. Other tests
    // depend on this corner order to measure widths and heights.
    Box b(-1, 2, 3, -4);
    EXPECT_EQ(b.verts[0], Vector2(3, 2));
    EXPECT_EQ(b.verts[1], Vector2(3, -4));
    EXPECT_EQ(b.verts[2], Vector2(-1, -4));
    EXPECT_EQ(b.verts[3], Vector2(-1, 2));
    Box zero;
    for (const Vector2 &v : zero.verts) {
        EXPECT_EQ(v, Vector2(0, 0));
    }
}

TEST_F(RagdollTest, RestPoseAtTheOrigin)
{
    struct Case {
        BodyPart part;
        Vector2 pos;
    } cases[] = {
        {BP_TORSO, Vector2(0, 0)},
        {BP_HEAD, Vector2(0, 0.125f)},
        {BP_RL_LEG, Vector2(0.04f, -0.225f)},
        {BP_LU_LEG, Vector2(-0.04f, -0.125f)},
        {BP_LL_ARM, Vector2(-0.2f, 0.0675f)},
        {BP_RU_ARM, Vector2(0.1f, 0.0675f)},
    };
    for (const Case &c : cases) {
        // Part positions are body centres in world units, relative to the torso at the origin.
        expect_near(rag.get_body(c.part)->get_position(), c.pos, "part");
        EXPECT_EQ(rag.get_body(c.part)->get_angle(), 0.0f);
    }
    EXPECT_EQ(rag.get_position(), Vector2(0, 0));
    EXPECT_EQ(rag.get_color(), Color(0, 0, 0, 0));
}

TEST_F(RagdollTest, PartsAreBoxesWithTheirPhysicalConstants)
{
    for (int i = 0; i < RAGDOLL_NUM_BOXES; i++) {
        BodyPart part = (BodyPart)i;
        const Box &box = rag.get_box(part);
        for (int k = 0; k < 4; k++) {
            // The design table is in its own units, and 0.0025 converts them to world units: the
            // torso width of 0.1 corresponds to 40 design units.
            EXPECT_FLOAT_EQ(box.verts[k].x, ragdoll_box(i).verts[k].x * 0.0025f);
            EXPECT_FLOAT_EQ(box.verts[k].y, ragdoll_box(i).verts[k].y * 0.0025f);
        }
        Body *body = rag.get_body(part);
        EXPECT_FLOAT_EQ(body->get_mass(), 50.0f);
        // The inertia has to come from the scaled corners. It grows with the square of the size,
        // so using the design units would make it far too large for the 50 mass.
        EXPECT_FLOAT_EQ(body->get_inertia(), calc_moment_polygon(50, box.verts, 4, Vector2(0, 0)));
        Shape *shape = rag.get_shape(part);
        EXPECT_EQ(shape->get_body(), body);
        EXPECT_EQ(shape->get_group(), 1u);
        EXPECT_FLOAT_EQ(shape->get_elasticity(), 0.9f);
        EXPECT_FLOAT_EQ(shape->get_friction(), 0.7f);
    }
    // the torso is 0.1 x 0.15 world units
    const Box &torso = rag.get_box(BP_TORSO);
    // Corners 0 and 3 are the two top ones, so their x difference is the width; corners 0 and 1
    // are the right-hand ones and give the height.
    EXPECT_FLOAT_EQ(torso.verts[0].x - torso.verts[3].x, 0.1f);
    EXPECT_FLOAT_EQ(torso.verts[0].y - torso.verts[1].y, 0.15f);
}

TEST_F(RagdollTest, JointsArePivotThenLimitPerLink)
{
    ASSERT_EQ(rag.get_joint_count(), 18);
    // Link j owns joints 2j and 2j + 1, the pivot first and the limit second, so nine links make
    // the 18 joints.
    for (int j = 0; j < RAGDOLL_NUM_LINKS; j++) {
        const RagdollLink &lk = ragdoll_link(j);
        // dynamic_cast gives null for a joint of the wrong kind, so the two assertions below check
        // the alternating order before anything is read through the pointers.
        PivotJoint *pivot = dynamic_cast<PivotJoint *>(rag.get_joint(2 * j));
        RotLimit *limit = dynamic_cast<RotLimit *>(rag.get_joint(2 * j + 1));
        ASSERT_NE(pivot, nullptr) << j;
        ASSERT_NE(limit, nullptr) << j;
        Body *a = rag.get_body((BodyPart)lk.a), *b = rag.get_body((BodyPart)lk.b);
        EXPECT_EQ(pivot->get_body(0), a);
        EXPECT_EQ(pivot->get_body(1), b);
        EXPECT_EQ(limit->get_body(0), a);
        EXPECT_EQ(limit->get_body(1), b);
        // both anchors name the same world point in the rest pose
        Vector2 world = lk.pivot * 0.0025f;
        // Each anchor is stored in its own body's coordinates. Converting both back to world space
        // must give one point, otherwise the joint would pull the parts apart from the very start.
        expect_near(a->local_to_world(pivot->get_pivot(0)), world, "anchor a");
        expect_near(b->local_to_world(pivot->get_pivot(1)), world, "anchor b");
        // The link table holds its limits in degrees, while the joint works in radians: 20 becomes
        // about 0.349.
        EXPECT_FLOAT_EQ(limit->get_limit_min(), (float)(lk.rmin * deg));
        EXPECT_FLOAT_EQ(limit->get_limit_high(), (float)(lk.rmax * deg));
    }
    // hips mirror each other
    RotLimit *left_hip = dynamic_cast<RotLimit *>(rag.get_joint(1));
    // Index 5 is the limit of link 2. Mirroring negates the range and swaps its ends, so -45 to 20
    // on the left becomes -20 to 45 on the right.
    RotLimit *right_hip = dynamic_cast<RotLimit *>(rag.get_joint(5));
    EXPECT_FLOAT_EQ(left_hip->get_limit_min(), (float)(-45 * deg));
    EXPECT_FLOAT_EQ(left_hip->get_limit_high(), (float)(20 * deg));
    EXPECT_FLOAT_EQ(right_hip->get_limit_min(), (float)(-20 * deg));
    EXPECT_FLOAT_EQ(right_hip->get_limit_high(), (float)(45 * deg));
}

TEST_F(RagdollTest, SetPositionRestoresTheRestPoseKeepingVelocities)
{
    Body *arm = rag.get_body(BP_LL_ARM);
    arm->set_angle(1.0f);
    arm->set_velocity(Vector2(2, 3));
    rag.set_position(Vector2(1, 0.5f));
    // The arm's rest offset (-0.2, 0.0675) is added to the new torso position (1, 0.5), giving
    // (0.8, 0.5675). The angle set above is discarded, but the velocity stays.
    expect_near(arm->get_position(), Vector2(0.8f, 0.5675f), "left lower arm");
    EXPECT_EQ(arm->get_angle(), 0.0f);
    EXPECT_EQ(arm->get_velocity(), Vector2(2, 3));
    EXPECT_EQ(rag.get_position(), Vector2(1, 0.5f));
}

// A pose is the torso's position and every part's angle: set_pose places
// each part so that it meets its neighbours at their joints, whatever the
// angles, and get_pose reads back what was set.
TEST_F(RagdollTest, SetPoseKeepsEveryJointTogether)
{
    // The turn array is indexed by BodyPart, one angle in radians for each box.
    struct Case {
        const char *what;
        Vector2 torso;
        float turn[RAGDOLL_NUM_BOXES];
    };
    const Case cases[] = {
        {"rest pose", Vector2(0, 0), {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"striding", Vector2(1, 0.5f), {-0.06f, 0.3f, -0.2f, 0.1f, -0.4f, 1.2f, -1.2f, 1.5f, -1.5f, -0.03f}},
        {"upside down, wound", Vector2(-2, 3), {3.3f, 9.0f, -4.0f, 2.5f, 0.7f, -7.1f, 6.0f, 1.0f, 0.2f, 3.0f}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        RagdollPose pose;
        pose.torso = c.torso;
        for (int i = 0; i < RAGDOLL_NUM_BOXES; i++) {
            pose.angle[i] = c.turn[i];
        }
        // Set before the pose is applied, to show that set_pose changes placement only and leaves
        // the motion alone.
        rag.get_body(BP_HEAD)->set_velocity(Vector2(1, 2));
        rag.set_pose(pose);
        EXPECT_EQ(rag.get_position(), c.torso);
        EXPECT_EQ(rag.get_body(BP_HEAD)->get_velocity(), Vector2(1, 2));
        for (int j = 0; j < RAGDOLL_NUM_LINKS; j++) {
            // For each link, the shared pivot is worked out twice, once from each body. The
            // pivot's rest offset from the part's centre is scaled to world units, turned by the
            // body's angle and added to its position; the joint holds together when both results
            // agree.
            const RagdollLink &lk = ragdoll_link(j);
            Vector2 at[2];
            for (int k = 0; k < 2; k++) {
                const int part = k ? lk.b : lk.a;
                const Body *b = rag.get_body((BodyPart)part);
                // Angles are kept as given and not wrapped: 9.0 is more than a full turn of about
                // 6.28 and still has to read back as 9.0. Wrapping would break the relative angles
                // that the rotation limits compare.
                EXPECT_FLOAT_EQ(b->get_angle(), c.turn[part]);
                at[k] = b->get_position() + ((lk.pivot - ragdoll_bpos(part)) * ragdoll_scale).rotated(b->get_angle());
            }
            EXPECT_NEAR(at[0].x, at[1].x, 1e-5f) << "joint " << j;
            EXPECT_NEAR(at[0].y, at[1].y, 1e-5f) << "joint " << j;
        }
        RagdollPose back;
        // Reading the pose back must return the same torso position and the same angles, so a pose
        // can be stored and applied again without change.
        rag.get_pose(&back);
        EXPECT_EQ(back.torso, c.torso);
        for (int i = 0; i < RAGDOLL_NUM_BOXES; i++) {
            EXPECT_FLOAT_EQ(back.angle[i], c.turn[i]) << "part " << i;
        }
    }
    // set_motion: every part moves alike and none turns.
    rag.get_body(BP_LU_ARM)->set_angular_velocity(5);
    // One part was given a spin just above, so the zero checked below proves that set_motion
    // clears angular velocity as well as setting the linear one.
    rag.set_motion(Vector2(0.25f, 0));
    for (int i = 0; i < RAGDOLL_NUM_BOXES; i++) {
        EXPECT_EQ(rag.get_body((BodyPart)i)->get_velocity(), Vector2(0.25f, 0));
        EXPECT_EQ(rag.get_body((BodyPart)i)->get_angular_velocity(), 0.0f);
    }
}

TEST_F(RagdollTest, ResetStopsTranslationOnly)
{
    rag.set_position(Vector2(3, 4));
    for (int i = 0; i < RAGDOLL_NUM_BOXES; i++) {
        rag.get_body((BodyPart)i)->set_velocity(Vector2(0, -5));
    }
    rag.get_body(BP_HEAD)->set_angular_velocity(2.0f);
    rag.get_body(BP_HEAD)->set_angle(0.5f);
    // Reset returns every part to the rest pose at the origin and clears linear velocity, but a
    // part that was spinning keeps its angular velocity, here 2.0 on the head.
    rag.reset();
    for (int i = 0; i < RAGDOLL_NUM_BOXES; i++) {
        Body *b = rag.get_body((BodyPart)i);
        EXPECT_EQ(b->get_velocity(), Vector2(0, 0));
        EXPECT_EQ(b->get_angle(), 0.0f);
    }
    EXPECT_EQ(rag.get_position(), Vector2(0, 0));
    EXPECT_FLOAT_EQ(rag.get_body(BP_HEAD)->get_angular_velocity(), 2.0f);
}

TEST_F(RagdollTest, AddAndRemoveAreExactInverses)
{
    SimSpace sp;
    // something of the space's own that must survive
    Body *ball = new Body(1, 1);
    Circle *ball_shape = new Circle(ball, 0.1f, Vector2(0, 0));
    sp.add_body(ball);
    sp.add_shape(ball_shape);

    for (int round = 0; round < 3; round++) {
        rag.add_to_space(&sp);
        // Ten parts plus the ball make 11 bodies and 11 shapes; the 18 constraints all belong to
        // the ragdoll.
        EXPECT_EQ(sp.get_body_count(), 11);
        EXPECT_EQ(sp.get_shape_count(), 11);
        EXPECT_EQ(sp.get_active_shape_count(), 11);
        EXPECT_EQ(sp.get_constraint_count(), 18);
        // The time passed in grows with each round (0.016, 0.032, 0.048), so the space is stepped
        // while the ragdoll is inside, and removal is tested on a space that has run.
        sp.update(0.016f * (round + 1));
        rag.remove_from_space(&sp);
        EXPECT_EQ(sp.get_body_count(), 1);
        EXPECT_EQ(sp.get_shape_count(), 1);
        EXPECT_EQ(sp.get_constraint_count(), 0);
        // Counts alone could match with the wrong object removed, so the ball and its shape are
        // also looked up by identity.
        EXPECT_TRUE(sp.has_body(ball));
        EXPECT_TRUE(sp.has_shape(ball_shape));
    }
    // harmless when the ragdoll is not in the space
    rag.remove_from_space(&sp);
    EXPECT_EQ(sp.get_body_count(), 1);
}

TEST_F(RagdollTest, MovesBetweenSpaces)
{
    SimSpace a, b;
    rag.add_to_space(&a);
    // The ragdoll leaves the first space before it enters the second, so its bodies are never
    // registered in two spaces at once.
    rag.remove_from_space(&a);
    rag.add_to_space(&b);
    EXPECT_EQ(a.get_body_count(), 0);
    EXPECT_EQ(b.get_body_count(), 10);
    EXPECT_EQ(b.get_constraint_count(), 18);
    rag.remove_from_space(&b);
    EXPECT_EQ(b.get_body_count(), 0);
}

TEST_F(RagdollTest, RestsOnLevelGroundWithoutSelfCollision)
{
    SimSpace sp;
    sp.obj_size_hint(0.05f);
    sp.set_gravity(Vector2(0, -5));
    sp.set_iterations(20);
    sp.set_update_interval(0.01f);
    {
        // The level lives in an inner block, so it is destroyed before the space it was given.
        Level level;
        level.set_space(&sp);
        // Ownership of the line moves into the level, and ground is only a borrowed pointer used
        // to fill it in. Points and width are set before fin_line completes the line.
        PolyLine *ground = level.add_line(std::make_unique<PolyLine>());
        ground->add_point(Vector2(-1, -0.5f), 0);
        ground->add_point(Vector2(1, -0.5f), 0);
        ground->set_width(0.05f);
        level.fin_line(ground, true, 0);

        // The ground's upper edge is at -0.5 + 0.025 = -0.475, so the feet start 0.2 above it and
        // have to fall before they land.
        rag.set_position(Vector2(0, 0));  // feet at -0.275, above the ground
        rag.add_to_space(&sp);
        // The update time is a running total in steps of the 0.01 interval, reaching 3.0 at the
        // end. A fall of 0.2 under gravity 5 takes about 0.28, which leaves plenty of time to
        // settle.
        for (int i = 1; i <= 300; i++) {
            sp.update(i * 0.01f);
        }
        // supported by the segment: the torso has not fallen through
        Vector2 torso = rag.get_position();
        // The torso must have dropped from 0 yet stay above the ground line. A NaN would fail
        // these comparisons; x has no such bound, so it is tested for being finite.
        EXPECT_GT(torso.y, -0.5f);
        EXPECT_LT(torso.y, 0.0f);
        EXPECT_TRUE(std::isfinite(torso.x));
        rag.remove_from_space(&sp);
    }
}

TEST_F(RagdollTest, LimbsAreBarsAndStubbyPartsAreLoops)
{
    PolyLine leg;
    // A long box becomes a bar between the middles of its two short sides, as wide as the box is
    // thick. The upper leg's centre at y = -0.125 with half its length of 0.05 gives -0.075 and
    // -0.175.
    rag.get_limb_stroke(BP_LU_LEG, &leg);
    ASSERT_EQ(leg.get_point_count(), 2);
    expect_near(leg.get_point(0), Vector2(-0.04f, -0.075f), "upper leg top");
    expect_near(leg.get_point(1), Vector2(-0.04f, -0.175f), "upper leg bottom");
    EXPECT_FLOAT_EQ(leg.get_width(), 0.04f);

    PolyLine arm;  // wide box: along its length
    rag.get_limb_stroke(BP_RU_ARM, &arm);
    ASSERT_EQ(arm.get_point_count(), 2);
    expect_near(arm.get_point(0), Vector2(0.15f, 0.0675f), "upper arm right end");
    expect_near(arm.get_point(1), Vector2(0.05f, 0.0675f), "upper arm left end");
    EXPECT_FLOAT_EQ(arm.get_width(), 0.04f);

    struct Case {
        BodyPart part;
        float half_w, half_h, width;
    } loops[] = {
        {BP_TORSO, 0.05f, 0.075f, 0.05f},
        {BP_HEAD, 0.0375f, 0.0375f, 0.0375f},
    };
    // A loop visits the middles of the four sides clockwise and repeats the first point to close.
    // Its stroke is half as wide as the box: 0.05 for the torso's 0.1.
    for (const Case &c : loops) {
        PolyLine loop;
        rag.get_limb_stroke(c.part, &loop);
        ASSERT_EQ(loop.get_point_count(), 5);
        Vector2 centre = rag.get_body(c.part)->get_position();
        expect_near(loop.get_point(0), centre + Vector2(c.half_w, 0), "right");
        expect_near(loop.get_point(1), centre + Vector2(0, -c.half_h), "bottom");
        expect_near(loop.get_point(2), centre + Vector2(-c.half_w, 0), "left");
        expect_near(loop.get_point(3), centre + Vector2(0, c.half_h), "top");
        EXPECT_EQ(loop.get_point(4), loop.get_point(0));
        EXPECT_FLOAT_EQ(loop.get_width(), c.width);
    }
}

TEST_F(RagdollTest, StrokesFollowTheBodyPose)
{
    Body *leg = rag.get_body(BP_LU_LEG);
    leg->set_position(Vector2(1, 1));
    // A quarter turn counter-clockwise takes the local top (0, 0.05) to (-0.05, 0), so with the
    // body at (1, 1) the top end is at x = 0.95.
    leg->set_angle((float)(90 * deg));  // lying: the top end points to -x
    rag.set_color(Color(0, 1, 0, 1));
    PolyLine s;
    rag.get_limb_stroke(BP_LU_LEG, &s);
    expect_near(s.get_point(0), Vector2(0.95f, 1), "top end");
    expect_near(s.get_point(1), Vector2(1.05f, 1), "bottom end");
    EXPECT_EQ(s.get_color(), Color(0, 1, 0, 1));
}

TEST_F(RagdollTest, DrawsInItsColour)
{
    ScratchDir dir;
    crayle_reset();
    make_gl_context();
    // Alpha is 0, as in the palette entries, and the pixels checked below must still come out in
    // full green.
    rag.set_color(Color(0, 1, 0, 0));
    {
        // The inner block limits the lifetime of cd, so it covers the two draw calls and nothing
        // after them.
        ChangeDir cd(dir.path());
        rag.draw();
        rag.draw_outline();
    }
    EXPECT_EQ(pixel_at(Vector2(-0.1f, 0.0675f)), 0x07E0);  // left upper arm bar
    EXPECT_EQ(pixel_at(Vector2(0.04f, -0.225f)), 0x07E0);  // right lower leg bar
    // The straight edge between two loop points passes about 0.042 from the torso's centre, more
    // than the stroke's half width of 0.025, so the centre stays unpainted.
    EXPECT_EQ(pixel_at(Vector2(0, 0)), 0x0000);            // inside the torso loop
    EXPECT_EQ(pixel_at(Vector2(0.05f, 0)), 0x07E0);        // on the torso loop
    // Drawing must leave texturing switched off, or whatever is drawn next without a texture would
    // be affected.
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    crayle_reset();
}
