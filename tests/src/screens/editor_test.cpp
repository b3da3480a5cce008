// Level editor driven through the pointer, keys and GP2X buttons; saving and
// loading through the slot dialog.
#include "screens_fixture.h"

#include <cmath>
#include <cstring>
#include <filesystem>

#include <dromble/dromble.h>
#include <qimra/image.h>
#include <vorn/gl.h>

#include "constants.h"
#include "editor.h"
#include "filedialog.h"
#include "level.h"
#include "palette.h"
#include "parts.h"
#include "polyline.h"
#include "ragdoll.h"
#include "shell_state.h"
#include "sdlglut.h"
#include "sdlglut_testing.h"

namespace {

class EditorTest : public ScreensTest {
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        enter_clean_editor();
    }

    static Level *level() { return editor_level(); }

    // Window points from x0 to x1 (step dx) at height y.
    static std::vector<Px> line_points(int x0, int x1, int y, int dx)
    {
        std::vector<Px> v;
        for (int x = x0; dx > 0 ? x <= x1 : x >= x1; x += dx) {
            v.push_back({x, y});
        }
        return v;
    }

    static Vector2 world(int x, int y, float pan = 0)
    {
        return Vector2((float)((double)aspect * (2.0 * x / 320 - 1.0) + pan), (float)(1.0 - 2.0 * y / 240));
    }
};

TEST_F(EditorTest, DragDrawsACollidableStrokeInTheCurrentColour)
{
    key('4');
    drag(line_points(40, 280, 150, 20));
    ASSERT_EQ(level()->get_line_count(), 1);
    ASSERT_EQ(level()->get_finished_line_count(), 1);
    EXPECT_TRUE(level()->get_line_colid(0));
    EXPECT_EQ(level()->get_line_color(0), 3);
    const PolyLine *l = level()->get_line(0);
    EXPECT_EQ(l->get_point_count(), 13);
    EXPECT_FLOAT_EQ(l->get_width(), 0.04f);
    EXPECT_EQ(l->get_color(), get_color(3));
    Vector2 p0 = l->get_point(0);
    EXPECT_FLOAT_EQ(p0.x, world(40, 150).x);
    EXPECT_FLOAT_EQ(p0.y, world(40, 150).y);
    EXPECT_EQ(level()->get_segment_count(), 12);
    // The stroke is ground now.
    Vector2 g;
    EXPECT_TRUE(level()->get_ground(Vector2(0, 0.5f), &g, nullptr));
    EXPECT_NEAR(g.y, world(0, 150).y, 1e-5);
}

TEST_F(EditorTest, SlowDragKeepsPointsAtLeastFiveHundredthsApart)
{
    drag(line_points(40, 200, 100, 1));
    const PolyLine *l = level()->get_line(0);
    ASSERT_GT(l->get_point_count(), 10);
    for (int i = 1; i < l->get_point_count(); i++) {
        Vector2 d = l->get_point(i) - l->get_point(i - 1);
        EXPECT_GE(std::sqrt(d.x * d.x + d.y * d.y), 0.05f - 1e-6f) << i;
    }
    // 160 pixels are 1.333 world units: about 26 steps of 0.05.
    EXPECT_NEAR(l->get_point_count(), 27, 2);
}

TEST_F(EditorTest, ClickWithoutMovingKeepsAOnePointStrokeWithoutSegments)
{
    click(100, 100);
    ASSERT_EQ(level()->get_line_count(), 1);
    EXPECT_EQ(level()->get_line(0)->get_point_count(), 1);
    EXPECT_EQ(level()->get_segment_count(), 0);
}

TEST_F(EditorTest, TabMakesDecorationThatIsNotGround)
{
    key(SDLK_TAB);
    EXPECT_FALSE(editor_collidable());
    drag(line_points(40, 280, 150, 20));
    EXPECT_FALSE(level()->get_line_colid(0));
    EXPECT_EQ(level()->get_segment_count(), 0);
    EXPECT_FALSE(level()->get_ground(Vector2(0, 0.5f), nullptr, nullptr));
    joy(12);  // GP2X A: Tab
    EXPECT_TRUE(editor_collidable());
}

TEST_F(EditorTest, GP2XRButtonAndStickDrawAStroke)
{
    sdlglut_test_set_pointer(60, 120);
    ASSERT_TRUE(sdlglut_test_push_joy_button(11, true));  // R: left button
    pass();
    ASSERT_TRUE(sdlglut_test_push_joy_button(6, true));  // stick right
    pass();
    run_for(1600, 32);  // 2 pixels a pass
    ASSERT_TRUE(sdlglut_test_push_joy_button(6, false));
    pass();
    ASSERT_TRUE(sdlglut_test_push_joy_button(11, false));
    pass();
    ASSERT_EQ(level()->get_finished_line_count(), 1);
    const PolyLine *l = level()->get_line(0);
    EXPECT_GT(l->get_point_count(), 10);
    EXPECT_FLOAT_EQ(l->get_point(0).y, world(60, 120).y);
    EXPECT_GT(l->get_point(l->get_point_count() - 1).x, world(150, 120).x);
}

TEST_F(EditorTest, ColourKeys)
{
    struct Case {
        int sym;
        int col;
    };
    const Case cases[] = {
        {'1', 0}, {'8', 7}, {'9', 7}, {'`', 0}, {'`', 1}, {'5', 4}, {'0', 4},
    };
    for (const Case &c : cases) {
        key(c.sym);
        EXPECT_EQ(editor_color(), c.col) << "key " << c.sym;
    }
    joy(18);  // GP2X stick click: next colour
    EXPECT_EQ(editor_color(), 5);
}

TEST_F(EditorTest, MarkersNeedGroundBelowAndEscCancelsPlacing)
{
    drag(line_points(40, 280, 150, 20));
    // Home, then a click over empty blackboard (no stroke below).
    key(SDLK_HOME);
    EXPECT_EQ(message(), "place start point");
    EXPECT_EQ(sdlglut_test_cursor(), 13);
    click(20, 100);
    EXPECT_EQ(message(), "invalid placement, try again");
    EXPECT_TRUE(editor_placing_start());
    EXPECT_FALSE(level()->is_start_set());
    // The click made no stroke either.
    EXPECT_EQ(level()->get_line_count(), 1);
    // Esc stops placing, a second Esc leaves for the menu.
    key(SDLK_ESCAPE);
    EXPECT_FALSE(editor_placing_start());
    EXPECT_EQ(sdlglut_test_cursor(), 9);
    EXPECT_EQ(parts_test_current(), 2);
    key(SDLK_ESCAPE);
    EXPECT_EQ(parts_test_current(), 0);
}

TEST_F(EditorTest, StartAndGoalSitATenthAboveTheGround)
{
    drag(line_points(40, 280, 150, 20));
    float ground = world(0, 150).y;
    // Both armed: the first release places the start, the next the goal.
    key(SDLK_HOME);
    key(SDLK_F2);
    click(100, 60);
    EXPECT_TRUE(level()->is_start_set());
    EXPECT_FALSE(level()->is_end_set());
    click(250, 60);
    EXPECT_TRUE(level()->is_end_set());
    EXPECT_FALSE(editor_placing_start() || editor_placing_end());
    EXPECT_NEAR(level()->get_start().y, ground + 0.1f, 1e-5);
    EXPECT_NEAR(level()->get_start().x, world(100, 60).x, 1e-5);
    EXPECT_NEAR(level()->get_end().x, world(250, 60).x, 1e-5);
    // GP2X volume down / up arm them too; F1 / End likewise.
    joy(17);
    EXPECT_TRUE(editor_placing_start());
    joy(16);
    EXPECT_TRUE(editor_placing_end());
    key(SDLK_ESCAPE);
    key(SDLK_F1);
    EXPECT_TRUE(editor_placing_start());
    key(SDLK_ESCAPE);
    key(SDLK_END);
    EXPECT_TRUE(editor_placing_end());
    key(SDLK_ESCAPE);
    EXPECT_EQ(parts_test_current(), 2);
}

TEST_F(EditorTest, RagdollPreviewStandsOneUnitAboveTheStart)
{
    drag(line_points(40, 280, 150, 20));
    key(SDLK_HOME);
    click(160, 60);
    key(SDLK_SPACE);
    Vector2 p = rag->get_position();
    EXPECT_FLOAT_EQ(p.x, level()->get_start().x);
    EXPECT_FLOAT_EQ(p.y, level()->get_start().y + 1);
    // It is in the editor's space, which is never stepped: it stays.
    run_for(500);
    EXPECT_EQ(rag->get_position(), p);
    EXPECT_TRUE(editor_space()->has_body(rag->get_body(BP_TORSO)));
    key(SDLK_ESCAPE);
    EXPECT_FALSE(editor_space()->has_body(rag->get_body(BP_TORSO)));
}

TEST_F(EditorTest, ClearRemovesEverythingAlsoWhileAStrokeIsBeingDrawn)
{
    drag(line_points(40, 280, 150, 20));
    key(SDLK_HOME);
    click(160, 60);
    // Start a second stroke and clear while the button is still held.
    move_to(40, 100);
    ASSERT_TRUE(sdlglut_test_push_mouse_button(1, true));
    pass();
    move_to(80, 100);
    // the first press finishes the stroke in progress and only asks
    key('c');
    EXPECT_EQ(message(), "clear the level?\npress again to clear");
    EXPECT_EQ(level()->get_finished_line_count(), 2);
    key('c');
    EXPECT_EQ(message(), "level cleared");
    EXPECT_EQ(level()->get_line_count(), 0);
    EXPECT_EQ(level()->get_segment_count(), 0);
    EXPECT_FALSE(level()->is_start_set());
    // Dragging on and releasing neither crashes nor revives the stroke.
    move_to(120, 100);
    ASSERT_TRUE(sdlglut_test_push_mouse_button(1, false));
    pass();
    EXPECT_EQ(level()->get_line_count(), 0);
    // GP2X L: right button and "c", twice.
    drag(line_points(40, 280, 150, 20));
    joy(10);
    EXPECT_EQ(level()->get_line_count(), 1);
    joy(10);
    EXPECT_EQ(level()->get_line_count(), 0);
}

TEST_F(EditorTest, HelpOverlayDarkensTheScreen)
{
    sdlglut_test_set_pointer(10, 10);
    run_for(2100);  // no message left
    pass();
    EXPECT_EQ(changed_pixels(0, 200, 320, 240), 0);
    key('h');
    pass();
    EXPECT_TRUE(editor_help_shown());
    // Halving leaves only the darkest pixels as they were.
    EXPECT_GT(changed_pixels(0, 200, 320, 240), 320 * 40 * 95 / 100);
    // All fourteen lines are on the screen: the last one's white text lies
    // in the bottom band of the darkened frame.
    int bright = 0;
    for (int y = 215; y < 240; y++) {
        for (int x = 0; x < 320; x++) {
            uint16_t p = sdlglut_test_screen_pixel(x, y);
            bright += ((p >> 11) & 31) > 20 && ((p >> 5) & 63) > 40 && (p & 31) > 20;
        }
    }
    EXPECT_GT(bright, 30);
    key('H');
    pass();
    EXPECT_EQ(changed_pixels(0, 200, 320, 240), 0);
}

TEST_F(EditorTest, StatusLineShowsColourAndCollidable)
{
    run_for(2100);
    pass();
    int with_colid = changed_pixels(150, 0, 320, 15);
    EXPECT_GT(with_colid, 50);
    // "non-collidable" is longer than "collidable".
    key(SDLK_TAB);
    pass();
    EXPECT_GT(changed_pixels(150, 0, 320, 15), with_colid);
    key(SDLK_TAB);
}

TEST_F(EditorTest, MiddleButtonPansAndStrokesFollowThePan)
{
    EXPECT_EQ(editor_pan(), 0);
    drag({{200, 120}, {180, 120}, {100, 120}}, 2);
    EXPECT_FLOAT_EQ(editor_pan(), 100.0f / 160.0f);
    click(160, 100);
    EXPECT_FLOAT_EQ(level()->get_line(0)->get_point(0).x, world(160, 100, 0.625f).x);
    // Right button does nothing.
    drag({{100, 120}, {300, 120}}, 3);
    EXPECT_EQ(level()->get_line_count(), 1);
    EXPECT_FLOAT_EQ(editor_pan(), 0.625f);
    // GP2X Y is the middle button.
    sdlglut_test_set_pointer(160, 120);
    ASSERT_TRUE(sdlglut_test_push_joy_button(15, true));
    pass();
    ASSERT_TRUE(sdlglut_test_push_joy_button(2, true));  // stick left
    pass();
    run_for(320, 32);
    ASSERT_TRUE(sdlglut_test_push_joy_button(2, false));
    ASSERT_TRUE(sdlglut_test_push_joy_button(15, false));
    pass();
    EXPECT_GT(editor_pan(), 0.625f);
    // Coming back from the menu starts at pan 0.
    key(SDLK_ESCAPE);
    switch_state(SCREEN_EDITOR);
    EXPECT_EQ(editor_pan(), 0);
}

// Builds the level every save test uses: one collidable stroke, start, goal.
class EditorSaveTest : public EditorTest {
protected:
    void draw_level()
    {
        key('3');
        drag(line_points(30, 290, 170, 26));
        key(SDLK_HOME);
        click(80, 60);
        key(SDLK_END);
        click(250, 60);
        ASSERT_TRUE(level()->is_start_set() && level()->is_end_set());
    }

    LevelBytes expected_bytes()
    {
        LevelBytes lb;
        lb.i32(1);
        const PolyLine *l = level()->get_line(0);
        std::vector<Vector2> pts;
        pts.reserve(static_cast<size_t>(l->get_point_count()));
        for (int i = 0; i < l->get_point_count(); i++) {
            pts.push_back(l->get_point(i));
        }
        lb.stroke(2, true, pts);
        lb.markers(true, true, level()->get_start(), level()->get_end());
        return lb;
    }
};

// PNG chunks of a file: type -> data.
std::vector<std::pair<std::string, std::vector<unsigned char>>> png_chunks(const std::vector<unsigned char> &f)
{
    std::vector<std::pair<std::string, std::vector<unsigned char>>> out;
    static const unsigned char sig[8] = {137, 'P', 'N', 'G', 13, 10, 26, 10};
    if (f.size() < 8 || memcmp(f.data(), sig, 8) != 0) {
        return out;
    }
    size_t p = 8;
    while (p + 12 <= f.size()) {
        uint32_t len = (uint32_t)f[p] << 24 | (uint32_t)f[p + 1] << 16 | (uint32_t)f[p + 2] << 8 | f[p + 3];
        if (p + 12 + len > f.size()) {
            break;
        }
        std::string type(reinterpret_cast<const char *>(&f[p + 4]), 4);
        out.push_back({type, std::vector<unsigned char>(f.begin() + (long)p + 8, f.begin() + (long)(p + 8 + len))});
        p += 12 + len;
    }
    return out;
}

TEST_F(EditorSaveTest, SaveIntoSlotFourWritesTheLevelAndItsThumbnail)
{
    draw_level();
    run_for(2100);  // let the messages fade out
    pass();
    // The frame on the screen when the save key arrives is the one captured.
    std::vector<uint16_t> screen(320 * 240);
    for (int y = 0; y < 240; y++) {
        for (int x = 0; x < 320; x++) {
            screen[y * 320 + x] = sdlglut_test_screen_pixel(x, y);
        }
    }
    save_to_slot(3);
    EXPECT_EQ(message(), "level saved");
    EXPECT_STREQ(fdlg_get_fname(), "levels/level3.lvl");

    std::vector<unsigned char> bytes = read_file("levels/level3.lvl");
    EXPECT_EQ(bytes, expected_bytes().b);
    EXPECT_EQ(bytes.size(), 28u + 12u + 8u * level()->get_line(0)->get_point_count());

    std::vector<unsigned char> png = read_file("levels/level3.lvl.png");
    auto chunks = png_chunks(png);
    ASSERT_FALSE(chunks.empty());
    ASSERT_EQ(chunks[0].first, "IHDR");
    const std::vector<unsigned char> &ihdr = chunks[0].second;
    ASSERT_EQ(ihdr.size(), 13u);
    EXPECT_EQ((ihdr[0] << 24 | ihdr[1] << 16 | ihdr[2] << 8 | ihdr[3]), 256);
    EXPECT_EQ((ihdr[4] << 24 | ihdr[5] << 16 | ihdr[6] << 8 | ihdr[7]), 256);
    EXPECT_EQ(ihdr[8], 8);  // bit depth
    EXPECT_EQ(ihdr[9], 2);  // RGB
    bool software = false;
    for (const auto &c : chunks) {
        if (c.first == "tEXt") {
            std::string text(c.second.begin(), c.second.end());
            software = software || text == std::string("Software\0libqimra", 17);
        }
    }
    EXPECT_TRUE(software);

    // Row 0 of the thumbnail is the bottom of the screen; nearest pixels.
    int w = 0, h = 0;
    uint32_t *img = (uint32_t *)load_image("levels/level3.lvl.png", &w, &h);
    ASSERT_NE(img, nullptr);
    ASSERT_EQ(w, 256);
    ASSERT_EQ(h, 256);
    int mismatches = 0;
    for (int j = 0; j < 256; j++) {
        int sy = (int)(0.9375f * (float)(255 - j));
        for (int i = 0; i < 256; i++) {
            int sx = (int)(1.25f * (float)i);
            uint16_t p = screen[sy * 320 + sx];
            uint32_t want = 0xFF000000u | (uint32_t)((p >> 11) & 31) << 19 | (uint32_t)((p >> 5) & 63) << 10 |
                            (uint32_t)(p & 31) << 3;
            if (img[j * 256 + i] != want) {
                mismatches++;
            }
        }
    }
    free_image(img);
    EXPECT_EQ(mismatches, 0);
}

TEST_F(EditorSaveTest, GP2XSelectSavesAndStartLoads)
{
    draw_level();
    joy(9);  // Select: save
    ASSERT_EQ(parts_test_current(), 4);
    EXPECT_EQ(fdlg_get_mode(), FDLG_SAVE);
    joy(4);   // stick down
    joy(13);  // B
    ASSERT_EQ(parts_test_current(), 2);
    EXPECT_TRUE(file_exists("levels/level1.lvl"));
    EXPECT_TRUE(file_exists("levels/level1.lvl.png"));
    key('c');
    joy(8);  // Start: load
    ASSERT_EQ(parts_test_current(), 4);
    EXPECT_EQ(fdlg_get_mode(), FDLG_LOAD);
    joy(4);
    joy(13);
    ASSERT_EQ(parts_test_current(), 2);
    EXPECT_EQ(message(), "level loaded");
    EXPECT_EQ(level()->get_line_count(), 1);
}

TEST_F(EditorSaveTest, EscInTheDialogWritesNothing)
{
    draw_level();
    key('s');
    key(SDLK_DOWN);
    key(SDLK_ESCAPE);
    EXPECT_EQ(parts_test_current(), 2);
    EXPECT_EQ(fdlg_get_fname(), nullptr);
    EXPECT_FALSE(file_exists("levels/level1.lvl"));
    EXPECT_FALSE(file_exists("levels/level1.lvl.png"));
    // A later save into another slot writes a fresh thumbnail, not the old one.
    save_to_slot(2);
    EXPECT_TRUE(file_exists("levels/level2.lvl.png"));
}

TEST_F(EditorSaveTest, LoadRestoresTheSavedLevelAndKeepsTheView)
{
    draw_level();
    LevelBytes want = expected_bytes();
    save_to_slot(5);
    key('c');
    drag({{200, 120}, {100, 120}}, 2);  // pan
    float pan = editor_pan();
    key('l');
    for (int i = 0; i < 5; i++) {
        key(SDLK_DOWN);
    }
    key(SDLK_RETURN);
    EXPECT_EQ(message(), "level loaded");
    EXPECT_EQ(editor_pan(), pan);
    ASSERT_EQ(level()->get_line_count(), 1);
    EXPECT_EQ(level()->get_line_color(0), 2);
    EXPECT_TRUE(level()->is_start_set());
    EXPECT_TRUE(level()->is_end_set());
    // Saving it again gives the same bytes.
    save_to_slot(6);
    EXPECT_EQ(read_file("levels/level6.lvl"), want.b);
}

TEST_F(EditorSaveTest, FailedSaveAndLoadLeaveTheLevelAlone)
{
    draw_level();
    save_to_slot(0);
    // A level file that cannot be read back (cut short) in slot 0.
    std::vector<unsigned char> b = read_file("levels/level0.lvl");
    b.resize(b.size() - 6);
    ASSERT_TRUE(write_file("levels/level0.lvl", b));
    // It is not offered: the dialog refuses the slot, which it calls damaged.
    key('l');
    key(SDLK_RETURN);
    EXPECT_EQ(parts_test_current(), 4);
    EXPECT_EQ(message(), "that slot is damaged");
    key(SDLK_ESCAPE);
    EXPECT_EQ(level()->get_line_count(), 1);
    // Without a levels/ folder saving fails and says so.
    std::filesystem::rename("levels", "levels.away");
    save_to_slot(1);
    // the message says why
    EXPECT_EQ(message(), "failed to save level\nthere is no levels folder");
    std::filesystem::rename("levels.away", "levels");
    EXPECT_FALSE(file_exists("levels/level1.lvl"));
    EXPECT_EQ(level()->get_line_count(), 1);
}

// SDL dropped the release of the left button (its queue was full): the
// next pass sees the button up and ends the stroke, which a save then keeps.
TEST_F(EditorTest, ALostButtonReleaseStillEndsTheStroke)
{
    move_to(40, 150);
    ASSERT_TRUE(sdlglut_test_push_mouse_button(1, true));
    pass();
    move_to(120, 150);
    move_to(200, 150);
    const int points = level()->get_line(0)->get_point_count();
    ASSERT_EQ(level()->get_finished_line_count(), 0);
    sdlglut_test_set_device_buttons(0);  // up, but no release event
    pass();
    EXPECT_EQ(sdlglut_test_mouse_buttons(), 0);
    EXPECT_EQ(level()->get_finished_line_count(), 1);
    EXPECT_EQ(level()->get_segment_count(), points - 1);
    // The pointer moves on with no button held: the stroke stays as it was.
    move_to(280, 60);
    EXPECT_EQ(level()->get_line(0)->get_point_count(), points);
    save_to_slot(0);
    EXPECT_EQ(message(), "level saved");
    std::vector<unsigned char> f = read_file("levels/level0.lvl");
    ASSERT_GE(f.size(), 4u);
    EXPECT_EQ(f[0], 1) << "one stroke saved";
}

// A stroke being drawn (button still held) is finished before the level is
// saved, loaded or cleared and before the editor is left: it is saved with
// the level, and the next click starts a new stroke instead of joining it.
TEST_F(EditorTest, AStrokeInProgressIsFinishedBeforeEveryAction)
{
    struct Case {
        const char *what;
        void (*action)();
        int strokes_after;  // strokes in the level after the next click
    };
    const Case cases[] = {
        {"save", [] { save_to_slot(0); }, 2},
        {"load, dialog left with Esc",
         [] {
             key('l');
             key(SDLK_ESCAPE);
         },
         2},
        {"leave for the menu and come back",
         [] {
             key(SDLK_ESCAPE);
             switch_state(SCREEN_EDITOR);
             pass();
         },
         2},
        {"clear",
         [] {
             key('c');
             key('c');
         },
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        clear_levels();
        enter_clean_editor();
        move_to(40, 150);
        ASSERT_TRUE(sdlglut_test_push_mouse_button(1, true));
        pass();
        move_to(120, 150);
        move_to(200, 150);
        c.action();
        ASSERT_EQ(parts_test_current(), 2);
        if (c.strokes_after == 2) {
            EXPECT_EQ(level()->get_finished_line_count(), 1);
            EXPECT_EQ(level()->get_segment_count(), 2);
        }
        ASSERT_TRUE(sdlglut_test_push_mouse_button(1, false));
        pass();
        click(160, 60);
        EXPECT_EQ(level()->get_line_count(), c.strokes_after);
        EXPECT_EQ(level()->get_line(level()->get_line_count() - 1)->get_point_count(), 1);
        if (c.action == cases[0].action) {
            EXPECT_EQ(message(), "level saved");
            std::vector<unsigned char> f = read_file("levels/level0.lvl");
            ASSERT_GE(f.size(), 4u);
            EXPECT_EQ(f[0], 1) << "the stroke was saved";
        }
    }
}

// A key or button that arms a marker while a stroke is being drawn ends the
// stroke there: the release places the marker, and the next stroke starts
// afresh instead of continuing the old one (which once saved a collidable
// segment from the old stroke's end to the new one's start). Each marker
// key and GP2X volume button, in the sequence the fault was found with.
TEST_F(EditorTest, AMarkerKeyWhileDrawingEndsTheStroke)
{
    struct Case {
        const char *what;
        int key;  // SDL key symbol, or -1 - GP2X button
        bool start;
    };
    const Case cases[] = {
        {"Home", SDLK_HOME, true}, {"End", SDLK_END, false},        {"F1", SDLK_F1, true},
        {"F2", SDLK_F2, false},    {"GP2X volume down", -17, true}, {"GP2X volume up", -16, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        clear_levels();
        enter_clean_editor();
        drag(line_points(40, 280, 200, 240));
        move_to(60, 100);
        ASSERT_TRUE(sdlglut_test_push_mouse_button(1, true));
        pass();
        move_to(100, 100);
        if (c.key >= 0) {
            key(c.key);
        } else {
            joy(-c.key);
        }
        ASSERT_TRUE(sdlglut_test_push_mouse_button(1, false));
        pass();
        EXPECT_EQ(c.start ? level()->is_start_set() : level()->is_end_set(), true);
        move_to(250, 50);
        drag({{250, 50}, {300, 20}});
        save_to_slot(0);
        ASSERT_EQ(message(), "level saved");

        Level saved;
        ASSERT_TRUE(saved.load("levels/level0.lvl"));
        ASSERT_EQ(saved.get_line_count(), 3);
        const PolyLine *second = saved.get_line(1), *third = saved.get_line(2);
        ASSERT_EQ(second->get_point_count(), 2);
        EXPECT_EQ(second->get_point(0), world(60, 100));
        EXPECT_EQ(second->get_point(1), world(100, 100));
        ASSERT_EQ(third->get_point_count(), 2);
        EXPECT_EQ(third->get_point(0), world(250, 50));
        EXPECT_EQ(third->get_point(1), world(300, 20));
        for (int i = 0; i < 3; i++) {
            EXPECT_TRUE(saved.get_line_colid(i)) << i;
        }
    }
}

// Undo while a stroke is being drawn ends the stroke and takes it back; the
// release that follows draws nothing.
TEST_F(EditorTest, UndoWhileDrawingTakesBackTheStrokeBeingDrawn)
{
    for (int undo_key : {(int)'u', -13}) {
        SCOPED_TRACE(undo_key);
        enter_clean_editor();
        drag(line_points(40, 280, 200, 60));
        move_to(60, 100);
        ASSERT_TRUE(sdlglut_test_push_mouse_button(1, true));
        pass();
        move_to(100, 100);
        if (undo_key > 0) {
            key(undo_key);
        } else {
            joy(-undo_key);
        }
        EXPECT_EQ(message(), "stroke undone");
        move_to(140, 100);
        ASSERT_TRUE(sdlglut_test_push_mouse_button(1, false));
        pass();
        ASSERT_EQ(level()->get_line_count(), 1);
        EXPECT_EQ(level()->get_finished_line_count(), 1);
        EXPECT_EQ(level()->get_line(0)->get_point(0), world(40, 200));
    }
}

// A press while a stroke is still open (its release never came) starts a
// new stroke; the open one ends where it was.
TEST_F(EditorTest, APressNeverContinuesAnOpenStroke)
{
    move_to(40, 150);
    ASSERT_TRUE(sdlglut_test_push_mouse_button(1, true));
    pass();
    move_to(120, 150);
    ASSERT_TRUE(sdlglut_test_push_mouse_button(1, true));  // a second press, no release between
    pass();
    move_to(200, 60);
    ASSERT_TRUE(sdlglut_test_push_mouse_button(1, false));
    pass();
    ASSERT_EQ(level()->get_finished_line_count(), 2);
    EXPECT_EQ(level()->get_line(0)->get_point_count(), 2);
    EXPECT_EQ(level()->get_line(1)->get_point(0), world(120, 150));
    EXPECT_EQ(level()->get_segment_count(), 2);
}

SDL_Event pointer_event(int type, int x, int y, bool held)
{
    SDL_Event ev;
    std::memset(&ev, 0, sizeof ev);
    ev.type = static_cast<Uint8>(type);
    if (type == SDL_MOUSEMOTION) {
        ev.motion.x = static_cast<Uint16>(x);
        ev.motion.y = static_cast<Uint16>(y);
        ev.motion.state = held ? SDL_BUTTON(1) : 0;
    } else {
        ev.button.button = 1;
        ev.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        ev.button.x = static_cast<Uint16>(x);
        ev.button.y = static_cast<Uint16>(y);
    }
    return ev;
}

// A flood of fast drags between two passes (a busy frame, a slow machine):
// SDL's own queue holds 128 events and would drop presses and releases, so
// the layer keeps what SDL reads from the devices itself. Every one of 105
// drags, 1575 events, arrives as a stroke; so do a press and a release
// inside 20000 pointer motions, where the motions are merged.
TEST_F(EditorTest, AFloodOfDragsBetweenTwoPassesLosesNoStroke)
{
    ASSERT_NE(SDL_GetEventFilter(), nullptr) << "the layer reads SDL's events through its filter";
    // SDL's own queue alone would not hold the flood.
    int pushed = 0;
    while (pushed < 1000 && sdlglut_test_push_mouse_motion(10, 10)) {
        pushed++;
    }
    EXPECT_LT(pushed, 1000);
    pass();

    const int drags = 105;
    for (int i = 0; i < drags; i++) {
        const int x = 20 + (i % 10) * 28, y = 20 + (i / 10) * 18;
        ASSERT_TRUE(sdlglut_test_device_event(pointer_event(SDL_MOUSEMOTION, x, y, false)));
        ASSERT_TRUE(sdlglut_test_device_event(pointer_event(SDL_MOUSEBUTTONDOWN, x, y, true)));
        for (int k = 1; k <= 12; k++) {
            ASSERT_TRUE(sdlglut_test_device_event(pointer_event(SDL_MOUSEMOTION, x + 2 * k, y + (k % 3), true)));
        }
        ASSERT_TRUE(sdlglut_test_device_event(pointer_event(SDL_MOUSEBUTTONUP, x + 24, y, false)));
    }
    pass();
    EXPECT_EQ(level()->get_line_count(), drags);
    EXPECT_EQ(level()->get_finished_line_count(), drags);
    EXPECT_EQ(sdlglut_test_mouse_buttons(), 0);

    enter_clean_editor();
    for (int k = 0; k < 20000; k++) {
        if (k == 9000) {
            ASSERT_TRUE(sdlglut_test_device_event(pointer_event(SDL_MOUSEBUTTONDOWN, 40, 150, true)));
        }
        if (k == 15000) {
            ASSERT_TRUE(sdlglut_test_device_event(pointer_event(SDL_MOUSEBUTTONUP, 200, 150, false)));
        }
        const int x = k < 9000 ? 40 : k < 15000 ? 40 + (k - 9000) * 160 / 6000 : 200;
        ASSERT_TRUE(sdlglut_test_device_event(pointer_event(SDL_MOUSEMOTION, x, 150, k >= 9000 && k < 15000)));
    }
    pass();
    ASSERT_EQ(level()->get_finished_line_count(), 1);
    const PolyLine *l = level()->get_line(0);
    EXPECT_EQ(l->get_point(0), world(40, 150));
    // the motions while the button was held, merged into one
    EXPECT_EQ(l->get_point(l->get_point_count() - 1), world(199, 150));
}

// Panning stops where strokes can still be saved (level coordinates within
// +-16384) and drawn: the view's right edge at 16384.
TEST_F(EditorTest, PanStopsWhereStrokesCanBeSavedAndDrawn)
{
    const float limit = LevelLimits::max_coord - aspect;
    float last = -1;
    for (int round = 0; round < 400 && editor_pan() != last; round++) {
        last = editor_pan();
        // 30 middle-button drags from the right edge to the left (2 units each)
        for (int i = 0; i < 30; i++) {
            ASSERT_TRUE(sdlglut_test_push_mouse_motion(319, 120));
            ASSERT_TRUE(sdlglut_test_push_mouse_button(2, true));
            ASSERT_TRUE(sdlglut_test_push_mouse_motion(0, 120));
            ASSERT_TRUE(sdlglut_test_push_mouse_button(2, false));
        }
        pass();
    }
    EXPECT_FLOAT_EQ(editor_pan(), limit);
    // A stroke up to the right edge: drawn, and saved.
    run_for(2100);
    drag(line_points(200, 319, 120, 20));
    EXPECT_EQ(level()->get_finished_line_count(), 1);
    EXPECT_GT(changed_pixels(200, 110, 320, 130), 100);
    save_to_slot(1);
    EXPECT_EQ(message(), "level saved");
    // Back the other way, down to the left end.
    drag({{0, 120}, {319, 120}}, 2);
    EXPECT_LT(editor_pan(), limit - 1.9f);
}

// Without a start marker (here: cleared with 'c') the preview stands above
// (0, 0), not above where the cleared marker was.
TEST_F(EditorTest, PreviewWithoutAStartMarkerStandsAboveTheOrigin)
{
    drag(line_points(40, 280, 150, 20));
    key(SDLK_HOME);
    click(250, 60);
    ASSERT_TRUE(level()->is_start_set());
    key('c');
    key('c');  // the second press clears
    key(SDLK_SPACE);
    EXPECT_EQ(rag->get_position(), Vector2(0, 1));
}

TEST_F(EditorTest, EnterDoesNothingInTheEditor)
{
    key(SDLK_RETURN);
    key(10);
    EXPECT_EQ(parts_test_current(), 2);
}

}  // namespace
