// The built-in levels: the table, the files made from it at build time, and
// every level played to "well done!" through the real game screen on the
// harness clock, within its par time.
#include "screens_fixture.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <dromble/dromble.h>
#include <qimra/image.h>

#include "campaign.h"
#include "constants.h"
#include "game.h"
#include "level.h"
#include "parts.h"
#include "ragdoll.h"
#include "screen_space.h"
#include "session.h"
#include "shell_state.h"
#include "sdlglut.h"
#include "sdlglut_testing.h"
#include "text.h"

namespace {

TEST(CampaignTableTest, ChaptersOfNamedLevelsWithStableKeys)
{
    ASSERT_GE(campaign_level_count(), 24);
    ASSERT_GE(campaign_chapter_count(), 4);
    std::set<std::string> keys, names;
    int chapter = 0;
    std::vector<int> per_chapter((size_t)campaign_chapter_count());
    for (int i = 0; i < campaign_level_count(); i++) {
        const CampaignLevel &c = campaign_level(i);
        SCOPED_TRACE(c.key);
        // A file stem: lower-case letters, digits and '_'.
        ASSERT_GT(strlen(c.key), 0u);
        for (const char *p = c.key; *p; p++) {
            EXPECT_TRUE(islower((unsigned char)*p) || isdigit((unsigned char)*p) || *p == '_') << *p;
        }
        EXPECT_TRUE(keys.insert(c.key).second) << "key used twice";
        EXPECT_TRUE(names.insert(c.name).second) << "name used twice";
        EXPECT_GT(strlen(c.name), 0u);
        EXPECT_GT(strlen(c.hint), 0u);
        EXPECT_EQ(strchr(c.hint, '\n'), nullptr);
        // Chapter by chapter, none skipped.
        EXPECT_TRUE(c.chapter == chapter || c.chapter == chapter + 1) << c.chapter << " after " << chapter;
        chapter = c.chapter;
        ASSERT_GE(c.chapter, 0);
        ASSERT_LT(c.chapter, campaign_chapter_count());
        per_chapter[(size_t)c.chapter]++;
        EXPECT_GT(c.par_ms, 0);

        EXPECT_EQ(campaign_level_index(c.key), i);
        EXPECT_EQ(campaign_level_path(i), std::string("data/levels/") + c.key + ".lvl");
        EXPECT_EQ(campaign_thumbnail_path(i), campaign_level_path(i) + ".png");
    }
    EXPECT_EQ(chapter, campaign_chapter_count() - 1);
    for (int n = 0; n < campaign_chapter_count(); n++) {
        EXPECT_GE(per_chapter[(size_t)n], 4) << "chapter " << n;
        EXPECT_GT(strlen(campaign_chapter_name(n)), 0u);
    }
    EXPECT_STREQ(campaign_chapter_name(-1), "");
    EXPECT_STREQ(campaign_chapter_name(campaign_chapter_count()), "");
    EXPECT_EQ(campaign_level_index("no such level"), -1);
    EXPECT_EQ(campaign_level_index(""), -1);
}

class CampaignTest : public ScreensTest {
protected:
    void TearDown() override
    {
        session.play_path.clear();
        session.play_campaign = -1;
        ScreensTest::TearDown();
    }
};

// Each file the build made from the table loads, with ground, a start and
// a goal, and has its own 256 x 256 thumbnail.
TEST_F(CampaignTest, EveryLevelFileLoadsWithItsThumbnail)
{
    std::vector<std::vector<unsigned char>> thumbs;
    for (int i = 0; i < campaign_level_count(); i++) {
        SCOPED_TRACE(campaign_level(i).key);
        LevelWorld world(Vector2(0, -3));
        Level &level = *world.level();
        ASSERT_TRUE(level.load(campaign_level_path(i).c_str())) << "build first?";
        EXPECT_GT(level.get_segment_count(), 10);
        EXPECT_TRUE(level.is_start_set());
        EXPECT_TRUE(level.is_end_set());
        // The goal stands on ground.
        Vector2 g, n;
        ASSERT_TRUE(level.get_ground(level.get_end(), &g, &n));
        EXPECT_NEAR(level.get_end().y - g.y, 0.1f, 0.01f);

        int w = 0, h = 0;
        void *img = load_image(campaign_thumbnail_path(i).c_str(), &w, &h);
        ASSERT_NE(img, nullptr);
        EXPECT_EQ(256, w);
        EXPECT_EQ(256, h);
        const unsigned char *p = static_cast<const unsigned char *>(img);
        thumbs.emplace_back(p, p + (size_t)w * h * 4);
        free_image(img);
        for (size_t j = 0; j + 1 < thumbs.size(); j++) {
            EXPECT_NE(thumbs[j], thumbs.back()) << "same thumbnail as " << campaign_level((int)j).key;
        }
    }
}

// A name and a hint each fit on one line of the frame in the game's
// ordinary text size, with a little room at either side.
TEST_F(CampaignTest, NamesAndHintsFitOnOneLine)
{
    set_text_size(1.0f);
    for (int i = 0; i < campaign_level_count(); i++) {
        const CampaignLevel &c = campaign_level(i);
        EXPECT_LE(get_text_width(c.name), 0.9f) << c.name;
        EXPECT_LE(get_text_width(c.hint), 0.9f) << c.hint;
    }
    for (int n = 0; n < campaign_chapter_count(); n++) {
        EXPECT_LE(get_text_width(campaign_chapter_name(n)), 0.9f) << campaign_chapter_name(n);
    }
}

// How a level is won: keys held in turn, each for `ms` of level time
// (0 for no key: waiting), the run ending at the goal.
struct Hold {
    int key;
    unsigned int ms;
};
struct Script {
    const char *key;
    std::vector<Hold> holds;
};

const int R = SDLK_RIGHT, L = SDLK_LEFT;

const Script scripts[] = {
    {"walk", {{R, 10000}}},
    {"left", {{L, 10000}}},
    {"step_down", {{R, 15000}}},
    {"bumps", {{R, 15000}}},
    {"cracks", {{R, 15000}}},
    {"far", {{R, 30000}}},
    {"slope_up", {{R, 15000}}},
    {"slope_down", {{R, 15000}}},
    {"stairs_up", {{R, 15000}}},
    {"stairs_down", {{R, 15000}}},
    {"hill", {{R, 15000}}},
    {"valley", {{R, 15000}}},
    {"gap", {{R, 15000}}},
    {"ledges", {{R, 15000}}},
    {"long_fall", {{R, 15000}}},
    {"bridge", {{R, 15000}}},
    {"fake_wall", {{R, 15000}}},
    {"painted_floor", {{L, 15000}}},
    {"well", {{R, 15000}}},
    {"there_and_back", {{R, 8000}, {L, 10000}}},
    {"wall", {{L, 7500}, {R, 12000}}},
    {"zigzag", {{R, 7000}, {L, 9000}, {R, 12000}, {L, 14000}}},
    {"precise", {{L, 8000}, {0, 3000}}},
    {"long_walk", {{R, 40000}}},
    {"grand_tour", {{R, 7000}, {L, 8500}, {R, 20000}}},
};

TEST(CampaignScriptsTest, EveryLevelHasAWinningScript)
{
    std::set<std::string> scripted;
    for (const Script &s : scripts) {
        EXPECT_GE(campaign_level_index(s.key), 0) << s.key;
        scripted.insert(s.key);
    }
    for (int i = 0; i < campaign_level_count(); i++) {
        EXPECT_EQ(scripted.count(campaign_level(i).key), 1u) << campaign_level(i).key;
    }
}

void PrintTo(const Script &s, std::ostream *os) { *os << s.key; }

class CampaignPlayTest : public CampaignTest, public ::testing::WithParamInterface<Script> {
protected:
    // Passes of 20 ms for up to ms, ending at the goal; a new drop (the
    // level's clock going back) fails the run. With CAMPAIGN_TRACE set in
    // the environment the torso's place is printed every half second (for
    // writing a script).
    static void run_or_goal(unsigned int ms, unsigned int *last)
    {
        for (unsigned int t = 0; t < ms && !game_goal_reached(); t += 20) {
            pass(20);
            if (getenv("CAMPAIGN_TRACE") && game_level_time() % 500 < 20) {
                const Vector2 at = rag->get_body(BP_TORSO)->get_position();
                printf("  %u: %.2f %.2f %s\n", game_level_time(), at.x, at.y, game_walking() ? "walking" : "");
            }
            ASSERT_GE(game_level_time(), *last) << "fell out of the level";
            *last = game_level_time();
        }
    }
};

TEST_P(CampaignPlayTest, ReachesWellDoneWithinPar)
{
    const Script &s = GetParam();
    const int i = campaign_level_index(s.key);
    ASSERT_GE(i, 0);
    session.play_path = campaign_level_path(i);
    session.play_campaign = i;
    switch_state(SCREEN_GAME);
    ASSERT_EQ(parts_test_current(), SCREEN_GAME);
    ASSERT_EQ(message(), "Go!");
    unsigned int last = 0;
    unsigned int won_at = 0;
    for (const Hold &h : s.holds) {
        if (h.key) {
            key_down(h.key);
        }
        run_or_goal(h.ms, &last);
        ASSERT_FALSE(HasFatalFailure());
        if (h.key) {
            key_up(h.key);
        }
        if (game_goal_reached()) {
            break;
        }
    }
    won_at = last;
    const Vector2 torso = rag->get_body(BP_TORSO)->get_position();
    ASSERT_TRUE(game_goal_reached()) << "torso at " << torso.x << "," << torso.y << ", goal at "
                                     << game_level()->get_end().x << "," << game_level()->get_end().y;
    EXPECT_EQ(message(), "well done!");
    EXPECT_LE(won_at, (unsigned int)campaign_level(i).par_ms) << "par " << campaign_level(i).par_ms;
    RecordProperty("won_ms", (int)won_at);
    printf("%s won at %u ms (par %d)\n", s.key, won_at, campaign_level(i).par_ms);
    switch_state(SCREEN_MENU);
}

INSTANTIATE_TEST_SUITE_P(EachBuiltInLevel, CampaignPlayTest, ::testing::ValuesIn(scripts),
                         [](const ::testing::TestParamInfo<Script> &i) { return std::string(i.param.key); });

}  // namespace
