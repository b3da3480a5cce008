// The level select through the real screens: where it opens, moving with the
// keys, the GP2X stick and the mouse, playing a built-in level or a slot;
// after the goal the next level, the same one again and the way back; the
// progress kept in the settings file (fresh, damaged, newer, a kill while it
// is written).
#include "screens_fixture.h"

#include <csignal>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <qimra/image.h>

#include "campaign.h"
#include "constants.h"
#include "filedialog.h"
#include "game.h"
#include "level.h"
#include "level_select.h"
#include "parts.h"
#include "ragdoll.h"
#include "sdlglut_testing.h"
#include "session.h"
#include "settings.h"
#include "settings_keep.h"
#include "shell_state.h"
#include "thumb_cache.h"
#include "walker.h"

namespace {

// What a cell holds: a campaign index or a slot.
using Held = std::pair<int, int>;

class LevelSelectTest : public ScreensTest {
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        // A fresh install: no settings file, nothing finished, no slot chosen.
        settings_keep_load();
        fdlg_init();
        switch_state(SCREEN_MENU);
    }

    static LevelBytes small_level()
    {
        LevelBytes lb;
        lb.i32(1);
        lb.stroke(3, true, {Vector2(-1.3f, -0.5f), Vector2(1.3f, -0.5f)});
        lb.markers(true, true, Vector2(-0.5f, -0.4f), Vector2(0.8f, -0.4f));
        return lb;
    }

    static void write_slot(int s) { ASSERT_TRUE(write_file(session_slot_path(s), small_level().b)); }

    // "start game" in the menu.
    static void open_select()
    {
        switch_state(SCREEN_MENU);
        for (int i = 0; i < 4; i++) {
            key(SDLK_UP);
        }
        key(SDLK_RETURN);
        ASSERT_EQ(parts_test_current(), SCREEN_LEVEL_SELECT);
        pass();
    }

    // The editor loads slot s through the slot dialog (the slot "start
    // game" played before the level select).
    static void editor_loads(int s)
    {
        switch_state(SCREEN_EDITOR);
        key('l');
        for (int i = 0; i < s; i++) {
            key(SDLK_DOWN);
        }
        key(SDLK_RETURN);
        ASSERT_EQ(parts_test_current(), SCREEN_EDITOR) << message();
        key(SDLK_ESCAPE);
    }

    static Held held() { return {lsel_selected_campaign(), lsel_selected_slot()}; }

    // Every cell in reading order: the built-in levels, then the slots.
    static std::vector<Held> all_cells()
    {
        std::vector<Held> v;
        for (int c = 0; c < campaign_chapter_count(); c++) {
            for (int i = 0; i < campaign_level_count(); i++) {
                if (campaign_level(i).chapter == c) {
                    v.push_back({i, -1});
                }
            }
        }
        for (int s = 0; s < 8; s++) {
            v.push_back({-1, s});
        }
        return v;
    }

    // The figure put at the goal: the next frame's goal test passes.
    static void to_the_goal()
    {
        ASSERT_EQ(parts_test_current(), SCREEN_GAME);
        ASSERT_TRUE(game_level()->is_end_set());
        if (game_looking()) {
            key(SDLK_LSHIFT);  // the look at an out-of-sight goal, skipped
        }
        pass();
        rag->set_position(game_level()->get_end() + Vector2(0, 0.2f));
        pass();
        ASSERT_TRUE(game_goal_reached());
        EXPECT_EQ(message(), "well done!");
    }

    static std::string settings_file()
    {
        const std::vector<unsigned char> b = read_file(settings_path);
        return std::string(b.begin(), b.end());
    }
};

TEST_F(LevelSelectTest, OpensAtTheFirstUnfinishedLevelOrTheChosenSlot)
{
    ASSERT_GT(campaign_level_count(), 0);
    open_select();
    EXPECT_EQ(held(), Held(0, -1));
    EXPECT_EQ(lsel_page(), 0);
    EXPECT_EQ(lsel_cell(), 0);
    key(SDLK_ESCAPE);
    EXPECT_EQ(parts_test_current(), SCREEN_MENU);

    // The first levels finished: it opens at the next one (at the first one
    // when all are).
    const int n = campaign_level_count();
    for (int i = 0; i < n; i++) {
        ASSERT_TRUE(progress_record(campaign_level(i).key, 1000 + (unsigned int)i));
        open_select();
        EXPECT_EQ(held(), Held(i + 1 < n ? i + 1 : 0, -1)) << i;
        key(SDLK_ESCAPE);
    }

    // The editor loaded a slot in this run: it opens there, and Enter plays
    // it, as "start game" did before the level select.
    write_slot(3);
    editor_loads(3);
    open_select();
    EXPECT_EQ(held(), Held(-1, 3));
    EXPECT_EQ(lsel_page(), lsel_page_count() - 1);
    key(SDLK_RETURN);
    ASSERT_EQ(parts_test_current(), SCREEN_GAME);
    EXPECT_EQ(session.play_path, "levels/level3.lvl");
    EXPECT_EQ(session.play_campaign, -1);
    EXPECT_EQ(game_level()->get_line_count(), 1);
    // Esc in the game goes back to the level select, at the level played.
    key(SDLK_ESCAPE);
    EXPECT_EQ(parts_test_current(), SCREEN_LEVEL_SELECT);
    EXPECT_EQ(held(), Held(-1, 3));
}

// The arrows and the GP2X stick walk every cell: right and left in reading
// order across the pages, up and down between the rows and on to the next
// or previous page; the ends stop.
TEST_F(LevelSelectTest, KeysAndTheStickReachEveryCell)
{
    struct Way {
        const char *what;
        void (*right)(), (*left)(), (*down)(), (*up)();
    };
    const Way ways[] = {
        {"keys", [] { key(SDLK_RIGHT); }, [] { key(SDLK_LEFT); }, [] { key(SDLK_DOWN); }, [] { key(SDLK_UP); }},
        {"stick", [] { joy(6); }, [] { joy(2); }, [] { joy(4); }, [] { joy(0); }},
    };
    const std::vector<Held> cells = all_cells();
    for (const Way &w : ways) {
        SCOPED_TRACE(w.what);
        open_select();
        ASSERT_EQ(held(), cells[0]);
        w.left();
        EXPECT_EQ(held(), cells[0]);
        for (size_t i = 1; i < cells.size(); i++) {
            w.right();
            ASSERT_EQ(held(), cells[i]) << i;
        }
        w.right();
        EXPECT_EQ(held(), cells.back());
        // The slots' page: two rows of four.
        EXPECT_EQ(lsel_cell(), 7);
        w.up();
        EXPECT_EQ(held(), Held(-1, 3));
        w.down();
        EXPECT_EQ(held(), Held(-1, 7));
        w.down();
        EXPECT_EQ(held(), Held(-1, 7));
        w.left();
        w.left();
        w.up();
        EXPECT_EQ(held(), Held(-1, 1));
        // Up from the top row: the page before, its last row, same column
        // (or its last cell).
        const int page = lsel_page();
        w.up();
        EXPECT_EQ(lsel_page(), page - 1);
        EXPECT_EQ(lsel_selected_slot(), -1);
        EXPECT_GE(lsel_selected_campaign(), 0);
        // ... and down again: the slots' page, same column.
        w.down();
        EXPECT_EQ(lsel_page(), page);
        EXPECT_EQ(lsel_cell() / 4, 0);
        for (size_t i = 1; i < cells.size(); i++) {
            w.left();
        }
        EXPECT_EQ(held(), cells[0]);
        key(SDLK_ESCAPE);
    }
    // The stick's B plays, its X goes back.
    open_select();
    joy(14);
    EXPECT_EQ(parts_test_current(), SCREEN_MENU);
    write_slot(0);
    editor_loads(0);
    open_select();
    joy(13);
    EXPECT_EQ(parts_test_current(), SCREEN_GAME);
}

// A click picks: it selects the level under the pointer and plays it. An
// empty or damaged slot is selected and says so; a click beside the cells
// does nothing.
TEST_F(LevelSelectTest, AClickPicksALevel)
{
    write_slot(2);
    ASSERT_TRUE(write_file(session_slot_path(6), {1, 2, 3}));
    editor_loads(2);
    open_select();
    ASSERT_EQ(held(), Held(-1, 2));
    int x, y;
    lsel_cell_centre(5, &x, &y);
    click(x, y);
    EXPECT_EQ(parts_test_current(), SCREEN_LEVEL_SELECT);
    EXPECT_EQ(held(), Held(-1, 5));
    EXPECT_EQ(message(), "that's an unused slot");
    lsel_cell_centre(6, &x, &y);
    click(x, y);
    EXPECT_EQ(held(), Held(-1, 6));
    EXPECT_EQ(message(), "that slot is damaged");
    click(160, 5);  // the title
    EXPECT_EQ(held(), Held(-1, 6));
    EXPECT_EQ(parts_test_current(), SCREEN_LEVEL_SELECT);
    lsel_cell_centre(2, &x, &y);
    click(x, y);
    EXPECT_EQ(parts_test_current(), SCREEN_GAME);
    EXPECT_EQ(session.play_path, "levels/level2.lvl");
}

// Thumbnails the cache does not hold yet are decoded after the first frame,
// one a pass; the first frame draws every page, later frames restore them,
// and a page is drawn again only when something on it changed.
TEST_F(LevelSelectTest, ThumbnailsAreDecodedAfterTheFirstFrameAndPagesKept)
{
    write_slot(1);
    std::vector<uint32_t> px(256 * 256, 0xFF336699u);
    ASSERT_EQ(save_image("levels/level1.lvl.png", px.data(), 256, 256, QIMRA_FMT_PNG), 0);
    thumb_cache_clear();
    const unsigned long decodes = thumb_cache_decodes();
    switch_state(SCREEN_LEVEL_SELECT);
    // The start decodes nothing; after the first frame a pass decodes one,
    // the next makes its texture.
    EXPECT_EQ(thumb_cache_decodes(), decodes);
    const int pending = lsel_thumbnails_pending();
    EXPECT_EQ(pending, campaign_level_count() + 1);
    for (int i = 1; i <= pending; i++) {
        pass();
        ASSERT_EQ(thumb_cache_decodes() - decodes, (unsigned long)i);
        ASSERT_EQ(lsel_thumbnails_pending(), pending - i + 1);
        pass();
        ASSERT_EQ(lsel_thumbnails_pending(), pending - i);
    }
    EXPECT_EQ(lsel_thumbnails_pending(), 0);
    pass();
    EXPECT_EQ(thumb_cache_decodes() - decodes, (unsigned long)pending);
    // Every page shown once, then again: nothing is drawn the second time.
    for (int i = 0; i < lsel_page_count(); i++) {
        key(SDLK_DOWN);
        key(SDLK_DOWN);
    }
    const unsigned long drawn = lsel_pictures_drawn();
    for (int i = 0; i < lsel_page_count(); i++) {
        key(SDLK_UP);
        key(SDLK_UP);
    }
    EXPECT_EQ(lsel_pictures_drawn(), drawn);
    key(SDLK_ESCAPE);
    // Opened again: nothing to decode, nothing drawn.
    open_select();
    EXPECT_EQ(lsel_thumbnails_pending(), 0);
    EXPECT_EQ(thumb_cache_decodes() - decodes, (unsigned long)pending);
    for (int i = 0; i < 6; i++) {
        key(SDLK_RIGHT);
        key(SDLK_DOWN);
    }
    key(SDLK_ESCAPE);
    open_select();
    pass();
    EXPECT_EQ(lsel_pictures_drawn(), drawn);
    // A finished level changes its page's picture.
    ASSERT_TRUE(progress_record(campaign_level(0).key, 4321));
    pass();
    key(SDLK_LEFT);
    EXPECT_EQ(lsel_pictures_drawn(), drawn + 1);
}

// A built-in level played to the goal: its best time is kept at once, r
// plays it again, Enter goes on to the next level; after the last one Enter
// goes back to the level select; Esc after the goal too.
TEST_F(LevelSelectTest, AfterTheGoalNextAgainAndBack)
{
    const int n = campaign_level_count();
    open_select();
    ASSERT_EQ(held(), Held(0, -1));
    key(SDLK_RETURN);
    ASSERT_EQ(parts_test_current(), SCREEN_GAME);
    EXPECT_EQ(session.play_campaign, 0);
    EXPECT_EQ(session.play_path, campaign_level_path(0));
    to_the_goal();
    const char *key0 = campaign_level(0).key;
    const long best = progress_best(key0);
    EXPECT_GE(best, 0);
    EXPECT_NE(settings_file().find(std::string("best.") + key0 + "=" + std::to_string(best) + "\n"), std::string::npos);

    // r: the same level from the start.
    run_for(200);
    key('r');
    EXPECT_EQ(parts_test_current(), SCREEN_GAME);
    EXPECT_FALSE(game_goal_reached());
    EXPECT_EQ(session.play_campaign, 0);
    EXPECT_LT(game_level_time(), 100u);
    run_for(500);
    to_the_goal();
    EXPECT_EQ(progress_best(key0), best);  // slower: the best stays

    // r while playing starts over too.
    key(SDLK_RETURN);
    if (n > 1) {
        EXPECT_EQ(parts_test_current(), SCREEN_GAME);
        EXPECT_EQ(session.play_campaign, 1);
        EXPECT_EQ(session.play_path, campaign_level_path(1));
        if (game_looking()) {
            key(SDLK_LSHIFT);  // the look at an out-of-sight goal, skipped
        }
        EXPECT_EQ(message(), "Go!");
        run_for(300);
        const unsigned int t = game_level_time();
        key('r');
        EXPECT_LT(game_level_time(), t);
        EXPECT_EQ(session.play_campaign, 1);
        // Esc after the goal: the level select, at the level played.
        to_the_goal();
        key(SDLK_ESCAPE);
        EXPECT_EQ(parts_test_current(), SCREEN_LEVEL_SELECT);
        EXPECT_EQ(held(), Held(1, -1));
        // The last level: Enter after its goal goes back to the level select.
        while (lsel_selected_campaign() != n - 1) {
            key(SDLK_RIGHT);
        }
        key(SDLK_RETURN);
        to_the_goal();
        key(SDLK_RETURN);
    }
    EXPECT_EQ(parts_test_current(), SCREEN_LEVEL_SELECT);
    EXPECT_EQ(held(), Held(n - 1, -1));
}

// A level of the player's: a best time for this run, Enter after the goal
// back to the level select.
TEST_F(LevelSelectTest, ASlotLevelAfterTheGoal)
{
    write_slot(4);
    editor_loads(4);
    open_select();
    key(SDLK_RETURN);
    to_the_goal();
    const std::string before = settings_file();
    key(SDLK_RETURN);
    EXPECT_EQ(parts_test_current(), SCREEN_LEVEL_SELECT);
    EXPECT_EQ(held(), Held(-1, 4));
    EXPECT_EQ(settings_file(), before);  // slot times are not kept in the file
}

// The progress file: damaged or newer at start-up, it is set aside, the menu
// says so once, and play goes on: the next finish writes a good file.
TEST_F(LevelSelectTest, ADamagedOrNewerProgressFileIsSetAsideAndPlayGoesOn)
{
    struct Case {
        const char *text, *kept_as, *notice;
    };
    const Case cases[] = {
        {"scrawlix-settings 1\nbest.x=12\nname=", "levels/settings.txt.damaged",
         "settings damaged: kept aside,\nback to the defaults"},
        {"scrawlix-settings 7\nbest.x=12\n", "levels/settings.txt.newer",
         "settings from a newer version:\nkept aside, back to the defaults"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kept_as);
        clear_levels();
        ASSERT_TRUE(write_file(settings_path, std::vector<unsigned char>(c.text, c.text + strlen(c.text))));
        switch_state(SCREEN_MENU);  // as at start-up: the menu, then the settings read
        settings_keep_load();
        pass();
        EXPECT_TRUE(settings_notice_showing());
        EXPECT_EQ(message(), c.notice);
        EXPECT_TRUE(file_exists(c.kept_as));
        EXPECT_FALSE(file_exists(settings_path));
        run_for(5200);
        EXPECT_FALSE(settings_notice_showing());
        // Told once: the menu again says nothing.
        open_select();
        EXPECT_EQ(held(), Held(0, -1));
        key(SDLK_ESCAPE);
        pass();
        EXPECT_FALSE(settings_notice_showing());
        // Play goes on.
        open_select();
        key(SDLK_RETURN);
        to_the_goal();
        Settings s;
        std::string kept_as;
        ASSERT_EQ(load_settings(settings_path, &s, &kept_as), SettingsRead::Read);
        EXPECT_EQ(s.best.count(campaign_level(0).key), 1u);
        const std::vector<unsigned char> aside = read_file(c.kept_as);
        EXPECT_EQ(std::string(aside.begin(), aside.end()), c.text);
        key(SDLK_ESCAPE);
    }
}

// A finish being written when the program is killed: the file read at the
// next start is the old one or the new one, whole.
TEST_F(LevelSelectTest, AKillWhileProgressIsWrittenLeavesTheOldFileOrTheNew)
{
    const char *key0 = campaign_level(0).key;
    ASSERT_TRUE(progress_record(key0, 90000));
    for (int round = 0; round < 16; round++) {
        SCOPED_TRACE(round);
        const pid_t pid = fork();
        ASSERT_NE(pid, -1);
        if (pid == 0) {
            // Ever better times, each written at once, until killed.
            for (unsigned int ms = 80000; ms > 1000; ms -= 7) {
                progress_record(key0, ms);
            }
            _exit(0);
        }
        usleep((useconds_t)(300 + 450 * round));
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        Settings s;
        std::string kept_as;
        ASSERT_EQ(load_settings(settings_path, &s, &kept_as), SettingsRead::Read);
        ASSERT_EQ(s.best.count(key0), 1u);
        EXPECT_LE(s.best[key0], 90000u);
        EXPECT_GT(s.best[key0], 1000u);
    }
    // Temporary files a kill left are removed at the next start.
    settings_keep_load();
    int files = 0;
    for (const auto &e : std::filesystem::directory_iterator("levels")) {
        EXPECT_EQ(e.path().filename().string().rfind("settings.txt", 0), 0u);
        files++;
    }
    EXPECT_EQ(files, 1);
}

}  // namespace
