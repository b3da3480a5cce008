// Level slot dialog: the scan of the eight slots, thumbnails, selection,
// load and save modes, and level files that are not levels.
#include "screens_fixture.h"

#include <cmath>
#include <filesystem>
#include <limits>

#include <qimra/image.h>
#include <vorn/gl.h>

#include "constants.h"
#include "editor.h"
#include "filedialog.h"
#include "level.h"
#include "message.h"
#include "parts.h"
#include "sdlglut.h"
#include "sdlglut_testing.h"

namespace {

class FileDialogTest : public ScreensTest {
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        switch_state(SCREEN_EDITOR);
    }

    void open(FileDialogMode m)
    {
        key(m == FDLG_LOAD ? 'l' : 's');
        ASSERT_EQ(parts_test_current(), 4);
        ASSERT_EQ(fdlg_get_mode(), m);
        // thumbnails come one every few passes after the first frame
        for (int i = 0; i < 40 && fdlg_thumbnails_pending() > 0; i++) {
            pass();
        }
    }

    static LevelBytes small_level()
    {
        LevelBytes lb;
        lb.i32(1);
        lb.stroke(3, true, {Vector2(-1, -0.5f), Vector2(0, -0.6f), Vector2(1, -0.5f)});
        lb.markers(true, false, Vector2(-0.5f, -0.4f), Vector2(0, 0));
        return lb;
    }

    // A 256 x 256 thumbnail of one colour, as the editor writes them.
    static void write_thumb(const std::string &name, uint32_t color)
    {
        std::vector<uint32_t> px(256 * 256, color);
        ASSERT_EQ(save_image(name.c_str(), px.data(), 256, 256, QIMRA_FMT_PNG), 0);
    }
};

TEST_F(FileDialogTest, NoLevelsAtAll)
{
    open(FDLG_LOAD);
    for (int i = 0; i < 8; i++) {
        EXPECT_FALSE(fdlg_slot_used(i)) << i;
        EXPECT_EQ(fdlg_slot_texture(i), 0u) << i;
    }
    EXPECT_EQ(fdlg_selected(), 0);
    key(SDLK_RETURN);
    EXPECT_EQ(message(), "that's an unused slot");
    EXPECT_EQ(parts_test_current(), 4);
    key(SDLK_ESCAPE);
    // Save mode takes an unused slot: the editor saves into level0.
    open(FDLG_SAVE);
    key(SDLK_RETURN);
    EXPECT_EQ(parts_test_current(), 2);
    EXPECT_EQ(message(), "level saved");
    EXPECT_TRUE(file_exists("levels/level0.lvl"));
    EXPECT_TRUE(file_exists("levels/level0.lvl.png"));
}

TEST_F(FileDialogTest, SelectionStopsAtBothEndsAndRunsThroughBothColumns)
{
    open(FDLG_SAVE);
    key(SDLK_UP);
    EXPECT_EQ(fdlg_selected(), 0);
    for (int i = 0; i < 10; i++) {
        key(SDLK_DOWN);
    }
    EXPECT_EQ(fdlg_selected(), 7);
    joy(0);  // GP2X stick up
    EXPECT_EQ(fdlg_selected(), 6);
    joy(4);
    key(SDLK_RETURN);
    // The label "level 8" is slot index 7.
    EXPECT_STREQ(fdlg_get_fname(), "levels/level7.lvl");
    EXPECT_TRUE(file_exists("levels/level7.lvl"));
    EXPECT_TRUE(file_exists("levels/level7.lvl.png"));
    // Opening again always starts on slot 0.
    open(FDLG_LOAD);
    EXPECT_EQ(fdlg_selected(), 0);
    EXPECT_TRUE(fdlg_slot_used(7));
    EXPECT_NE(fdlg_slot_texture(7), 0u);
    joy(14);  // GP2X X: Esc
    EXPECT_EQ(parts_test_current(), 2);
    EXPECT_EQ(fdlg_selected(), -1);
    EXPECT_EQ(fdlg_get_fname(), nullptr);
}

TEST_F(FileDialogTest, UsedSlotsWithAndWithoutThumbnails)
{
    ASSERT_TRUE(write_file("levels/level1.lvl", small_level().b));
    write_thumb("levels/level1.lvl.png", 0xFFFF0000u);
    ASSERT_TRUE(write_file("levels/level2.lvl", small_level().b));  // no thumbnail
    ASSERT_TRUE(write_file("levels/level3.lvl", small_level().b));
    ASSERT_TRUE(write_file("levels/level3.lvl.png", {1, 2, 3}));  // not an image
    write_thumb("levels/level4.lvl.png", 0xFF00FF00u);            // a thumbnail without a level
    open(FDLG_LOAD);
    EXPECT_TRUE(fdlg_slot_used(1));
    EXPECT_NE(fdlg_slot_texture(1), 0u);
    EXPECT_TRUE(fdlg_slot_used(2));
    EXPECT_EQ(fdlg_slot_texture(2), 0u);
    EXPECT_TRUE(fdlg_slot_used(3));
    EXPECT_EQ(fdlg_slot_texture(3), 0u);
    EXPECT_FALSE(fdlg_slot_used(4));
    EXPECT_EQ(fdlg_slot_texture(4), 0u);
    // The red thumbnail of slot index 1 shows in its frame: left column,
    // second row, centred 0.3 world units left of its label.
    pass();
    pass();
    int red = 0;
    for (int y = 75; y < 105; y++) {
        for (int x = 40; x < 90; x++) {
            uint16_t p = sdlglut_test_screen_pixel(x, y);
            if (p == 0xF800) {
                red++;
            }
        }
    }
    EXPECT_GT(red, 1000);
    // A used slot without a thumbnail loads normally.
    key(SDLK_DOWN);
    key(SDLK_DOWN);
    key(SDLK_RETURN);
    EXPECT_EQ(parts_test_current(), 2);
    EXPECT_EQ(message(), "level loaded");
    EXPECT_EQ(editor_level()->get_line_count(), 1);
}

TEST_F(FileDialogTest, ThumbnailTexturesAreReplacedAtEveryOpening)
{
    for (int i = 0; i < 8; i++) {
        std::string name = "levels/level" + std::to_string(i) + ".lvl";
        ASSERT_TRUE(write_file(name, small_level().b));
        write_thumb(name + ".png", 0xFF000000u | (uint32_t)(i * 30) << 8);
    }
    // Texture names are few (1-127): thirty openings of eight thumbnails
    // each only fit when every opening deletes the previous ones.
    for (int round = 0; round < 30; round++) {
        open(FDLG_LOAD);
        for (int i = 0; i < 8; i++) {
            ASSERT_NE(fdlg_slot_texture(i), 0u) << "round " << round << " slot " << i;
        }
        key(SDLK_ESCAPE);
    }
    // A level removed since the last opening is unused at the next one.
    std::filesystem::remove("levels/level5.lvl");
    open(FDLG_LOAD);
    EXPECT_FALSE(fdlg_slot_used(5));
    EXPECT_EQ(fdlg_slot_texture(5), 0u);
    key(SDLK_ESCAPE);
}

// Level files that are not levels: each slot shows damaged (not unused, as
// it used to), the dialog keeps drawing, and saving over one asks first.
TEST_F(FileDialogTest, CorruptLevelFilesShowAsDamaged)
{
    auto with = [](void (*f)(LevelBytes &)) {
        LevelBytes lb;
        f(lb);
        return lb.b;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    static float bad_coord;
    bad_coord = nan;
    std::vector<std::vector<unsigned char>> files = {
        {},         // empty
        {1, 2, 3},  // shorter than a count
        with([](LevelBytes &lb) {
            lb.i32(-1);
            lb.markers(false, false, Vector2(), Vector2());
        }),
        with([](LevelBytes &lb) {
            lb.i32(0x7fffffff);
            lb.markers(false, false, Vector2(), Vector2());
        }),
        with([](LevelBytes &lb) {  // point count past the end of the file
            lb.i32(1);
            lb.i32(0);
            lb.i32(1);
            lb.i32(1000000);
            lb.f32(0);
            lb.f32(0);
        }),
        with([](LevelBytes &lb) {  // a NaN point
            lb.i32(1);
            lb.stroke(0, true, {Vector2(0, 0), Vector2(bad_coord, 0)});
            lb.markers(false, false, Vector2(), Vector2());
        }),
        with([](LevelBytes &lb) {  // a huge coordinate
            lb.i32(1);
            lb.stroke(0, true, {Vector2(0, 0), Vector2(3e38f, -3e38f)});
            lb.markers(false, false, Vector2(), Vector2());
        }),
        with([](LevelBytes &lb) {  // cut inside the trailer
            lb.i32(0);
            lb.i32(1);
            lb.i32(1);
        }),
    };
    ASSERT_EQ(files.size(), 8u);
    for (size_t i = 0; i < files.size(); i++) {
        std::string name = "levels/level" + std::to_string(i) + ".lvl";
        ASSERT_TRUE(write_file(name, files[i]));
        write_thumb(name + ".png", 0xFFFFFFFFu);
    }
    open(FDLG_LOAD);
    for (int i = 0; i < 8; i++) {
        EXPECT_FALSE(fdlg_slot_used(i)) << i;
        EXPECT_TRUE(fdlg_slot_damaged(i)) << i;
        EXPECT_EQ(fdlg_slot_texture(i), 0u) << i;
    }
    run_for(100);
    for (int i = 0; i < 8; i++) {
        key(SDLK_RETURN);
        EXPECT_EQ(message(), "that slot is damaged");
        EXPECT_EQ(parts_test_current(), 4);
        key(SDLK_DOWN);
    }
    key(SDLK_ESCAPE);
    // Saving over a damaged slot asks first, then replaces it with a good
    // level.
    open(FDLG_SAVE);
    key(SDLK_DOWN);
    key(SDLK_RETURN);
    EXPECT_EQ(parts_test_current(), 4);
    EXPECT_EQ(message(), "overwrite the damaged slot?\npress again to save");
    EXPECT_EQ(read_file("levels/level1.lvl"), files[1]);
    key(SDLK_RETURN);
    EXPECT_EQ(message(), "level saved");
    open(FDLG_LOAD);
    EXPECT_TRUE(fdlg_slot_used(1));
    key(SDLK_ESCAPE);
}

// Thumbnails the editor did not write: other sizes, one pixel, a JPEG under
// the .png name. The slots are used; whatever the renderer refuses is black.
TEST_F(FileDialogTest, OddThumbnailsDoNotBreakTheDialog)
{
    struct Odd {
        int w, h;
        unsigned int fmt;
    };
    const Odd odd[] = {{1, 1, QIMRA_FMT_PNG},    {300, 200, QIMRA_FMT_PNG}, {512, 512, QIMRA_FMT_PNG},
                       {3, 1000, QIMRA_FMT_PNG}, {64, 64, QIMRA_FMT_TGA},   {16, 16, QIMRA_FMT_PPM}};
    for (size_t i = 0; i < sizeof odd / sizeof odd[0]; i++) {
        std::string name = "levels/level" + std::to_string(i) + ".lvl";
        ASSERT_TRUE(write_file(name, small_level().b));
        std::vector<uint32_t> px((size_t)odd[i].w * (size_t)odd[i].h, 0xFF3366CCu);
        ASSERT_EQ(save_image((name + ".png").c_str(), px.data(), odd[i].w, odd[i].h, odd[i].fmt), 0) << i;
    }
    open(FDLG_LOAD);
    for (size_t i = 0; i < sizeof odd / sizeof odd[0]; i++) {
        EXPECT_TRUE(fdlg_slot_used((int)i)) << i;
    }
    run_for(200);
    for (int i = 0; i < 7; i++) {
        key(SDLK_DOWN);
    }
    key(SDLK_UP);
    key(SDLK_UP);
    key(SDLK_RETURN);
    EXPECT_EQ(parts_test_current(), 2);
    EXPECT_EQ(message(), "level loaded");
}

TEST_F(FileDialogTest, LabelsAndFramesAreDrawn)
{
    open(FDLG_SAVE);
    run_for(2100);
    pass();
    // Labels at x 0.32 and 0.75 of the width from y 0.15 down.
    EXPECT_GT(changed_pixels(100, 25, 160, 40), 30);
    EXPECT_GT(changed_pixels(240, 25, 300, 40), 30);
    // Black thumbnails (no levels) in white crayle frames left of the labels.
    int black = 0;
    for (int y = 20; y < 60; y++) {
        for (int x = 20; x < 90; x++) {
            black += sdlglut_test_screen_pixel(x, y) == 0;
        }
    }
    EXPECT_GT(black, 500);
}

}  // namespace
