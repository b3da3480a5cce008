// The editor's try key (the level played as it is, and back), the help
// overlay against the controls that exist, and messages that stay on the
// screen they were posted on: all through the real screens.
#include "screens_fixture.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "constants.h"
#include "editor.h"
#include "filedialog.h"
#include "game.h"
#include "level.h"
#include "message.h"
#include "parts.h"
#include "polyline.h"
#include "ragdoll.h"
#include "shell_state.h"
#include "sdlglut.h"
#include "sdlglut_testing.h"

namespace {

namespace fs = std::filesystem;

// What the editor holds and shows: equal snapshots, nothing happened.
struct EditorState {
    std::vector<unsigned char> level;
    int lines = 0;
    float pan = 0;
    int color = 0;
    bool collidable = false, dims = false, help = false, placing_start = false, placing_end = false;
    size_t undo_steps = 0;
    int screen = 0;
    std::string message;
    Vector2 rag_at;

    bool operator==(const EditorState &o) const
    {
        return level == o.level && lines == o.lines && pan == o.pan && color == o.color && collidable == o.collidable &&
               dims == o.dims && help == o.help && placing_start == o.placing_start && placing_end == o.placing_end &&
               undo_steps == o.undo_steps && screen == o.screen && message == o.message && rag_at == o.rag_at;
    }
};

std::ostream &operator<<(std::ostream &os, const EditorState &s)
{
    return os << "{" << s.level.size() << " bytes, " << s.lines << " lines, pan " << s.pan << ", colour " << s.color
              << ", colid " << s.collidable << ", dim " << s.dims << ", help " << s.help << ", placing "
              << s.placing_start << s.placing_end << ", undo " << s.undo_steps << ", screen " << s.screen << ", \""
              << s.message << "\"}";
}

class EditorTryTest : public ScreensTest {
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        enter_clean_editor();
    }

    // The editor keeps its level for the whole run: the next test finds it
    // empty and saved.
    void TearDown() override
    {
        enter_clean_editor();
        ScreensTest::TearDown();
    }

    static EditorState state()
    {
        EditorState s;
        if (parts_test_current() == SCREEN_EDITOR) {
            editor_level()->to_bytes(&s.level);
            s.lines = editor_level()->get_line_count();
            s.pan = editor_pan();
            s.color = editor_color();
            s.collidable = editor_collidable();
            s.dims = editor_dims_decorative();
            s.help = editor_help_shown();
            s.placing_start = editor_placing_start();
            s.placing_end = editor_placing_end();
            s.undo_steps = editor_undo_steps();
        }
        s.screen = parts_test_current();
        s.message = message();
        s.rag_at = rag->get_position();
        return s;
    }

    static std::vector<Px> floor_points(int x0, int x1, int y)
    {
        std::vector<Px> v;
        for (int x = x0; x <= x1; x += 20) {
            v.push_back({x, y});
        }
        return v;
    }

    // Two strokes, start and goal, a marker moved, the view panned: a level
    // with an undo history of five steps.
    static void draw_level()
    {
        drag(floor_points(20, 300, 170));
        key(SDLK_TAB);
        drag(floor_points(60, 200, 80));  // decoration
        key(SDLK_TAB);
        key(SDLK_HOME);
        click(60, 100);
        key(SDLK_END);
        click(280, 100);
        key(SDLK_END);
        click(290, 100);
        drag({{200, 120}, {150, 120}, {120, 120}}, 2);
        ASSERT_EQ(editor_undo_steps(), 5u);
        ASSERT_TRUE(editor_level()->is_start_set() && editor_level()->is_end_set());
        ASSERT_NE(editor_pan(), 0.0f);
    }

    static size_t level_files()
    {
        size_t n = 0;
        for (const auto &e : fs::directory_iterator("levels")) {
            (void)e;
            n++;
        }
        return n;
    }
};

// t (and the GP2X's tap of Y) plays the level as drawn, unsaved; Esc (and
// the GP2X's X) comes back to the editor with the level, the view and the
// undo history as they were, and nothing has been written.
TEST_F(EditorTryTest, TryKeyPlaysTheLevelAsDrawnAndEscComesBack)
{
    struct Case {
        const char *what;
        std::function<void()> go, back;
    };
    const Case cases[] = {
        {"t, Esc", [] { key('t'); }, [] { key(SDLK_ESCAPE); }},
        {"T, Esc", [] { key('T'); }, [] { key(SDLK_ESCAPE); }},
        {"GP2X: tap Y, X", [] { joy(15); }, [] { joy(14); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        clear_levels();
        enter_clean_editor();
        draw_level();
        key(' ');  // the preview hangs above the start
        run_for(3100);
        const EditorState before = state();
        std::vector<unsigned char> bytes;
        ASSERT_TRUE(editor_level()->to_bytes(&bytes));

        c.go();
        ASSERT_EQ(parts_test_current(), SCREEN_GAME);
        // The game plays what the editor holds.
        std::vector<unsigned char> played;
        ASSERT_TRUE(game_level()->to_bytes(&played));
        EXPECT_EQ(played, bytes);
        EXPECT_EQ(game_level()->get_segment_count(), editor_level()->get_segment_count());
        EXPECT_NE(game_level(), editor_level());
        key(SDLK_RIGHT);  // ends the look at the goal, and walks a little
        run_for(1500);

        c.back();
        ASSERT_EQ(parts_test_current(), SCREEN_EDITOR);
        run_for(3100);
        EditorState now = state();
        EXPECT_EQ(now.message, "") << "the editor's message went when it was left";
        now.message = before.message;
        EXPECT_EQ(now, before);
        EXPECT_EQ(level_files(), 0u) << "nothing written to levels/";
        // The history is the one from before: undo takes back the view's
        // last marker move, then the goal.
        key('u');
        EXPECT_NEAR(world_to_window(editor_level()->get_end(), editor_pan()).x, 280 - 160 * editor_pan() / aspect, 1.0);
        EXPECT_EQ(editor_undo_steps(), 4u);
    }
}

// The level is played as it is: a level never saved, a stroke still being
// drawn (finished first, as every action does) and a level without markers.
TEST_F(EditorTryTest, UnsavedWorkAndAStrokeInProgressArePlayed)
{
    drag(floor_points(20, 300, 170));
    move_to(40, 60);
    ASSERT_TRUE(sdlglut_test_push_mouse_button(1, true));
    pass();
    move_to(120, 60);
    key('t');
    ASSERT_EQ(parts_test_current(), SCREEN_GAME);
    EXPECT_EQ(game_level()->get_finished_line_count(), 2);
    EXPECT_FALSE(game_level()->is_end_set());
    EXPECT_FALSE(game_looking()) << "no goal to look at";
    ASSERT_TRUE(sdlglut_test_push_mouse_button(1, false));
    pass();
    key(SDLK_ESCAPE);
    ASSERT_EQ(parts_test_current(), SCREEN_EDITOR);
    EXPECT_EQ(editor_level()->get_finished_line_count(), 2);
    EXPECT_EQ(editor_undo_steps(), 2u);
    EXPECT_TRUE(editor_unsaved_changes());
    EXPECT_EQ(level_files(), 0u);
}

// Reaching the goal of a tried level leads back to the editor too.
TEST_F(EditorTryTest, TheGoalLeadsBackToTheEditor)
{
    drag(floor_points(20, 300, 170));
    key(SDLK_HOME);
    click(160, 100);
    key(SDLK_END);
    click(160, 100);
    key(' ');  // the preview comes back where it hung
    const EditorState before = state();
    key('t');
    ASSERT_EQ(parts_test_current(), SCREEN_GAME);
    for (int i = 0; i < 500 && !game_goal_reached(); i++) {
        pass();
    }
    ASSERT_TRUE(game_goal_reached());
    EXPECT_EQ(message(), "well done!");
    // The end screen waits; Enter leads back to the editor the level came from.
    for (int i = 0; i < 200; i++) {
        pass();
    }
    ASSERT_EQ(parts_test_current(), SCREEN_GAME);
    key(SDLK_RETURN);
    ASSERT_EQ(parts_test_current(), SCREEN_EDITOR);
    EXPECT_EQ(message(), "") << "the game's message stayed in the game";
    EditorState now = state();
    now.message = before.message;
    EXPECT_EQ(now, before);
    // A game started from the menu afterwards goes back to the menu.
    key(SDLK_ESCAPE);
    switch_state(SCREEN_GAME);
    key(SDLK_ESCAPE);
    EXPECT_EQ(parts_test_current(), SCREEN_MENU);
}

// A press of Y (the middle button) that pans the view is a pan, not a try;
// a tap while a marker is being placed or a stroke drawn is nothing.
TEST_F(EditorTryTest, OnlyATapOfYTries)
{
    drag({{200, 120}, {150, 120}}, 2);
    EXPECT_EQ(parts_test_current(), SCREEN_EDITOR);
    sdlglut_test_set_pointer(160, 120);
    ASSERT_TRUE(sdlglut_test_push_joy_button(15, true));
    pass();
    ASSERT_TRUE(sdlglut_test_push_joy_button(2, true));  // stick left
    pass();
    run_for(200, 20);
    ASSERT_TRUE(sdlglut_test_push_joy_button(2, false));
    ASSERT_TRUE(sdlglut_test_push_joy_button(15, false));
    pass();
    EXPECT_EQ(parts_test_current(), SCREEN_EDITOR);

    key(SDLK_HOME);
    joy(15);
    EXPECT_EQ(parts_test_current(), SCREEN_EDITOR);
    // t while placing: tried, and placing on afterwards with its cursor.
    key('t');
    ASSERT_EQ(parts_test_current(), SCREEN_GAME);
    key(SDLK_ESCAPE);
    EXPECT_TRUE(editor_placing_start());
    EXPECT_EQ(sdlglut_test_cursor(), 13);
    key(SDLK_ESCAPE);

    move_to(40, 60);
    ASSERT_TRUE(sdlglut_test_push_mouse_button(1, true));
    pass();
    joy(15);
    EXPECT_EQ(parts_test_current(), SCREEN_EDITOR);
    ASSERT_TRUE(sdlglut_test_push_mouse_button(1, false));
    pass();
}

// Every line of the help overlay names controls that do something, and
// printable keys it does not name do nothing.
TEST_F(EditorTryTest, HelpListsExactlyTheControlsThatExist)
{
    struct Input {
        std::function<void()> prepare;  // from a clean editor
        std::function<void()> press;
        std::function<bool()> happened;
    };
    struct Entry {
        const char *line;
        std::string keys;  // the printable keys of the line (both cases of letters)
        std::vector<Input> inputs;
    };
    auto nothing = [] {};
    auto one_stroke = [] { drag({{40, 170}, {120, 170}, {200, 170}}); };
    auto lines = [](int n) { return [n] { return editor_level()->get_line_count() == n; }; };
    auto screen = [](int s) { return [s] { return parts_test_current() == s; }; };
    auto pan_moved = [] { return editor_pan() != 0; };
    auto drag_y = [] {
        sdlglut_test_set_pointer(160, 120);
        ASSERT_TRUE(sdlglut_test_push_joy_button(15, true));
        pass();
        ASSERT_TRUE(sdlglut_test_push_joy_button(2, true));
        pass();
        run_for(200, 20);
        ASSERT_TRUE(sdlglut_test_push_joy_button(2, false));
        ASSERT_TRUE(sdlglut_test_push_joy_button(15, false));
        pass();
    };
    auto not_collidable = [] { return !editor_collidable(); };
    auto colour = [](int c) { return [c] { return editor_color() == c; }; };
    auto placing_start = [] { return editor_placing_start(); };
    auto placing_end = [] { return editor_placing_end(); };
    std::vector<Entry> table = {
        {"drag left button (R): draw",
         "",
         {{nothing,
           [] {
               drag({{40, 170}, {200, 170}});
           },
           lines(1)},
          {nothing, [] { joy(11); }, lines(1)}}},
        {"drag middle button (Y): pan",
         "",
         {{nothing,
           [] {
               drag({{200, 120}, {100, 120}}, 2);
           },
           pan_moved},
          {nothing, drag_y, pan_moved}}},
        {"tab (A): collidable / decoration",
         "\t",
         {{nothing, [] { key(SDLK_TAB); }, not_collidable}, {nothing, [] { joy(12); }, not_collidable}}},
        {"1-8, ` (click): crayon colour", "12345678`", {}},
        {"d: dim decoration", "dD", {{nothing, [] { key('d'); }, [] { return editor_dims_decorative(); }}}},
        {"home/f1 (vol-): place start",
         "",
         {{nothing, [] { key(SDLK_HOME); }, placing_start},
          {nothing, [] { key(SDLK_F1); }, placing_start},
          {nothing, [] { joy(17); }, placing_start}}},
        {"end/f2 (vol+): place goal",
         "",
         {{nothing, [] { key(SDLK_END); }, placing_end},
          {nothing, [] { key(SDLK_F2); }, placing_end},
          {nothing, [] { joy(16); }, placing_end}}},
        {"space: ragdoll preview",
         " ",
         {{[] { rag->set_position(Vector2(5, 5)); }, [] { key(' '); },
           [] { return rag->get_position() == Vector2(0, 1); }}}},
        {"t (tap Y): try the level",
         "tT",
         {{nothing, [] { key('t'); }, screen(SCREEN_GAME)}, {nothing, [] { joy(15); }, screen(SCREEN_GAME)}}},
        {"u (B): undo", "uU", {{one_stroke, [] { key('u'); }, lines(0)}, {one_stroke, [] { joy(13); }, lines(0)}}},
        {"c (L): clear, press twice",
         "cC",
         {{one_stroke,
           [] {
               key('c');
               key('c');
           },
           lines(0)},
          {one_stroke,
           [] {
               joy(10);
               joy(10);
           },
           lines(0)}}},
        {"s (select): save   l (start): load",
         "sSlL",
         {{nothing, [] { key('s'); },
           [] { return parts_test_current() == SCREEN_SLOT_DIALOG && fdlg_get_mode() == FDLG_SAVE; }},
          {nothing, [] { joy(9); },
           [] { return parts_test_current() == SCREEN_SLOT_DIALOG && fdlg_get_mode() == FDLG_SAVE; }},
          {nothing, [] { key('l'); },
           [] { return parts_test_current() == SCREEN_SLOT_DIALOG && fdlg_get_mode() == FDLG_LOAD; }},
          {nothing, [] { joy(8); },
           [] { return parts_test_current() == SCREEN_SLOT_DIALOG && fdlg_get_mode() == FDLG_LOAD; }}}},
        {"h: this help", "hH", {{nothing, [] { key('h'); }, [] { return editor_help_shown(); }}}},
        {"esc (X): back to the menu",
         "",
         {{nothing, [] { key(SDLK_ESCAPE); }, screen(SCREEN_MENU)}, {nothing, [] { joy(14); }, screen(SCREEN_MENU)}}},
    };
    // The colour keys: each its colour, the stick click the next one.
    for (int k = 0; k < 8; k++) {
        table[3].inputs.push_back({[k] { key(k == 0 ? '2' : '1'); }, [k] { key('1' + k); }, colour(k)});
    }
    table[3].inputs.push_back({nothing, [] { key('`'); }, colour(2)});
    table[3].inputs.push_back({nothing, [] { joy(18); }, colour(2)});

    // The help shows these lines, in this order, and no others.
    std::vector<std::string> shown;
    for (const char *const *l = editor_help_lines(); *l; l++) {
        shown.emplace_back(*l);
    }
    std::vector<std::string> expected;
    expected.reserve(table.size());
    for (const Entry &e : table) {
        expected.emplace_back(e.line);
    }
    EXPECT_EQ(shown, expected);

    std::set<int> listed;
    for (const Entry &e : table) {
        SCOPED_TRACE(e.line);
        for (char ch : e.keys) {
            listed.insert((unsigned char)ch);
        }
        for (size_t i = 0; i < e.inputs.size(); i++) {
            SCOPED_TRACE(i);
            const Input &in = e.inputs[i];
            enter_clean_editor();
            in.prepare();
            ASSERT_FALSE(in.happened()) << "already so before the input";
            in.press();
            EXPECT_TRUE(in.happened());
            if (parts_test_current() != SCREEN_EDITOR) {
                switch_state(SCREEN_MENU);
            }
        }
    }

    // Every other printable key leaves everything as it was.
    enter_clean_editor();
    one_stroke();
    run_for(3100);
    const EditorState before = state();
    for (int ch = 32; ch <= 126; ch++) {
        if (listed.count(ch)) {
            continue;
        }
        SCOPED_TRACE(std::string(1, (char)ch));
        key(ch);
        EXPECT_EQ(state(), before);
    }
}

// A message belongs to the screen it was posted on: leaving the screen takes
// it away, whichever way the player goes.
TEST_F(EditorTryTest, AMessageDoesNotFollowThePlayerToAnotherScreen)
{
    // Fallen out in a tried level, then back in the editor.
    drag({{20, 200}, {60, 200}});
    key(SDLK_HOME);
    click(40, 100);
    key('t');
    ASSERT_EQ(parts_test_current(), SCREEN_GAME);
    for (int i = 0; i < 600 && message() != "fell out! try again"; i++) {
        key_down(SDLK_LEFT);
    }
    key_up(SDLK_LEFT);
    ASSERT_EQ(message(), "fell out! try again");
    key(SDLK_ESCAPE);
    ASSERT_EQ(parts_test_current(), SCREEN_EDITOR);
    EXPECT_EQ(message(), "");
    pass();
    EXPECT_LT(message_alpha_at((unsigned int)glutGet(GLUT_ELAPSED_TIME)), 0.0f);

    // The editor's own word, then the menu.
    key('d');
    EXPECT_EQ(message(), "decorative strokes dimmed");
    key(SDLK_ESCAPE);
    ASSERT_EQ(parts_test_current(), SCREEN_MENU);
    EXPECT_EQ(message(), "");

    // A message posted by the screen being entered stays.
    switch_state(SCREEN_EDITOR);
    key('l');
    key(SDLK_RETURN);  // an unused slot: the dialog says so and stays
    ASSERT_EQ(parts_test_current(), SCREEN_SLOT_DIALOG);
    EXPECT_EQ(message(), "that's an unused slot");
    key(SDLK_ESCAPE);
    ASSERT_EQ(parts_test_current(), SCREEN_EDITOR);
    EXPECT_EQ(message(), "");
}

// The browser page's controls name the editor's keys of the help overlay,
// and no control that does not exist.
TEST(BrowserPage, ControlsNameTheEditorsKeys)
{
    std::ifstream in(std::string(SCRAWLIX_SOURCE_DIR) + "/web/index.html");
    ASSERT_TRUE(in);
    const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t from = page.find("<summary>Controls</summary>"), to = page.find("</details>", from);
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    const std::string controls = page.substr(from, to - from);
    for (const char *k :
         {"t", "u", "c", "d", "h", "s", "l", "Tab", "Home", "End", "F1", "F2", "Space", "Esc", "`", "1", "8"}) {
        EXPECT_NE(controls.find(std::string("<kbd>") + k + "</kbd>"), std::string::npos) << k;
    }
    for (const char *gone : {"right button", "Enter</kbd> save", "revert"}) {
        EXPECT_EQ(controls.find(gone), std::string::npos) << gone;
    }
    // Every key the help names as a desktop key is one of those.
    for (const char *const *l = editor_help_lines(); *l; l++) {
        EXPECT_EQ(std::string(*l).find("right"), std::string::npos) << *l;
    }
}

}  // namespace
