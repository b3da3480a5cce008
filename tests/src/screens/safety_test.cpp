// Nothing a player made is lost by one key and no slot file hangs the game:
// undo in the editor, second-press confirmations, the slot dialog's mode,
// damaged and odd slot files, saves that fail as a whole, and the level
// file's limits enforced while drawing.
#include "screens_fixture.h"

#include <csignal>
#include <cstring>
#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

#include <qimra/image.h>

#include "confirm.h"
#include "constants.h"
#include "editor.h"
#include "filedialog.h"
#include "level.h"
#include "message.h"
#include "parts.h"
#include "polyline.h"
#include "sdlglut.h"
#include "sdlglut_testing.h"

namespace {

class SafetyTest : public ScreensTest {
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        enter_clean_editor();
    }

    static Level *level() { return editor_level(); }

    static void stroke(int y)
    {
        std::vector<Px> pts;
        for (int x = 40; x <= 280; x += 20) {
            pts.push_back({x, y});
        }
        drag(pts);
    }

    // The dialog in `m` mode, slot `n` selected.
    static void open_at(FileDialogMode m, int n)
    {
        key(m == FDLG_LOAD ? 'l' : 's');
        ASSERT_EQ(parts_test_current(), 4);
        for (int i = 0; i < n; i++) {
            key(SDLK_DOWN);
        }
    }

    static void write_thumb(const std::string &name, int w, int h)
    {
        std::vector<uint32_t> px((size_t)w * (size_t)h, 0xFF2060A0u);
        ASSERT_EQ(save_image(name.c_str(), px.data(), w, h, QIMRA_FMT_PNG), 0);
    }

    static std::vector<unsigned char> small_level()
    {
        LevelBytes lb;
        lb.i32(1);
        lb.stroke(3, true, {Vector2(-1, -0.5f), Vector2(0, -0.6f), Vector2(1, -0.5f)});
        lb.markers(false, false, Vector2(), Vector2());
        return lb.b;
    }
};

TEST_F(SafetyTest, UndoTakesBackStrokesClearsAndMarkers)
{
    stroke(150);
    stroke(100);
    ASSERT_EQ(level()->get_segment_count(), 24);
    key(SDLK_HOME);
    click(100, 60);
    Vector2 first_start = level()->get_start();
    key(SDLK_HOME);
    click(200, 60);
    ASSERT_NE(level()->get_start().x, first_start.x);
    key(SDLK_END);
    click(250, 60);
    ASSERT_TRUE(level()->is_end_set());

    // markers: the goal goes, the start returns to its first place, then goes
    key('u');
    EXPECT_FALSE(level()->is_end_set());
    EXPECT_EQ(message(), "marker undone");
    key('u');
    EXPECT_TRUE(level()->is_start_set());
    EXPECT_EQ(level()->get_start().x, first_start.x);
    key('u');
    EXPECT_FALSE(level()->is_start_set());
    // the last stroke, with its segments
    key('u');
    EXPECT_EQ(level()->get_line_count(), 1);
    EXPECT_EQ(level()->get_segment_count(), 12);
    EXPECT_EQ(level()->get_line(0)->get_point(0).y, level()->get_line(0)->get_point(5).y);

    // a clear comes back whole, and its segments are ground again
    std::vector<unsigned char> before;
    ASSERT_TRUE(level()->to_bytes(&before));
    key('c');
    key('c');
    ASSERT_EQ(level()->get_line_count(), 0);
    ASSERT_EQ(level()->get_segment_count(), 0);
    key('u');
    EXPECT_EQ(message(), "clear undone");
    std::vector<unsigned char> after;
    ASSERT_TRUE(level()->to_bytes(&after));
    EXPECT_EQ(after, before);
    EXPECT_EQ(level()->get_segment_count(), 12);
    EXPECT_TRUE(level()->get_ground(Vector2(0, 0.9f), nullptr, nullptr));

    // GP2X B undoes too
    joy(13);
    EXPECT_EQ(level()->get_line_count(), 0);
    joy(13);
    EXPECT_EQ(message(), "nothing to undo");
    EXPECT_EQ(parts_test_current(), 2);
}

TEST_F(SafetyTest, UndoKeepsAtLeastSixtyFourStepsInBoundedMemory)
{
    for (int i = 0; i < 70; i++) {
        click(20 + 4 * i, 100 + (i % 5) * 10);
    }
    ASSERT_EQ(level()->get_line_count(), 70);
    EXPECT_GE(editor_undo_steps(), 64u);
    for (int i = 0; i < 64; i++) {
        key('u');
    }
    EXPECT_EQ(level()->get_line_count(), 6);

    // Clears of a large level: the levels kept for undoing them stay within
    // a bound, and the newest can be undone.
    LevelBytes lb;
    lb.i32(1);
    std::vector<Vector2> pts;
    pts.reserve(300000);
    for (int i = 0; i < 300000; i++) {
        pts.push_back(Vector2(-1.0f + (float)i * 1e-6f, 0.8f));
    }
    lb.stroke(1, false, pts);
    lb.markers(false, false, Vector2(), Vector2());
    size_t steps_before = editor_undo_steps();
    for (int round = 0; round < 16; round++) {
        ASSERT_TRUE(level()->from_bytes(lb.b));
        key('c');
        key('c');
        ASSERT_EQ(level()->get_line_count(), 0);
    }
    EXPECT_LE(editor_undo_bytes(), (size_t)32 << 20);
    EXPECT_LT(editor_undo_steps(), steps_before + 16);
    key('u');
    ASSERT_EQ(level()->get_line_count(), 1);
    EXPECT_EQ(level()->get_line(0)->get_point_count(), 300000);
}

TEST_F(SafetyTest, ClearAsksForASecondPressWithinAShortTime)
{
    // nothing to lose: no question
    key('c');
    EXPECT_EQ(message(), "level cleared");
    stroke(150);
    key('c');
    EXPECT_EQ(message(), "clear the level?\npress again to clear");
    EXPECT_EQ(level()->get_line_count(), 1);
    // too late: it asks again
    run_for(confirm_window_ms + 100);
    key('c');
    EXPECT_EQ(level()->get_line_count(), 1);
    // another key in between: it asks again
    key('3');
    key('c');
    EXPECT_EQ(level()->get_line_count(), 1);
    key('c');
    EXPECT_EQ(level()->get_line_count(), 0);
    EXPECT_EQ(message(), "level cleared");
}

TEST_F(SafetyTest, LoadingOverUnsavedChangesAsksFirst)
{
    stroke(150);
    save_to_slot(2);
    // nothing unsaved: no question
    open_at(FDLG_LOAD, 2);
    key(SDLK_RETURN);
    EXPECT_EQ(parts_test_current(), 2);
    EXPECT_EQ(message(), "level loaded");
    // a new stroke is unsaved work
    stroke(100);
    open_at(FDLG_LOAD, 2);
    key(SDLK_RETURN);
    EXPECT_EQ(parts_test_current(), 4);
    EXPECT_EQ(message(), "the level has unsaved changes:\npress again to load");
    key(SDLK_ESCAPE);
    EXPECT_EQ(level()->get_line_count(), 2);
    open_at(FDLG_LOAD, 2);
    key(SDLK_RETURN);
    key(SDLK_RETURN);
    EXPECT_EQ(parts_test_current(), 2);
    EXPECT_EQ(message(), "level loaded");
    EXPECT_EQ(level()->get_line_count(), 1);
    // drawing and undoing back to the saved level leaves nothing unsaved
    stroke(100);
    key('u');
    EXPECT_FALSE(editor_unsaved_changes());
}

TEST_F(SafetyTest, OverwritingAUsedSlotAsksFirst)
{
    stroke(150);
    // an unused slot: no question
    open_at(FDLG_SAVE, 1);
    key(SDLK_RETURN);
    EXPECT_EQ(parts_test_current(), 2);
    EXPECT_EQ(message(), "level saved");
    std::vector<unsigned char> saved = read_file("levels/level1.lvl");
    stroke(100);
    open_at(FDLG_SAVE, 1);
    key(SDLK_RETURN);
    EXPECT_EQ(parts_test_current(), 4);
    EXPECT_EQ(message(), "overwrite that level?\npress again to save");
    // moving away and back asks again
    key(SDLK_DOWN);
    key(SDLK_UP);
    key(SDLK_RETURN);
    EXPECT_EQ(parts_test_current(), 4);
    key(SDLK_ESCAPE);
    EXPECT_EQ(read_file("levels/level1.lvl"), saved);
    open_at(FDLG_SAVE, 1);
    key(SDLK_RETURN);
    key(SDLK_RETURN);
    EXPECT_EQ(parts_test_current(), 2);
    EXPECT_EQ(message(), "level saved");
    EXPECT_NE(read_file("levels/level1.lvl"), saved);
}

TEST_F(SafetyTest, QuittingFromTheMenuWithUnsavedChangesAsksFirst)
{
    stroke(150);
    key(SDLK_ESCAPE);
    ASSERT_EQ(parts_test_current(), 0);
    // one press only asks (the process goes on)
    key(SDLK_ESCAPE);
    EXPECT_EQ(message(), "the level has unsaved changes:\npress again to quit");
    EXPECT_EXIT(key('q'), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            key(SDLK_ESCAPE);
            key(SDLK_ESCAPE);
        },
        testing::ExitedWithCode(0), "");
    // nothing unsaved: no question
    switch_state(SCREEN_EDITOR);
    save_to_slot(0);
    key(SDLK_ESCAPE);
    EXPECT_EXIT(key(SDLK_ESCAPE), testing::ExitedWithCode(0), "");
}

TEST_F(SafetyTest, TheSlotDialogSaysWhetherItLoadsOrSaves)
{
    std::vector<uint16_t> top[2];
    for (int m = 0; m < 2; m++) {
        key(m == 0 ? 'l' : 's');
        run_for(2100);
        pass();
        for (int y = 0; y < 22; y++) {
            for (int x = 0; x < 320; x++) {
                top[m].push_back(sdlglut_test_screen_pixel(x, y));
            }
        }
        key(SDLK_ESCAPE);
    }
    int differ = 0;
    for (size_t i = 0; i < top[0].size(); i++) {
        differ += top[0][i] != top[1][i];
    }
    EXPECT_GT(differ, 100);
}

// A FIFO named as a slot file or as a thumbnail used to hang the dialog for
// ever; a device is no level either. Such slots show as damaged.
TEST_F(SafetyTest, FifosAndDevicesAsSlotFilesDoNotHangTheDialog)
{
    ASSERT_EQ(mkfifo("levels/level2.lvl", 0644), 0);
    ASSERT_TRUE(write_file("levels/level1.lvl", small_level()));
    ASSERT_EQ(mkfifo("levels/level1.lvl.png", 0644), 0);
    std::filesystem::create_symlink("/dev/zero", "levels/level3.lvl");
    alarm(30);  // a hang ends the test here
    open_at(FDLG_LOAD, 0);
    alarm(0);
    EXPECT_TRUE(fdlg_slot_used(1));
    EXPECT_EQ(fdlg_slot_texture(1), 0u);
    EXPECT_TRUE(fdlg_slot_damaged(2));
    EXPECT_TRUE(fdlg_slot_damaged(3));
    key(SDLK_ESCAPE);
}

// Thumbnails above 1024 x 1024 are refused before decoding (eight 4096 x
// 4096 ones froze every opening for seconds); the level is still offered.
TEST_F(SafetyTest, OversizedThumbnailsAreRefused)
{
    ASSERT_TRUE(write_file("levels/level1.lvl", small_level()));
    write_thumb("levels/level1.lvl.png", 2048, 2048);
    ASSERT_TRUE(write_file("levels/level2.lvl", small_level()));
    write_thumb("levels/level2.lvl.png", 1024, 1024);
    open_at(FDLG_LOAD, 0);
    for (int i = 0; i < 40 && fdlg_thumbnails_pending() > 0; i++) {
        pass();
    }
    EXPECT_TRUE(fdlg_slot_used(1));
    EXPECT_EQ(fdlg_slot_texture(1), 0u);
    EXPECT_NE(fdlg_slot_texture(2), 0u);
    key(SDLK_ESCAPE);
}

TEST_F(SafetyTest, AMissingThumbnailIsNotReported)
{
    ASSERT_TRUE(write_file("levels/level0.lvl", small_level()));
    testing::internal::CaptureStderr();
    open_at(FDLG_LOAD, 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(fdlg_slot_used(0));
    EXPECT_EQ(err, "");
    key(SDLK_ESCAPE);
}

// The thumbnail is part of the save: when it cannot be written the old
// pair stays and the player is told, and left-over temporary files of the
// slot are cleared away by the next save.
TEST_F(SafetyTest, AThumbnailThatCannotBeWrittenFailsTheSave)
{
    stroke(150);
    save_to_slot(4);
    std::vector<unsigned char> saved = read_file("levels/level4.lvl");
    std::filesystem::remove("levels/level4.lvl.png");
    std::filesystem::create_directory("levels/level4.lvl.png");
    stroke(100);
    save_to_slot(4);
    EXPECT_EQ(message().rfind("failed to save level\n", 0), 0u) << message();
    EXPECT_EQ(read_file("levels/level4.lvl"), saved);
    std::filesystem::remove("levels/level4.lvl.png");

    ASSERT_TRUE(write_file("levels/level4.lvl.x1Y2z3", {1, 2}));
    ASSERT_TRUE(write_file("levels/level4.lvl.png.AAAAAA", {1, 2}));
    save_to_slot(4);
    EXPECT_EQ(message(), "level saved");
    EXPECT_FALSE(file_exists("levels/level4.lvl.x1Y2z3"));
    EXPECT_FALSE(file_exists("levels/level4.lvl.png.AAAAAA"));
    EXPECT_TRUE(file_exists("levels/level4.lvl.png"));
}

// A stroke stops growing at the level file's limits, with a message, so
// the level can always be saved (it used to grow on and the save failed).
TEST_F(SafetyTest, StrokesStopGrowingAtTheLevelLimits)
{
    struct Case {
        const char *name;
        std::vector<unsigned char> level;
        const char *why;
    };
    // 8190 collidable segments out of sight, below the view
    LevelBytes segs;
    segs.i32(1);
    std::vector<Vector2> pts;
    for (int i = 0; i <= 8190; i++) {
        pts.push_back(Vector2(-1.3f + (float)i * 1e-4f, -3.0f));
    }
    segs.stroke(0, true, pts);
    segs.markers(false, false, Vector2(), Vector2());
    // a decorative stroke 2047.75 units long
    LevelBytes len;
    len.i32(1);
    len.stroke(0, false, {Vector2(-1023.0f, -3.0f), Vector2(1024.75f, -3.0f)});
    len.markers(false, false, Vector2(), Vector2());
    const Case cases[] = {
        {"segments", segs.b, "too many collidable segments"},
        {"length", len.b, "the strokes are too long in all"},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(write_file("levels/level6.lvl", c.level));
        open_at(FDLG_LOAD, 6);
        key(SDLK_RETURN);
        if (parts_test_current() == 4) {
            key(SDLK_RETURN);
        }
        ASSERT_EQ(message(), "level loaded") << c.name;
        // points 1/6 unit apart: room for two more segments / one more
        // step only
        stroke(120);
        EXPECT_EQ(message(), std::string("the stroke stops here:\n") + c.why) << c.name;
        ASSERT_EQ(level()->get_finished_line_count(), 2) << c.name;
        int n = level()->get_line(1)->get_point_count();
        EXPECT_EQ(n, c.name[0] == 's' ? 3 : 2) << c.name;
        save_to_slot(7);
        EXPECT_EQ(message(), "level saved") << c.name;
        std::filesystem::remove("levels/level7.lvl");
        key('c');
        key('c');
    }
}

// At the collidable segment limit a click draws nothing (it used to leave a
// stroke of one point per click) and says why; a decorative stroke still
// fits, and the level saves with what was there.
TEST_F(SafetyTest, AClickAtTheSegmentLimitDrawsNothing)
{
    LevelBytes full;
    full.i32(1);
    std::vector<Vector2> pts;
    for (int i = 0; i <= LevelLimits::max_segments; i++) {
        pts.push_back(Vector2(-1.3f + (float)i * 1e-4f, -3.0f));
    }
    full.stroke(0, true, pts);
    full.markers(false, false, Vector2(), Vector2());
    ASSERT_TRUE(write_file("levels/level6.lvl", full.b));
    open_at(FDLG_LOAD, 6);
    key(SDLK_RETURN);
    if (parts_test_current() == 4) {
        key(SDLK_RETURN);
    }
    ASSERT_EQ(message(), "level loaded");
    for (int i = 0; i < 47; i++) {
        click(40 + i * 5, 100);
    }
    drag({{40, 150}, {200, 150}});
    EXPECT_EQ(message(), "no room for another stroke:\ntoo many collidable segments");
    EXPECT_EQ(level()->get_line_count(), 1);
    save_to_slot(7);
    EXPECT_EQ(message(), "level saved");
    EXPECT_EQ(read_file("levels/level7.lvl"), full.b);

    key(SDLK_TAB);  // decorative: no segments
    drag({{40, 150}, {200, 150}});
    EXPECT_EQ(level()->get_line_count(), 2);
    EXPECT_FALSE(level()->get_line_colid(1));
    key('c');
    key('c');
    key(SDLK_TAB);

    // The editor keeps the totals between strokes: after the clear a
    // collidable stroke fits again, after the clear is undone it does not.
    drag({{40, 150}, {200, 150}});
    EXPECT_EQ(level()->get_line_count(), 1);
    EXPECT_TRUE(level()->get_line_colid(0));
    key('u');
    key('u');
    EXPECT_EQ(message(), "clear undone");
    EXPECT_EQ(level()->get_line_count(), 2);
    drag({{40, 150}, {200, 150}});
    EXPECT_EQ(message(), "no room for another stroke:\ntoo many collidable segments");
    EXPECT_EQ(level()->get_line_count(), 2);
    key('c');
    key('c');
}

// A folder where the slot's level file goes (a "damaged" slot) is named to
// the player as what it is for the slot, not as a system message, and the
// thumbnail beside it stays.
TEST_F(SafetyTest, AFolderAtTheSlotIsNamedAndItsThumbnailStays)
{
    std::filesystem::create_directory("levels/level0.lvl");
    write_thumb("levels/level0.lvl.png", 8, 8);
    const std::vector<unsigned char> thumb = read_file("levels/level0.lvl.png");
    stroke(150);
    save_to_slot(0);
    EXPECT_EQ(message(), "failed to save level\nslot 1 is not a level file");
    EXPECT_EQ(read_file("levels/level0.lvl.png"), thumb);
    EXPECT_TRUE(std::filesystem::is_directory("levels/level0.lvl"));
}

}  // namespace
