// The starter levels: written only into a folder without levels, with
// thumbnails, and every one played to "well done!" through the real game
// screen with the harness clock.
#include "screens_fixture.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>

#include <dromble/dromble.h>
#include <qimra/image.h>

#include "constants.h"
#include "filedialog.h"
#include "game.h"
#include "level.h"
#include "message.h"
#include "parts.h"
#include "ragdoll.h"
#include "shell_state.h"
#include "sdlglut.h"
#include "sdlglut_testing.h"
#include "starter.h"

namespace fs = std::filesystem;

namespace {

class StarterTest : public ScreensTest {
protected:
    // The slot dialog chooses slot k (through the editor's load key), then
    // back to the menu.
    static void choose_slot(int k)
    {
        switch_state(SCREEN_EDITOR);
        key('l');
        ASSERT_EQ(parts_test_current(), 4);
        for (int i = 0; i < k; i++) {
            key(SDLK_DOWN);
        }
        key(SDLK_RETURN);
        ASSERT_EQ(parts_test_current(), 2) << message();
        key(SDLK_ESCAPE);
        ASSERT_EQ(parts_test_current(), 0);
    }

    // "start game" from the menu, then Enter in the level select.
    static void start_game()
    {
        switch_state(SCREEN_MENU);
        for (int i = 0; i < 4; i++) {
            key(SDLK_UP);
        }
        key(SDLK_RETURN);
        // the level select, opened at the slot chosen
        ASSERT_EQ(parts_test_current(), SCREEN_LEVEL_SELECT);
        key(SDLK_RETURN);
        ASSERT_EQ(parts_test_current(), 3);
    }

    // Passes of 20 ms for up to ms, ending early at the goal.
    static void run_or_goal(unsigned int ms)
    {
        for (unsigned int t = 0; t < ms && !game_goal_reached(); t += 20) {
            pass(20);
        }
    }

    static std::vector<std::string> level_files()
    {
        std::vector<std::string> v;
        for (const auto &e : fs::directory_iterator("levels")) {
            v.push_back(e.path().filename().string());
        }
        std::sort(v.begin(), v.end());
        return v;
    }
};

TEST_F(StarterTest, WrittenWithThumbnailsIntoAFolderWithoutLevels)
{
    ASSERT_TRUE(starter_levels_wanted("levels"));
    EXPECT_EQ(starter_level_count, starter_levels_install("levels"));
    std::vector<std::string> want;
    for (int i = 0; i < starter_level_count; i++) {
        want.push_back("level" + std::to_string(i) + ".lvl");
        want.push_back("level" + std::to_string(i) + ".lvl.png");
    }
    std::sort(want.begin(), want.end());
    EXPECT_EQ(want, level_files());
    EXPECT_FALSE(starter_levels_wanted("levels"));

    // Each loads, has ground, a start and a goal; each thumbnail is a
    // 256 x 256 picture of its own level.
    std::vector<std::vector<unsigned char>> thumbs;
    for (int i = 0; i < starter_level_count; i++) {
        SCOPED_TRACE(starter_level_name(i));
        SimSpace space;
        Level level;
        level.set_space(&space);
        const std::string name = "levels/level" + std::to_string(i) + ".lvl";
        ASSERT_TRUE(level.load(name.c_str()));
        EXPECT_GT(level.get_segment_count(), 10);
        EXPECT_TRUE(level.is_start_set());
        EXPECT_TRUE(level.is_end_set());
        int w = 0, h = 0;
        void *img = load_image((name + ".png").c_str(), &w, &h);
        ASSERT_NE(img, nullptr);
        EXPECT_EQ(256, w);
        EXPECT_EQ(256, h);
        const unsigned char *p = static_cast<const unsigned char *>(img);
        thumbs.emplace_back(p, p + (size_t)w * h * 4);
        free_image(img);
        for (size_t j = 0; j + 1 < thumbs.size(); j++) {
            EXPECT_NE(thumbs[j], thumbs.back()) << "same thumbnail as level " << j;
        }
        level.reset();
    }
}

// A folder holding any level at all is never touched; a missing one is made.
TEST_F(StarterTest, NeverWrittenBesideAnyLevel)
{
    for (const char *mine : {"level5.lvl", "my own.lvl"}) {
        clear_levels();
        ASSERT_TRUE(write_file(std::string("levels/") + mine, {1, 2, 3}));
        EXPECT_FALSE(starter_levels_wanted("levels"));
        EXPECT_EQ(0, starter_levels_install("levels"));
        EXPECT_EQ(std::vector<std::string>{mine}, level_files());
        EXPECT_EQ((std::vector<unsigned char>{1, 2, 3}), read_file(std::string("levels/") + mine));
    }
    // Thumbnails or other files alone do not count as levels.
    clear_levels();
    ASSERT_TRUE(write_file("levels/notes.txt", {'x'}));
    EXPECT_TRUE(starter_levels_wanted("levels"));

    fs::remove_all("fresh");
    EXPECT_TRUE(starter_levels_wanted("fresh"));
    EXPECT_EQ(starter_level_count, starter_levels_install("fresh"));
    EXPECT_TRUE(fs::exists("fresh/level7.lvl.png"));
    fs::remove_all("fresh");
}

// How each starter level is won: the walks, in order, each key held from
// the start (through the drop) or the end of the walk before for up to `ms`
// of level time and released for 1.2 s afterwards.
struct Walk {
    int key;
    unsigned int ms;
};
struct Play {
    int slot;
    std::vector<Walk> walks;
};

void PrintTo(const Play &p, std::ostream *os) { *os << starter_level_name(p.slot); }

class StarterPlayTest : public StarterTest, public ::testing::WithParamInterface<Play> {};

TEST_P(StarterPlayTest, ReachesWellDone)
{
    const Play &p = GetParam();
    SCOPED_TRACE(starter_level_name(p.slot));
    ASSERT_EQ(starter_level_count, starter_levels_install("levels"));
    choose_slot(p.slot);
    start_game();
    ASSERT_EQ(message(), "Go!");
    for (const Walk &w : p.walks) {
        if (game_goal_reached()) {
            break;
        }
        key_down(w.key);
        run_or_goal(w.ms);
        key_up(w.key);
        run_or_goal(1200);
    }
    run_or_goal(3000);
    EXPECT_TRUE(game_goal_reached()) << "torso at " << rag->get_body(BP_TORSO)->get_position().x << ","
                                     << rag->get_body(BP_TORSO)->get_position().y << ", goal at "
                                     << game_level()->get_end().x << "," << game_level()->get_end().y;
    EXPECT_EQ(message(), "well done!");
}

const Play plays[] = {
    {0, {}},
    {1, {{SDLK_RIGHT, 8000}}},
    {2, {{SDLK_LEFT, 9000}}},
    {3, {{SDLK_RIGHT, 14000}}},
    {4, {{SDLK_RIGHT, 14000}}},
    {5, {{SDLK_RIGHT, 20000}}},
    {6, {{SDLK_RIGHT, 14000}}},
    {7, {{SDLK_RIGHT, 8000}, {SDLK_LEFT, 10000}}},
};

INSTANTIATE_TEST_SUITE_P(EachStarterLevel, StarterPlayTest, ::testing::ValuesIn(plays),
                         [](const ::testing::TestParamInfo<Play> &i) {
                             return "level" + std::to_string(i.param.slot);
                         });

}  // namespace
