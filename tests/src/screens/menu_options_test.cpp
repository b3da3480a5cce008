// Main menu and options screen, driven through keys and GP2X buttons.
#include "screens_fixture.h"

#include <cstdlib>

#include "constants.h"
#include "editor.h"
#include "menu.h"
#include "options.h"
#include "parts.h"
#include "sdlglut.h"
#include "sdlglut_testing.h"

namespace {

class MenuTest : public ScreensTest {
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        menu_start();
        sdlglut_test_begin_loop();
        pass();
        // The selection outlives visits: bring it to "start game".
        for (int i = 0; i < 4; i++) {
            key(SDLK_UP);
        }
    }
};

struct MenuCase {
    int downs;    // SDLK_DOWN presses from "start game"
    int confirm;  // key that takes the entry
    int state;    // screen state entered
};

TEST_F(MenuTest, EntriesLeadToTheirScreens)
{
    const MenuCase cases[] = {
        {0, SDLK_RETURN, 5}, {1, SDLK_RETURN, 2},   {2, SDLK_RETURN, 1},   {1, 10, 2}, {2, SDLK_SPACE, 1},
        {0, SDLK_SPACE, 5},  {0, SDLK_KP_ENTER, 5}, {2, SDLK_KP_ENTER, 1},  // keypad Enter is Enter
        // No wrap: more downs than rows stop at "exit" - up from there is "options".
    };
    for (const MenuCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "downs " << c.downs << " key " << c.confirm);
        parts_test_use_table(nullptr);
        menu_start();
        for (int i = 0; i < 4; i++) {
            key(SDLK_UP);
        }
        for (int i = 0; i < c.downs; i++) {
            key(SDLK_DOWN);
        }
        key(c.confirm);
        EXPECT_EQ(parts_test_current(), c.state);
        switch_state(SCREEN_MENU);
    }
}

// Frame pixels a click lands on: the middle of an entry's text (its
// baseline is at 0.40, 0.48, 0.56, 0.64 of the height, letters above it).
struct MenuClickCase {
    int down_x, down_y;  // press
    int up_x, up_y;      // release
    int state;           // screen state afterwards (-1: still the menu)
};

TEST_F(MenuTest, AClickOnAnEntryTakesIt)
{
    const MenuClickCase cases[] = {
        {160, 92, 160, 92, 5},     // "start game": the level select
        {160, 111, 160, 111, 2},   // "edit level"
        {150, 130, 170, 130, 1},   // "options", released elsewhere on it
        {160, 60, 160, 60, -1},    // the title
        {160, 200, 160, 200, -1},  // below the entries
        {20, 111, 20, 111, -1},    // beside "edit level"
        {160, 92, 160, 111, -1},   // pressed on one entry, released on another
    };
    for (const MenuClickCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "press " << c.down_x << "," << c.down_y << " release " << c.up_x << ","
                                        << c.up_y);
        parts_test_use_table(nullptr);
        menu_start();
        move_to(c.down_x, c.down_y);
        sdlglut_test_push_mouse_button(1, true);
        pass();
        move_to(c.up_x, c.up_y);
        sdlglut_test_push_mouse_button(1, false);
        pass();
        EXPECT_EQ(parts_test_current(), c.state);
        switch_state(SCREEN_MENU);
    }
}

TEST_F(MenuTest, AClickSelectsTheEntryUnderThePointer)
{
    // Pressed on "options" and released off it: "options" is selected, and
    // Enter takes it.
    move_to(160, 130);
    sdlglut_test_push_mouse_button(1, true);
    pass();
    move_to(160, 200);
    sdlglut_test_push_mouse_button(1, false);
    pass();
    EXPECT_EQ(parts_test_current(), -1);
    key(SDLK_RETURN);
    EXPECT_EQ(parts_test_current(), 1);
}

TEST_F(MenuTest, SelectionStopsAtBothEnds)
{
    // Up on "start game" stays there.
    key(SDLK_UP);
    key(SDLK_RETURN);
    EXPECT_EQ(parts_test_current(), SCREEN_LEVEL_SELECT);
    switch_state(SCREEN_MENU);
    // Down past "exit" stays on "exit"; one up from there is "options".
    for (int i = 0; i < 7; i++) {
        key(SDLK_DOWN);
    }
    key(SDLK_UP);
    key(SDLK_RETURN);
    EXPECT_EQ(parts_test_current(), 1);
}

TEST_F(MenuTest, SelectionIsKeptBetweenVisits)
{
    key(SDLK_DOWN);
    key(SDLK_DOWN);
    key(SDLK_RETURN);
    ASSERT_EQ(parts_test_current(), 1);
    key(SDLK_ESCAPE);
    ASSERT_EQ(parts_test_current(), 0);
    key(SDLK_RETURN);
    EXPECT_EQ(parts_test_current(), 1);
}

TEST_F(MenuTest, GP2XStickAndBTakeAnEntry)
{
    joy(4);   // stick down
    joy(13);  // B: key 10
    EXPECT_EQ(parts_test_current(), 2);
}

TEST_F(MenuTest, DrawsTitleAndEntriesOverTheBackdrop)
{
    pass();
    pass();
    const SDL_Surface *s = sdlglut_test_surface();
    ASSERT_NE(s, nullptr);
    // The cursor is off in the menu and the frame is not all backdrop: some
    // pixels near the title row are bright text.
    EXPECT_EQ(sdlglut_test_cursor(), GLUT_CURSOR_NONE);
    // Title and each entry leave their text on the blackboard; the band
    // between the title and the first entry stays bare.
    EXPECT_GT(changed_pixels(0, 30, 320, 50), 100);
    EXPECT_GT(changed_pixels(0, 80, 320, 150), 300);
    EXPECT_EQ(changed_pixels(0, 55, 320, 75), 0);
}

using MenuExitTest = MenuTest;

TEST_F(MenuExitTest, EscQAndExitEntryEndTheProgramWithStatusZero)
{
    // nothing unsaved in the editor: no question
    editor_forget_undo();
    EXPECT_EXIT(key(SDLK_ESCAPE), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(key('q'), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(joy(14), testing::ExitedWithCode(0), "");  // GP2X X: Esc
    EXPECT_EXIT(
        {
            for (int i = 0; i < 3; i++) {
                key(SDLK_DOWN);
            }
            key(SDLK_RETURN);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_EXIT(click(160, 149), testing::ExitedWithCode(0), "");  // a click on "exit"
}

class OptionsTest : public ScreensTest {
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        options_init();
        switch_state(SCREEN_OPTIONS);
        sdlglut_test_begin_loop();
        // Row 0 with the insertion point at the start, as on a first visit.
        key(SDLK_UP);
        key(SDLK_UP);
        key(SDLK_DOWN);
        key(SDLK_UP);
    }
    void go_to_color_row() { key(SDLK_DOWN); }
};

struct NameCase {
    const char *what;
    const char *keys;  // typed characters; '\b' Backspace, '\x7f' Delete, 'v'/'^' are not used
    const char *name;
};

TEST_F(OptionsTest, NameEditingRules)
{
    const NameCase cases[] = {
        {"first key replaces the name", "a", "a"},
        {"later keys append", "abc", "abc"},
        {"space types a space on the name", "a b", "a b"},
        {"sixteenth character ignored", "abcdefghijklmnopq", "abcdefghijklmno"},
        {"backspace deletes the last character", "abc\b", "ab"},
        {"delete works like backspace", "abc\x7f\x7f", "a"},
        {"backspace at the start does nothing", "\b\bx", "x"},
    };
    for (const NameCase &c : cases) {
        SCOPED_TRACE(c.what);
        options_init();  // "player 1", insertion point at the start
        EXPECT_STREQ(get_player_name(), "player 1");
        type(c.keys);
        EXPECT_STREQ(get_player_name(), c.name);
    }
}

// The name is typed as SDL translates the keys: capitals and shifted
// characters; characters the font lacks are not taken. It keeps its limit of
// 15 characters.
TEST_F(OptionsTest, NamesAreTypedWithCapitalsAndShiftedCharacters)
{
    struct Typed {
        int sym, unicode;
    };
    const Typed keys[] = {
        {SDLK_j, 'J'},  {SDLK_o, 'o'}, {SDLK_1, '!'},     {SDLK_SPACE, ' '},
        {SDLK_a, 0xe9}, {SDLK_2, '@'}, {SDLK_MINUS, '_'}, {SDLK_z, 'Z'},
    };
    for (const Typed &k : keys) {
        ASSERT_TRUE(sdlglut_test_push_typed_key(k.sym, k.unicode));
        ASSERT_TRUE(sdlglut_test_push_key(k.sym, false));
        pass();
    }
    EXPECT_STREQ(get_player_name(), "Jo! a@_Z");
    for (int i = 0; i < 10; i++) {
        ASSERT_TRUE(sdlglut_test_push_typed_key(SDLK_x, 'X'));
        ASSERT_TRUE(sdlglut_test_push_key(SDLK_x, false));
        pass();
    }
    EXPECT_STREQ(get_player_name(), "Jo! a@_ZXXXXXXX");
}

TEST_F(OptionsTest, MovingBackToTheNameReplacesItAgain)
{
    type("abc");
    key(SDLK_DOWN);
    key(SDLK_UP);
    type("x");
    EXPECT_STREQ(get_player_name(), "x");
}

TEST_F(OptionsTest, ColourChoiceStopsAtBothEnds)
{
    go_to_color_row();
    for (int i = 0; i < 10; i++) {
        key(SDLK_RIGHT);
    }
    EXPECT_EQ(get_player_color(), 7);
    key(SDLK_LEFT);
    EXPECT_EQ(get_player_color(), 6);
    for (int i = 0; i < 10; i++) {
        key(SDLK_BACKSPACE);
    }
    EXPECT_EQ(get_player_color(), 0);
    key(SDLK_SPACE);
    EXPECT_EQ(get_player_color(), 1);
    key(SDLK_LEFT);
    key(SDLK_LEFT);
    EXPECT_EQ(get_player_color(), 0);
    // Letters do nothing on the colour row and leave the name alone.
    type("zz");
    EXPECT_EQ(get_player_color(), 0);
    EXPECT_STREQ(get_player_name(), "player 1");
    // Back to blue for the other tests of this process.
    key(SDLK_RIGHT);
    key(SDLK_RIGHT);
    EXPECT_EQ(get_player_color(), 2);
}

TEST_F(OptionsTest, LeftAndRightOnTheNameRowChangeNothing)
{
    int col = get_player_color();
    key(SDLK_RIGHT);
    key(SDLK_LEFT);
    EXPECT_EQ(get_player_color(), col);
}

TEST_F(OptionsTest, EveryWayBackToTheMenu)
{
    struct Back {
        int downs;
        int sym;
    };
    const Back ways[] = {
        {0, SDLK_RETURN}, {1, SDLK_RETURN}, {2, SDLK_RETURN},   {0, SDLK_ESCAPE},   {1, SDLK_ESCAPE}, {2, SDLK_ESCAPE},
        {3, SDLK_SPACE},  {1, 10},          {0, SDLK_KP_ENTER}, {2, SDLK_KP_ENTER}, {3, SDLK_RETURN}, {3, SDLK_ESCAPE},
    };
    for (const Back &w : ways) {
        SCOPED_TRACE(testing::Message() << "row " << w.downs << " key " << w.sym);
        switch_state(SCREEN_OPTIONS);
        key(SDLK_UP);
        key(SDLK_UP);
        for (int i = 0; i < w.downs; i++) {
            key(SDLK_DOWN);
        }
        key(w.sym);
        EXPECT_EQ(parts_test_current(), 0);
    }
    // GP2X X (Esc) and B (10) too.
    switch_state(SCREEN_OPTIONS);
    joy(14);
    EXPECT_EQ(parts_test_current(), 0);
    switch_state(SCREEN_OPTIONS);
    joy(13);
    EXPECT_EQ(parts_test_current(), 0);
}

TEST_F(OptionsTest, RedrawsOnlyWhenSomethingChanges)
{
    // No idle callback: after the queue drains nothing more happens.
    EXPECT_EQ(sdlglut_test_callbacks().idle, nullptr);
    pass();
    EXPECT_EQ(pass(), 0);
    type("q");
    EXPECT_STREQ(get_player_name(), "q");
}

// Keypad Enter in the slot dialog accepts the slot, as Enter does.
TEST_F(ScreensTest, KeypadEnterAcceptsASlot)
{
    enter_clean_editor();
    key('s');
    ASSERT_EQ(parts_test_current(), 4);
    key(SDLK_DOWN);
    key(SDLK_KP_ENTER);
    EXPECT_EQ(parts_test_current(), 2);
    EXPECT_EQ(message(), "level saved");
    EXPECT_TRUE(file_exists("levels/level1.lvl"));
}

}  // namespace
