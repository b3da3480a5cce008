// Level: strokes and segments, ground queries, markers and the level file.
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dromble/dromble.h>
#include <vorn/gl.h>

#include "crayle.h"
#include "level.h"
#include "palette.h"
#include "polyline.h"
#include "world_test_util.h"

using namespace world_test;

namespace {

// Each point is added in the order given, which fixes the order of the segments made later. The
// width has to be set before the stroke is finished, because the segment radius is taken from it:
// 0.05 gives 0.025.
std::unique_ptr<PolyLine> make_stroke(std::initializer_list<Vector2> pts, float width = 0.05f)
{
    auto line = std::make_unique<PolyLine>();
    for (const Vector2 &p : pts) {
        line->add_point(p, 0);
    }
    line->set_width(width);
    return line;
}

// Every test starts with an empty level attached to its own space, plus a scratch directory for
// level files. Tests that need a level without a space, or one that dies early, make a local Level
// instead.
class LevelTest : public ::testing::Test {
protected:
    LevelTest()
    {
        space.obj_size_hint(0.05f);
        level.set_space(&space);
    }

    // Adds and finishes a stroke the way the game would. The level takes ownership in add_line,
    // and the raw pointer it returns stays usable while the level keeps the stroke. The colour is
    // given twice: as a value on the stroke for drawing, and as the palette index `col`, which is
    // what the level file stores.
    PolyLine *add(std::initializer_list<Vector2> pts, bool colid = true, int col = 0)
    {
        std::unique_ptr<PolyLine> stroke = make_stroke(pts);
        stroke->set_color(get_color(col));
        PolyLine *line = level.add_line(std::move(stroke));
        level.fin_line(line, colid, col);
        return line;
    }

    // The level's file, as save writes it.
    std::vector<unsigned char> saved(const Level &lv)
    {
        // The snapshot is removed again so that tests comparing the directory's entries do not
        // find it. The checks are EXPECT and not ASSERT because gtest's ASSERT macros need a
        // function returning void. If the save fails, the caller sees bytes that do not match.
        std::string fname = dir.file("snapshot.lvl");
        std::vector<unsigned char> out;
        EXPECT_TRUE(lv.save(fname.c_str()));
        EXPECT_TRUE(read_bytes(fname, &out));
        std::remove(fname.c_str());
        return out;
    }

    ScratchDir dir;
    SimSpace space;  // declared first: outlives the level
    Level level;
};

}  // namespace

// ---- construction, strokes and segments ----

TEST_F(LevelTest, NewLevelIsEmptyWithAnImmovableBody)
{
    // A fresh Level is used because the fixture's one already has a space. The static body exists
    // from the start but belongs to no space.
    Level lv;
    EXPECT_EQ(lv.get_line_count(), 0);
    EXPECT_EQ(lv.get_segment_count(), 0);
    EXPECT_EQ(lv.get_space(), nullptr);
    EXPECT_FALSE(lv.is_start_set());
    EXPECT_FALSE(lv.is_end_set());
    EXPECT_EQ(lv.get_start(), Vector2(0, 0));
    EXPECT_EQ(lv.get_end(), Vector2(0, 0));
    ASSERT_NE(lv.get_static_body(), nullptr);
    EXPECT_TRUE(lv.get_static_body()->is_static());
    EXPECT_EQ(lv.get_static_body()->get_space(), nullptr);
}

TEST_F(LevelTest, CollidableStrokeBecomesStaticSegments)
{
    PolyLine *line = add({Vector2(-1, 0), Vector2(0, 0.1f), Vector2(1, 0)}, true, 3);
    ASSERT_EQ(level.get_segment_count(), 2);
    // Three points make two segments. They are counted as shapes but not as active ones, since
    // they hang on the static body.
    EXPECT_EQ(space.get_shape_count(), 2);
    EXPECT_EQ(space.get_active_shape_count(), 0);
    for (int i = 0; i < 2; i++) {
        Segment *seg = level.get_segment(i);
        EXPECT_EQ(seg->get_endpoint(0), line->get_point(i));
        EXPECT_EQ(seg->get_endpoint(1), line->get_point(i + 1));
        EXPECT_FLOAT_EQ(seg->get_radius(), 0.025f);
        EXPECT_FLOAT_EQ(seg->get_friction(), 0.6f);
        EXPECT_FLOAT_EQ(seg->get_elasticity(), 1.0f);
        EXPECT_EQ(seg->get_group(), 0u);
        EXPECT_EQ(seg->get_body(), level.get_static_body());
    }
    EXPECT_EQ(level.get_finished_line_count(), 1);
    EXPECT_TRUE(level.get_line_colid(0));
    EXPECT_EQ(level.get_line_color(0), 3);
}

TEST_F(LevelTest, NonCollidableStrokeIsOnlyDrawn)
{
    add({Vector2(-1, 0), Vector2(1, 0)}, false);
    EXPECT_EQ(level.get_line_count(), 1);
    EXPECT_EQ(level.get_segment_count(), 0);
    // The query point is straight above the stroke, so this would find ground if the search went
    // by strokes. It goes by segments, and a stroke that is not collidable has none.
    EXPECT_FALSE(level.get_ground(Vector2(0, 0.5f), nullptr, nullptr));
}

TEST_F(LevelTest, StrokesFinishedWithoutSpaceGetNoSegments)
{
    Level lv;
    PolyLine *line = lv.add_line(make_stroke({Vector2(0, 0), Vector2(1, 0)}));
    lv.fin_line(line, true, 0);
    // Segments are made when a stroke is finished, from the space set at that moment. Setting a
    // space later does not go back and make them for strokes already finished.
    lv.set_space(&space);
    EXPECT_EQ(lv.get_segment_count(), 0);
    EXPECT_EQ(space.get_shape_count(), 0);
    lv.reset();  // without segments and with a space: fine
    EXPECT_EQ(lv.get_line_count(), 0);
}

TEST_F(LevelTest, ResetRemovesEverythingButKeepsSpaceAndPositions)
{
    add({Vector2(-1, 0), Vector2(1, 0)});
    ASSERT_TRUE(level.set_start(Vector2(0, 0.5f)));
    ASSERT_TRUE(level.set_end(Vector2(0.5f, 0.5f)));
    level.set_char_pos(Vector2(3, 4));
    level.reset();
    EXPECT_EQ(level.get_line_count(), 0);
    EXPECT_EQ(level.get_finished_line_count(), 0);
    EXPECT_EQ(level.get_segment_count(), 0);
    EXPECT_EQ(space.get_shape_count(), 0);
    EXPECT_EQ(level.get_space(), &space);
    EXPECT_FALSE(level.is_start_set());
    EXPECT_FALSE(level.is_end_set());
    // The ground is at y = 0 and a marker sits 0.1 above it, so the 0.5 passed in does not show in
    // the result. The flag is cleared by the reset but this value is not.
    EXPECT_FLOAT_EQ(level.get_start().y, 0.1f);  // positions stay
    EXPECT_EQ(level.get_char_pos(), Vector2(3, 4));
}

TEST_F(LevelTest, ResetWithoutSpaceDestroysStrokes)
{
    Level lv;
    lv.add_line(make_stroke({Vector2(0, 0), Vector2(1, 0)}));
    lv.reset();
    EXPECT_EQ(lv.get_line_count(), 0);
    EXPECT_EQ(lv.get_space(), nullptr);
}

TEST_F(LevelTest, SegmentsLeaveTheirOwnSpaceAfterSpaceChange)
{
    add({Vector2(-1, 0), Vector2(1, 0)});
    SimSpace other;
    // From here on the level has segments in two spaces at once. Reset must therefore take each
    // segment out of the space it is really in, not out of the level's current one.
    level.set_space(&other);  // existing segments stay where they are
    EXPECT_EQ(space.get_shape_count(), 1);
    add({Vector2(-1, 0.5f), Vector2(1, 0.5f)});
    EXPECT_EQ(other.get_shape_count(), 1);
    level.reset();
    EXPECT_EQ(space.get_shape_count(), 0);
    EXPECT_EQ(other.get_shape_count(), 0);
    // `other` is local and dies at the end of this test, while the fixture's level lives on until
    // after it. The level must not be left pointing at it.
    level.set_space(&space);
}

TEST_F(LevelTest, DestructorTakesSegmentsOutOfTheSpace)
{
    {
        Level lv;
        lv.set_space(&space);
        PolyLine *line = lv.add_line(make_stroke({Vector2(0, 0), Vector2(1, 0), Vector2(2, 0)}));
        lv.fin_line(line, true, 0);
        EXPECT_EQ(space.get_shape_count(), 2);
    }
    EXPECT_EQ(space.get_shape_count(), 0);
}

// ---- ground and markers ----

TEST_F(LevelTest, GroundSpansLeftEndButNotRightEnd)
{
    add({Vector2(0, 0), Vector2(1, 0)});
    // The x range of a segment is half open: with ends at 0 and 1, x = 0 counts and x = 1 does
    // not. Where two segments meet, the shared x then belongs to just the one on its right, so
    // joined strokes have neither a gap nor a double hit. In y, a point exactly on the segment
    // still counts.
    struct Case {
        Vector2 pt;
        bool found;
    } cases[] = {
        {Vector2(0, 0.5f), true},        // left end x
        {Vector2(1, 0.5f), false},       // right end x
        {Vector2(0.5f, 0), true},        // exactly on the segment
        {Vector2(0.5f, -0.01f), false},  // below every segment
        {Vector2(-0.01f, 0.5f), false},
    };
    for (const Case &c : cases) {
        // (7, 7) is a value no query here could produce, so any write to the outputs on a failed
        // search would show.
        Vector2 g(7, 7), n(7, 7);
        EXPECT_EQ(level.get_ground(c.pt, &g, &n), c.found) << c.pt.x << "," << c.pt.y;
        if (!c.found) {
            EXPECT_EQ(g, Vector2(7, 7));  // outputs untouched
            EXPECT_EQ(n, Vector2(7, 7));
        }
    }
    Vector2 g;
    ASSERT_TRUE(level.get_ground(Vector2(0.25f, 0.5f), &g, nullptr));
    EXPECT_EQ(g, Vector2(0.25f, 0));
}

TEST_F(LevelTest, GroundFindsTheNearestBelowAndLaterOnTies)
{
    // The normal is as long as the segment is wide in x, so here it tells which segment was hit: 2
    // for this one, 4 for the next and 1 for the one added last. From y = 0.5 the candidates are 0
    // and 0.4, and 0.4 is nearer.
    add({Vector2(0, 0), Vector2(2, 0)});  // normal (0, 2)
    add({Vector2(-1, 0.4f), Vector2(3, 0.4f)});
    add({Vector2(0, 0.8f), Vector2(2, 0.8f)});  // above the query point
    Vector2 g, n;
    ASSERT_TRUE(level.get_ground(Vector2(1, 0.5f), &g, &n));
    EXPECT_FLOAT_EQ(g.y, 0.4f);
    EXPECT_EQ(n, Vector2(0, 4));

    add({Vector2(0.5f, 0.4f), Vector2(1.5f, 0.4f)});  // same height, later
    ASSERT_TRUE(level.get_ground(Vector2(1, 0.5f), &g, &n));
    EXPECT_EQ(n, Vector2(0, 1));
}

TEST_F(LevelTest, GroundNormalIsUpwardAndUnnormalised)
{
    // The normal is the direction turned by a quarter, then flipped if it points down. (0, 0) to
    // (1, 1) gives (-1, 1) directly. Drawn the other way the direction is (-1, -1), which turns
    // into (1, -1) and is flipped to the same (-1, 1).
    struct Case {
        Vector2 a, b, want;
    } cases[] = {
        {Vector2(1, 0), Vector2(0, 0), Vector2(0, 1)},
        {Vector2(0, 0), Vector2(2, 0), Vector2(0, 2)},
        {Vector2(0, 0), Vector2(1, 1), Vector2(-1, 1)},
        {Vector2(1, 1), Vector2(0, 0), Vector2(-1, 1)},
    };
    for (const Case &c : cases) {
        // Without the reset, segments from earlier cases would also lie below the query point and
        // could be the nearest.
        level.reset();
        add({c.a, c.b});
        Vector2 n;
        ASSERT_TRUE(level.get_ground(Vector2(0.5f, 2), nullptr, &n));
        EXPECT_EQ(n, c.want);
    }
}

TEST_F(LevelTest, VerticalSegmentsAreNeverGround)
{
    // Both ends have the same x, so a range that includes its left end but not its right one is
    // empty. This holds even though the query point is directly above the segment.
    add({Vector2(0.5f, -1), Vector2(0.5f, 0.5f)});
    EXPECT_FALSE(level.get_ground(Vector2(0.5f, 1), nullptr, nullptr));
}

TEST_F(LevelTest, MarkersSitAboveTheGround)
{
    add({Vector2(-1, 0), Vector2(1, 0)});
    ASSERT_TRUE(level.set_start(Vector2(0.5f, 0.3f)));
    EXPECT_TRUE(level.is_start_set());
    EXPECT_FLOAT_EQ(level.get_start().x, 0.5f);
    EXPECT_FLOAT_EQ(level.get_start().y, 0.1f);  // 0.2 below the point
    ASSERT_TRUE(level.set_end(Vector2(-0.5f, 0.7f)));
    EXPECT_TRUE(level.is_end_set());
    EXPECT_FLOAT_EQ(level.get_end().y, 0.1f);

    // no ground: false and nothing changes
    EXPECT_FALSE(level.set_start(Vector2(2, 0.5f)));
    // This fails for a different reason than the start above: x = 0 is within the stroke, but the
    // point lies below it. The search looks downwards only.
    EXPECT_FALSE(level.set_end(Vector2(0, -0.5f)));
    EXPECT_FLOAT_EQ(level.get_start().x, 0.5f);
    EXPECT_FLOAT_EQ(level.get_end().x, -0.5f);
    EXPECT_TRUE(level.is_start_set());
}

// ---- the level file ----

TEST_F(LevelTest, EmptyLevelSavesAs28Bytes)
{
    Level lv;
    std::vector<unsigned char> bytes = saved(lv);
    // The smallest file is a 4 byte stroke count, two 4 byte flags and two positions of 8 bytes: 4
    // + 8 + 16 = 28. For a new level all of it is zero.
    EXPECT_EQ(bytes, std::vector<unsigned char>(28, 0));
}

TEST_F(LevelTest, SavesByteForByte)
{
    add({Vector2(0, 0), Vector2(1, 0.5f), Vector2(2, -0.25f)}, true, 2);
    add({Vector2(-1, -1)}, false, -3);
    ASSERT_TRUE(level.set_start(Vector2(0.5f, 1)));
    // The start was set and then reset so that the file has a start flag of 0 next to a start
    // position that is not zero. This proves that the position is written whatever the flag says.
    level.reset();  // flags go, positions stay
    add({Vector2(0, 0), Vector2(1, 0.5f), Vector2(2, -0.25f)}, true, 2);
    add({Vector2(-1, -1)}, false, -3);
    ASSERT_TRUE(level.set_end(Vector2(1.5f, 1)));

    // The layout is the stroke count, then for each stroke its palette index, collidable flag,
    // point count and points, then the start flag, end flag, start position and end position. A
    // negative index (-3) and a stroke of a single point are written as they are.
    Bytes want;
    want.i32(2);
    want.i32(2).i32(1).i32(3).f32(0).f32(0).f32(1).f32(0.5f).f32(2).f32(-0.25f);
    want.i32(-3).i32(0).i32(1).f32(-1).f32(-1);
    want.i32(0).i32(1);
    want.f32(level.get_start().x).f32(level.get_start().y);
    want.f32(level.get_end().x).f32(level.get_end().y);
    EXPECT_EQ(saved(level), want.data);
}

TEST_F(LevelTest, OneStrokeRoundTrip)
{
    add({Vector2(0, 0), Vector2(1, 0.5f), Vector2(2, -0.25f)}, true, 2);
    std::string fname = dir.file("one.lvl");
    ASSERT_TRUE(level.save(fname.c_str()));
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(read_bytes(fname, &bytes));
    // 28 bytes for the fixed part, 12 for the stroke's header and 3 x 8 for its points make 64.
    EXPECT_EQ(bytes.size(), 64u);

    SimSpace sp;
    Level lv;
    lv.set_space(&sp);
    ASSERT_TRUE(lv.load(fname.c_str()));
    ASSERT_EQ(lv.get_line_count(), 1);
    // The width is not in the file. A loaded stroke gets 0.05, the same as the one make_stroke
    // uses, and so its segments have the same radius as before the save.
    EXPECT_FLOAT_EQ(lv.get_line(0)->get_width(), 0.05f);
    EXPECT_EQ(lv.get_line(0)->get_color(), get_color(2));
    EXPECT_EQ(lv.get_line(0)->get_point_count(), 3);
    EXPECT_EQ(lv.get_line_color(0), 2);
    EXPECT_TRUE(lv.get_line_colid(0));
    ASSERT_EQ(lv.get_segment_count(), 2);
    EXPECT_EQ(sp.get_shape_count(), 2);
    EXPECT_FLOAT_EQ(lv.get_segment(0)->get_radius(), 0.025f);
    EXPECT_FLOAT_EQ(lv.get_segment(1)->get_radius(), 0.025f);
    EXPECT_EQ(saved(lv), bytes);
    lv.reset();
}

TEST_F(LevelTest, LoadReadsFlagsAndPositionsSeparately)
{
    // Any non-zero flag counts as set, so -7 and 2 are tried as well as 1.
    struct Case {
        int32_t sflag, eflag;
        bool start, end;
    } cases[] = {
        {0, 0, false, false},
        {1, 0, true, false},
        {0, -7, false, true},
        {2, 1, true, true},
    };
    std::string fname = dir.file("flags.lvl");
    for (const Case &c : cases) {
        Bytes b;
        // There are no strokes and so no ground. Positions from a file are taken as stored, unlike
        // those passed to set_start and set_end, which need ground below them.
        b.i32(0).i32(c.sflag).i32(c.eflag).f32(0.5f).f32(0.25f).f32(-0.5f).f32(-0.75f);
        ASSERT_TRUE(write_bytes(fname, b.data));
        ASSERT_TRUE(level.load(fname.c_str()));
        EXPECT_EQ(level.is_start_set(), c.start);
        EXPECT_EQ(level.is_end_set(), c.end);
        EXPECT_EQ(level.get_start(), Vector2(0.5f, 0.25f));  // stored whatever the flags
        EXPECT_EQ(level.get_end(), Vector2(-0.5f, -0.75f));
    }
}

TEST_F(LevelTest, LoadKeepsDuplicatePointsAndAnyPaletteIndex)
{
    Bytes b;
    // Palette index 99, collidable flag 5, and three points of which the first two are equal.
    // Dropping the duplicate would change both the point count and the saved size. The zero-length
    // segment it makes is kept too, hence two segments.
    b.i32(1).i32(99).i32(5).i32(3).f32(0).f32(0).f32(0).f32(0).f32(1).f32(0);
    b.i32(0).i32(0).f32(0).f32(0).f32(0).f32(0);
    std::string fname = dir.file("dup.lvl");
    ASSERT_TRUE(write_bytes(fname, b.data));
    ASSERT_TRUE(level.load(fname.c_str()));
    ASSERT_EQ(level.get_line_count(), 1);
    EXPECT_EQ(level.get_line(0)->get_point_count(), 3);
    EXPECT_EQ(level.get_segment_count(), 2);
    EXPECT_TRUE(level.get_line_colid(0));  // non-zero = collidable
    EXPECT_EQ(level.get_line_color(0), 99);
    // An index beyond the palette is drawn in the same colour as index 7, but the level remembers
    // the 99 so that saving does not change it.
    EXPECT_EQ(level.get_line(0)->get_color(), get_color(7));
    EXPECT_EQ(saved(level).size(), b.data.size());
}

TEST_F(LevelTest, LoadReplacesTheOldContent)
{
    // Three segments are in the space before the load and one after it, so the count also shows
    // that the old segments were taken out.
    add({Vector2(0, 0), Vector2(1, 0), Vector2(2, 0), Vector2(3, 0)});
    Bytes b;
    b.i32(1).i32(1).i32(1).i32(2).f32(0).f32(1).f32(1).f32(1);
    b.i32(0).i32(0).f32(0).f32(0).f32(0).f32(0);
    std::string fname = dir.file("replace.lvl");
    ASSERT_TRUE(write_bytes(fname, b.data));
    ASSERT_TRUE(level.load(fname.c_str()));
    EXPECT_EQ(level.get_line_count(), 1);
    EXPECT_EQ(level.get_segment_count(), 1);
    EXPECT_EQ(space.get_shape_count(), 1);
}

// A staged load, finished a few segments a call, leaves the space as a
// whole load does: the same segments inserted in the same order, so boxes
// tumbling over the level end exactly where they do after a whole load.
// The level is complete before any change to it.
TEST_F(LevelTest, StagedLoadPlaysAsAWholeLoad)
{
    // Nine strokes of 20 to 76 points, every third one not collidable. The six collidable ones
    // make 19 + 26 + 40 + 47 + 61 + 68 = 261 segments, enough that even the largest stage size
    // used below needs several calls.
    Bytes b;
    const int strokes = 9;
    b.i32(strokes);
    for (int s = 0; s < strokes; s++) {
        const int n = 20 + 7 * s;
        b.i32(s % 8).i32(s % 3 != 2 ? 1 : 0).i32(n);
        for (int i = 0; i < n; i++) {
            const float x = -2.0f + 4.0f * (float)i / (float)(n - 1);
            b.f32(x).f32(-0.2f * (float)s + 0.1f * std::sin(x * 5.0f + (float)s));
        }
    }
    b.i32(0).i32(0).f32(0).f32(0).f32(0).f32(0);

    // Where six boxes dropped onto the level end after two seconds.
    auto play = [&](size_t steps_a_call, int *calls) {
        SimSpace sp;
        sp.obj_size_hint(0.05f);
        sp.set_gravity(Vector2(0, -3));
        Level lv;
        lv.set_space(&sp);
        // 0 steps a call stands for a whole load: from_bytes is not asked to stage, and the first
        // finish_loading must then report that nothing is left. Otherwise finish_loading returns
        // false until the last segment is in, and `calls` counts those returns.
        EXPECT_TRUE(lv.from_bytes(b.data, steps_a_call != 0));
        *calls = 0;
        while (!lv.finish_loading(steps_a_call)) {
            (*calls)++;
            EXPECT_TRUE(lv.loading());
        }
        EXPECT_FALSE(lv.loading());
        std::vector<std::unique_ptr<Body>> bodies;
        std::vector<std::unique_ptr<Poly>> boxes;
        for (int k = 0; k < 6; k++) {
            bodies.push_back(std::make_unique<Body>(1.0f, 0.01f));
            bodies.back()->set_position(Vector2(-1.5f + 0.55f * (float)k, 1.0f + 0.1f * (float)k));
            const Vector2 v[4] = {Vector2(-0.05f, -0.08f), Vector2(-0.05f, 0.08f), Vector2(0.05f, 0.08f),
                                  Vector2(0.05f, -0.08f)};
            boxes.push_back(std::make_unique<Poly>(bodies.back().get(), v, 4));
            sp.add_body(bodies.back().get());
            sp.add_shape(boxes.back().get());
        }
        // update takes the running time, not the length of a step, so the argument grows: 100
        // steps of 0.02 end at 2 seconds.
        for (int t = 1; t <= 100; t++) {
            sp.update(0.02f * (float)t);
        }
        std::vector<float> out;
        for (const auto &body : bodies) {
            out.push_back(body->get_position().x);
            out.push_back(body->get_position().y);
        }
        // The boxes and bodies are declared after the space and the level, so they are destroyed
        // first. They are taken out of the space by hand, or it would still hold them when they
        // are gone. What remains must be exactly the level's segments.
        for (const auto &box : boxes) {
            sp.remove_shape(box.get());
        }
        for (const auto &body : bodies) {
            sp.remove_body(body.get());
        }
        EXPECT_EQ(lv.get_segment_count(), sp.get_shape_count());
        return out;
    };
    int calls = 0;
    const std::vector<float> whole = play(0, &calls);
    EXPECT_EQ(calls, 0);
    for (size_t steps : {(size_t)1, (size_t)7, (size_t)128}) {
        SCOPED_TRACE(steps);
        // The positions are compared for exact equality, not within a tolerance. Contacts are
        // solved one after another, so a different insertion order could change the rounding and
        // with it where a box ends.
        EXPECT_EQ(play(steps, &calls), whole);
        EXPECT_GT(calls, 1);
    }

    // A stroke added while a load is staged: the load is finished first.
    ASSERT_TRUE(level.from_bytes(b.data, true));
    ASSERT_FALSE(level.finish_loading(5));
    const int loaded = level.get_segment_count();
    add({Vector2(0, 3), Vector2(1, 3)});
    EXPECT_FALSE(level.loading());
    // The new stroke adds one segment. More than one extra means that the staged ones went in as
    // well.
    EXPECT_GT(level.get_segment_count(), loaded + 1);
    EXPECT_EQ(space.get_shape_count(), level.get_segment_count());
    // and a reset drops what was staged
    ASSERT_TRUE(level.from_bytes(b.data, true));
    level.reset();
    EXPECT_FALSE(level.loading());
    // With nothing staged, finish_loading reports completion at once. The segments inserted before
    // the reset must be gone too, not just those still waiting.
    EXPECT_TRUE(level.finish_loading(1));
    EXPECT_EQ(space.get_shape_count(), 0);
}

TEST_F(LevelTest, TrailingBytesAreIgnored)
{
    Bytes b;
    b.i32(0).i32(0).i32(0).f32(0).f32(0).f32(0).f32(0).i32(12345);
    std::string fname = dir.file("trail.lvl");
    ASSERT_TRUE(write_bytes(fname, b.data));
    EXPECT_TRUE(level.load(fname.c_str()));
}

// ---- untrusted level files ----

namespace {

const float inf = std::numeric_limits<float>::infinity();
// NaN compares false with every number, so a range check written as "refuse if greater than the
// limit" would let it through. That is why it is tried apart from infinity.
const float nan_f = std::numeric_limits<float>::quiet_NaN();

// A file with one collidable stroke through the given points and markers.
Bytes one_stroke(std::initializer_list<Vector2> pts, Vector2 start = Vector2(0, 0))
{
    // The file is well formed whatever the values are: the counts match the data, the start flag
    // is set and the goal is at the origin. A refusal must therefore come from the points or the
    // start.
    Bytes b;
    b.i32(1).i32(0).i32(1).i32((int32_t)pts.size());
    for (const Vector2 &p : pts) {
        b.f32(p.x).f32(p.y);
    }
    b.i32(1).i32(0).f32(start.x).f32(start.y).f32(0).f32(0);
    return b;
}

// Many strokes, each one segment from a to b.
Bytes many_segments(int n, Vector2 a, Vector2 b, bool colid = true)
{
    // All strokes lie on top of each other, so the total cost is simply n times that of one. Tests
    // use this to reach a shared limit with strokes that are each acceptable alone.
    Bytes f;
    f.i32(n);
    for (int i = 0; i < n; i++) {
        f.i32(0).i32(colid ? 1 : 0).i32(2).f32(a.x).f32(a.y).f32(b.x).f32(b.y);
    }
    f.i32(0).i32(0).f32(0).f32(0).f32(0).f32(0);
    return f;
}

}  // namespace

// Starts from a level with something of everything to lose: two segments, a stroke that is only
// drawn, and a start marker. Since a refused file must change nothing, one test can try many files
// in a row against the same snapshot.
class HostileLevel : public LevelTest {
protected:
    void SetUp() override
    {
        add({Vector2(-1, 0), Vector2(0, 0.2f), Vector2(1, 0)}, true, 4);
        add({Vector2(-1, 0.5f), Vector2(1, 0.5f)}, false, 1);
        ASSERT_TRUE(level.set_start(Vector2(0, 0.4f)));
        before = saved(level);
    }

    // load must fail and leave the level (and the space) exactly as it was
    void expect_refused(const std::vector<unsigned char> &data, const std::string &what)
    {
        std::string fname = dir.file("hostile.lvl");
        ASSERT_TRUE(write_bytes(fname, data));
        EXPECT_FALSE(level.load(fname.c_str())) << what;
        // Comparing the saved bytes covers strokes, flags and positions. Segments are not part of
        // the file, so the level's and the space's counts are checked separately.
        EXPECT_EQ(saved(level), before) << what;
        EXPECT_EQ(level.get_segment_count(), 2) << what;
        EXPECT_EQ(space.get_shape_count(), 2) << what;
        EXPECT_TRUE(level.is_start_set()) << what;
    }

    std::vector<unsigned char> before;
};

TEST_F(HostileLevel, EveryTruncationIsRefused)
{
    // The whole file is 28 + 12 + 16 = 56 bytes, so lengths 0 to 55 are tried. That cuts it inside
    // every field as well as between fields.
    std::vector<unsigned char> good = one_stroke({Vector2(0, 0), Vector2(1, 0)}).data;
    for (size_t len = 0; len < good.size(); len++) {
        expect_refused(std::vector<unsigned char>(good.begin(), good.begin() + len),
                       "truncated to " + std::to_string(len));
    }
}

TEST_F(HostileLevel, MissingFileIsRefused)
{
    EXPECT_FALSE(level.load(dir.file("nonexistent.lvl").c_str()));
    // On Linux a directory can be opened for reading and the error comes only with the first read,
    // so this takes a different path from the missing file.
    EXPECT_FALSE(level.load(dir.path().c_str()));  // a directory
    EXPECT_EQ(saved(level), before);
}

TEST_F(HostileLevel, BadCountsAreRefused)
{
    // The counts are chosen around the arithmetic of a size check. 0x20000000 points of 8 bytes
    // are 2^32 bytes, which is 0 in 32 bits. Four points need 32 bytes, exactly what is left in
    // that file, so nothing remains for the flags and positions. A negative count would become
    // huge if converted to an unsigned size.
    struct Case {
        const char *what;
        Bytes file;
    } cases[] = {
        {"negative stroke count", Bytes().i32(-1).i32(0).i32(0).f32(0).f32(0).f32(0).f32(0)},
        {"stroke count past the end", Bytes().i32(1).i32(0).i32(0).f32(0).f32(0).f32(0).f32(0)},
        {"huge stroke count", Bytes().i32(0x7fffffff).i32(0).i32(0).f32(0).f32(0).f32(0).f32(0)},
        {"negative point count", Bytes().i32(1).i32(0).i32(1).i32(-2).i32(0).i32(0).f32(0).f32(0).f32(0).f32(0)},
        {"min int point count",
         Bytes().i32(1).i32(0).i32(1).i32(-2147483647 - 1).i32(0).i32(0).f32(0).f32(0).f32(0).f32(0)},
        {"point count past the end",
         Bytes().i32(1).i32(0).i32(1).i32(4).f32(0).f32(0).i32(0).i32(0).f32(0).f32(0).f32(0).f32(0)},
        {"huge point count", Bytes().i32(1).i32(0).i32(1).i32(0x20000000).i32(0).i32(0).f32(0).f32(0).f32(0).f32(0)},
    };
    for (Case &c : cases) {
        expect_refused(c.file.data, c.what);
    }
}

TEST_F(HostileLevel, ValuesThatBreakPhysicsOrDrawingAreRefused)
{
    const float big = LevelLimits::max_coord * 1.001f;
    // Positions are checked whether used or not: the far goal has its flag at 0, and the single
    // NaN point makes no segment. A 100 x 100 diagonal spans 2000 x 2000 cells of 0.05, or 4e6, so
    // five of them come to 2e7.
    struct Case {
        const char *what;
        Bytes file;
    } cases[] = {
        {"NaN point", one_stroke({Vector2(0, 0), Vector2(nan_f, 0)})},
        {"infinite point", one_stroke({Vector2(0, 0), Vector2(1, -inf)})},
        {"huge point", one_stroke({Vector2(0, 0), Vector2(1, -1e30f)})},
        {"point beyond the limit", one_stroke({Vector2(big, 0), Vector2(big, 1)})},
        {"single NaN point", one_stroke({Vector2(nan_f, nan_f)})},
        {"NaN start", one_stroke({Vector2(0, 0), Vector2(1, 0)}, Vector2(nan_f, 0))},
        {"infinite start", one_stroke({Vector2(0, 0), Vector2(1, 0)}, Vector2(0, inf))},
        {"far goal", Bytes().i32(0).i32(0).i32(0).f32(0).f32(0).f32(-1e9f).f32(0)},
        // a 1000 x 1000 diagonal covers 4e8 cells of a 0.05 spatial hash
        {"huge diagonal", one_stroke({Vector2(0, 0), Vector2(1000, 1000)})},
        // within the cell budget one by one (4e6 each), beyond it together
        {"many big segments", many_segments(5, Vector2(0, 0), Vector2(100, 100))},
        // not collidable, but 3000 units would mean 48000 quads every frame
        {"very long strokes", many_segments(3, Vector2(-500, 0), Vector2(500, 0), false)},
    };
    for (Case &c : cases) {
        expect_refused(c.file.data, c.what);
    }
}

TEST_F(HostileLevel, LimitsAreNotTighterThanStated)
{
    // The accepted neighbours of cases refused above, which pin the limits from both sides: four
    // diagonals (1.6e7 cells) pass where five do not, and 2000 units of stroke pass where 3000 do
    // not. The far corner has coordinates of exactly 16384 in both signs, so that value itself is
    // allowed.
    struct Case {
        const char *what;
        Bytes file;
    } cases[] = {
        {"four big segments", many_segments(4, Vector2(0, 0), Vector2(100, 100))},
        {"long strokes", many_segments(2, Vector2(-500, 0), Vector2(500, 0), false)},
        {"far corner", one_stroke({Vector2(-16384, 16384), Vector2(-16383, 16384)}, Vector2(16384, -16384))},
    };
    std::string fname = dir.file("edge.lvl");
    for (Case &c : cases) {
        ASSERT_TRUE(write_bytes(fname, c.file.data));
        EXPECT_TRUE(level.load(fname.c_str())) << c.what;
    }
}

TEST_F(HostileLevel, TooManyStrokesAreRefused)
{
    Bytes b;
    b.i32(LevelLimits::max_strokes + 1);
    // The loop runs to max_strokes inclusive and writes as many records as the count promises. The
    // file is complete, so it can be refused only for the number of strokes, not as truncated.
    for (int i = 0; i <= LevelLimits::max_strokes; i++) {
        b.i32(0).i32(0).i32(0);
    }
    b.i32(0).i32(0).f32(0).f32(0).f32(0).f32(0);
    expect_refused(b.data, "too many strokes");
}

TEST_F(HostileLevel, TooManySegmentsAreRefused)
{
    const int n = LevelLimits::max_segments + 1;
    expect_refused(many_segments(n, Vector2(0, 0), Vector2(0.05f, 0)).data, "too many segments");
    // the same strokes only drawn are fine
    std::string fname = dir.file("decor.lvl");
    // This load also shows that the refusal above was about segments: the number of strokes and
    // their length are the same in both files.
    ASSERT_TRUE(write_bytes(fname, many_segments(n, Vector2(0, 0), Vector2(0.05f, 0), false).data));
    EXPECT_TRUE(level.load(fname.c_str()));
    EXPECT_EQ(level.get_segment_count(), 0);
}

TEST_F(HostileLevel, LimitsStillAdmitLargeHonestLevels)
{
    // a long, panned level drawn the editor's way (a point every 0.05
    // units): 150 screen-wide strokes of ground, 50 more of decoration
    Bytes b;
    const int ground = 150, strokes = 200, pts = 53;
    b.i32(strokes);
    for (int s = 0; s < strokes; s++) {
        b.i32(s % 8).i32(s < ground ? 1 : 0).i32(pts);
        for (int i = 0; i < pts; i++) {
            // 52 steps of 0.05 are 2.6, the same as the distance between strokes, so the ground
            // joins end to end. The strokes after the first 150 reuse the x ranges from the
            // beginning and lie 0.1 higher.
            float x = -1.3f + (s % ground) * 2.6f + i * 0.05f;
            b.f32(x).f32(0.8f * std::sin(x) + (s < ground ? 0 : 0.1f));
        }
    }
    b.i32(1).i32(1).f32(-1).f32(0.1f).f32(100).f32(0.1f);
    std::string fname = dir.file("big.lvl");
    ASSERT_TRUE(write_bytes(fname, b.data));
    ASSERT_TRUE(level.load(fname.c_str()));
    EXPECT_EQ(level.get_segment_count(), ground * (pts - 1));
    EXPECT_EQ(saved(level), b.data);
    level.reset();
}

// ---- saving safely ----

TEST_F(LevelTest, StrokeInProgressIsNotSaved)
{
    add({Vector2(0, 0), Vector2(1, 0)}, true, 1);
    // The stroke is added but not finished. Its palette index and collidable flag are given to
    // fin_line, so until then the level has no complete record to write for it.
    PolyLine *drawing = level.add_line(make_stroke({Vector2(0, 1), Vector2(1, 1)}));

    std::vector<unsigned char> bytes = saved(level);
    EXPECT_EQ(bytes.size(), 28u + 12u + 16u);
    EXPECT_EQ(bytes[0], 1);                // one stroke record
    EXPECT_EQ(level.get_line_count(), 2);  // the stroke stays in the level

    level.fin_line(drawing, false, 5);
    EXPECT_EQ(saved(level).size(), 28u + 2 * (12u + 16u));
}

TEST_F(LevelTest, SaveReplacesTheFileAndLeavesNoTemporaryFiles)
{
    std::string fname = dir.file("level0.lvl");
    // The old file is longer than the new one (100 bytes against 56), so writing over it without
    // cutting it off would leave a tail and show in the size.
    ASSERT_TRUE(write_bytes(fname, std::vector<unsigned char>(100, 0xAB)));
    add({Vector2(0, 0), Vector2(1, 0)});
    ASSERT_TRUE(level.save(fname.c_str()));
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(read_bytes(fname, &bytes));
    EXPECT_EQ(bytes.size(), 28u + 12u + 16u);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"level0.lvl"});
    struct stat st;
    ASSERT_EQ(stat(fname.c_str(), &st), 0);
    // 0044 are the read bits for group and others. Either one is enough, so the test still passes
    // under a stricter umask such as 027.
    EXPECT_NE(st.st_mode & 0044, 0u);  // not left private like a temporary file
}

TEST_F(LevelTest, FailedSaveLeavesTheOldFileIntact)
{
    std::string fname = dir.file("level1.lvl");
    std::vector<unsigned char> old(28, 0);
    // Byte 8 is the low byte of the end flag, after the stroke count and the start flag. It makes
    // the old file differ from that of an empty level.
    old[8] = 1;
    ASSERT_TRUE(write_bytes(fname, old));
    add({Vector2(0, 0), Vector2(1, 0), Vector2(2, 0), Vector2(3, 0)});

    // a write error half way: the file size limit stops the write
    struct rlimit prev;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &prev), 0);
    // Going over the file size limit raises SIGXFSZ, which ends the process by default. With the
    // signal ignored, the write fails with an error instead, which is what save has to handle.
    void (*prev_handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = prev;
    // Four points need 28 + 12 + 32 = 72 bytes, so the write stops part of the way through. Only
    // the soft limit is lowered, because an ordinary user could not raise the hard one again.
    small.rlim_cur = 40;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked after the limit and the handler are restored. Both apply to
    // the whole process, so a failed check in between would leave them in force for later tests.
    bool ok = level.save(fname.c_str());
    setrlimit(RLIMIT_FSIZE, &prev);
    std::signal(SIGXFSZ, prev_handler);
    EXPECT_FALSE(ok);

    std::vector<unsigned char> bytes;
    ASSERT_TRUE(read_bytes(fname, &bytes));
    EXPECT_EQ(bytes, old);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"level1.lvl"});

    // a directory that cannot be written (root may write anyway)
    if (geteuid() != 0) {
        ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
        // The old file itself is still writable; only the directory refuses new entries. The save
        // has to fail here rather than fall back to writing over the old file in place.
        EXPECT_FALSE(level.save(fname.c_str()));
        chmod(dir.path().c_str(), 0755);
        ASSERT_TRUE(read_bytes(fname, &bytes));
        EXPECT_EQ(bytes, old);
    }

    // a missing directory
    EXPECT_FALSE(level.save(dir.file("no/such/dir.lvl").c_str()));
}

TEST_F(LevelTest, LevelBeyondTheLimitsIsNotSaved)
{
    std::string fname = dir.file("level2.lvl");
    std::vector<unsigned char> old(28, 0);
    ASSERT_TRUE(write_bytes(fname, old));
    // The stroke is one unit long, so nothing but its position is out of range. Adding and
    // finishing it works; the limit is applied when saving, so that no file is written that load
    // would refuse.
    add({Vector2(LevelLimits::max_coord * 2, 0), Vector2(LevelLimits::max_coord * 2 + 1, 0)});
    EXPECT_FALSE(level.save(fname.c_str()));
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(read_bytes(fname, &bytes));
    EXPECT_EQ(bytes, old);
}

// ---- drawing ----

TEST_F(LevelTest, DrawsStrokesAndMarkers)
{
    crayle_reset();
    make_gl_context();
    {
        ChangeDir cd(dir.path());  // no textures here: flat strokes
        add({Vector2(-1, -0.5f), Vector2(1, -0.5f)}, true, 5);
        // The ground is at -0.5, so both markers end up at y = -0.4. The pixels checked below, at
        // -0.25 for the arrow and -0.375 for the cross, are measured from there.
        ASSERT_TRUE(level.set_start(Vector2(-0.5f, 0)));
        ASSERT_TRUE(level.set_end(Vector2(0.5f, 0)));
        level.draw();
    }
    const Color &teal = get_color(5);
    EXPECT_TRUE(near565(pixel_at(Vector2(0, -0.5f)), rgb565(teal.x, teal.y, teal.z)))
        << std::hex << pixel_at(Vector2(0, -0.5f)) << " " << rgb565(teal.x, teal.y, teal.z);
    // the arrow's shaft above the start marker
    EXPECT_EQ(pixel_at(Vector2(-0.5f, -0.25f)), 0xFFFF);
    // the middle of the goal cross
    EXPECT_TRUE(near565(pixel_at(Vector2(0.5f, -0.375f)), rgb565(0.85f, 0.3f, 0.2f)));
    // A point away from the stroke and both markers must still have the black background.
    EXPECT_EQ(pixel_at(Vector2(0, 0.5f)), 0x0000);
    crayle_reset();
}
