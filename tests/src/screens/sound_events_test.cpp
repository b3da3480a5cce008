// The effects the real screens ask for, on the test clock, recorded through
// the sound layer's test seam: the chalk while a stroke is drawn, undo, the
// menus and questions, the landing, steps while walking, falling out and the
// goal; the volume buttons and the settings file behind the options.
#include "screens_fixture.h"

#include <algorithm>
#include <filesystem>
#include <string>

#include <dromble/dromble.h>

#include "constants.h"
#include "editor.h"
#include "game.h"
#include "message.h"
#include "options.h"
#include "parts.h"
#include "ragdoll.h"
#include "settings.h"
#include "settings_keep.h"
#include "shell_state.h"
#include "sdlglut.h"
#include "sdlglut_testing.h"
#include "sound.h"
#include "sound_testing.h"

namespace {

class SoundEventsTest : public ScreensTest {
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        sound_test_record(true);
    }
    void TearDown() override
    {
        ScreensTest::TearDown();
        sound_test_record(false);
        set_sound_volume(7);
        set_sound_on(true);
    }

    static int count(Sound s) { return sound_test_count(s); }
    static std::vector<Sound> kinds()
    {
        std::vector<Sound> k;
        for (const SoundTestEvent &e : sound_test_events()) {
            k.push_back(e.sound);
        }
        return k;
    }

    // A flat floor at y from x0 to x1.
    static void floor(LevelBytes &lb, float x0, float x1, float y)
    {
        std::vector<Vector2> pts;
        for (float x = x0; x < x1; x += 0.1f) {
            pts.push_back(Vector2(x, y));
        }
        pts.push_back(Vector2(x1, y));
        lb.stroke(1, true, pts);
    }

    // Plays slot `slot` (chosen through the editor's load dialog).
    void play_slot(int slot)
    {
        switch_state(SCREEN_EDITOR);
        key('l');
        for (int i = 0; i < slot; i++) {
            key(SDLK_DOWN);
        }
        key(SDLK_RETURN);
        key(SDLK_ESCAPE);
        switch_state(SCREEN_MENU);
        for (int i = 0; i < 4; i++) {
            key(SDLK_UP);
        }
        key(SDLK_RETURN);
        ASSERT_EQ(parts_test_current(), SCREEN_LEVEL_SELECT);
        key(SDLK_RETURN);
        ASSERT_EQ(parts_test_current(), SCREEN_GAME);
        // From the drop on (the menu's tick for "start game" is not kept).
        sound_test_record(true);
    }
};

TEST_F(SoundEventsTest, ChalkScratchesWhileAStrokeIsDrawnAndFollowsItsSpeed)
{
    enter_clean_editor();
    sound_test_record(true);
    // Slowly, then fast, then the pointer rests, then the button goes up.
    move_to(40, 120);
    ASSERT_TRUE(sdlglut_test_push_mouse_button(1, true));
    pass();
    for (int x = 44; x <= 80; x += 4) {
        move_to(x, 120);
    }
    int slow = 0;
    for (const SoundTestEvent &e : sound_test_events()) {
        slow = std::max(slow, e.level);
    }
    for (int x = 100; x <= 280; x += 20) {
        move_to(x, 120);
    }
    int fast = 0;
    for (const SoundTestEvent &e : sound_test_events()) {
        fast = std::max(fast, e.level);
    }
    EXPECT_EQ(count(Sound::ChalkScratch), 1);
    EXPECT_GT(slow, 0);
    EXPECT_GT(fast, slow);
    run_for(300);  // resting: the scratch stops while the button is held
    EXPECT_EQ(sound_test_events().back().level, 0);
    move_to(270, 130);
    EXPECT_GT(sound_test_events().back().level, 0);
    ASSERT_TRUE(sdlglut_test_push_mouse_button(1, false));
    pass();
    pass();
    EXPECT_EQ(sound_test_events().back().sound, Sound::ChalkScratch);
    EXPECT_EQ(sound_test_events().back().level, 0);
    // Only the chalk: no other effect for drawing.
    for (Sound s : kinds()) {
        EXPECT_EQ(s, Sound::ChalkScratch);
    }

    // Undo takes the stroke back, with its own sound; nothing to undo is quiet.
    sound_test_record(true);
    key('u');
    EXPECT_EQ(kinds(), std::vector<Sound>{Sound::Undo});
    key('u');
    EXPECT_EQ(count(Sound::Undo), 1);
}

TEST_F(SoundEventsTest, MenusTickOnMovesAndTakesAndQuestionsSoundANote)
{
    switch_state(SCREEN_MENU);
    for (int i = 0; i < 4; i++) {
        key(SDLK_UP);
    }
    sound_test_record(true);
    key(SDLK_UP);  // already at the top: nothing moves, no tick
    key(SDLK_DOWN);
    key(SDLK_DOWN);
    EXPECT_EQ(kinds(), (std::vector<Sound>{Sound::MenuMove, Sound::MenuMove}));
    key(SDLK_RETURN);  // options
    ASSERT_EQ(parts_test_current(), SCREEN_OPTIONS);
    EXPECT_EQ(count(Sound::MenuTake), 1);
    key(SDLK_ESCAPE);
    EXPECT_EQ(count(Sound::MenuTake), 2);

    // The slot dialog, and its question.
    enter_clean_editor();
    drag({{60, 120}, {200, 120}});
    save_to_slot(3);
    sound_test_record(true);
    key('s');
    key(SDLK_DOWN);
    key(SDLK_UP);
    key(SDLK_DOWN);
    key(SDLK_DOWN);
    key(SDLK_DOWN);
    key(SDLK_RETURN);  // slot 3 is taken: a question
    EXPECT_EQ(kinds(), (std::vector<Sound>{Sound::MenuMove, Sound::MenuMove, Sound::MenuMove, Sound::MenuMove,
                                           Sound::MenuMove, Sound::Question}));
    key(SDLK_RETURN);
    EXPECT_EQ(count(Sound::MenuTake), 1);
    EXPECT_EQ(count(Sound::Question), 1);
}

TEST_F(SoundEventsTest, TheFigureLandsWalksInStepsAndReachesTheGoal)
{
    LevelBytes lb;
    lb.i32(1);
    floor(lb, -1.3f, 2.0f, -0.5f);
    lb.markers(true, true, Vector2(0, -0.4f), Vector2(0.6f, -0.4f));
    ASSERT_TRUE(write_file("levels/level2.lvl", lb.b));
    play_slot(2);
    run_for(1500);
    // It lands once, hard: a loud thump; then lies still, quietly.
    ASSERT_GE(count(Sound::Landing), 1);
    ASSERT_LE(count(Sound::Landing), 3);
    EXPECT_EQ(sound_test_events().front().sound, Sound::Landing);
    EXPECT_GE(sound_test_events().front().level, 128);
    EXPECT_EQ(count(Sound::Step), 0);

    // Walking right 0.6 at 0.25 a second: a step every 0.11 of the way.
    sound_test_record(true);
    key_down(SDLK_RIGHT);
    unsigned int walked_ms = 0;
    while (!game_goal_reached() && walked_ms < 5000) {
        pass(20);
        walked_ms += 20;
    }
    ASSERT_TRUE(game_goal_reached());
    key_up(SDLK_RIGHT);
    const int steps = count(Sound::Step);
    const int expected = (int)(0.25f * (float)walked_ms / 1000.0f / 0.11f);
    EXPECT_GE(steps, expected - 1);
    EXPECT_LE(steps, expected + 1);
    EXPECT_EQ(message(), "well done!");
    EXPECT_EQ(count(Sound::Cheer), 1);
    EXPECT_EQ(sound_test_events().back().sound, Sound::Cheer);
    run_for(1000);
    EXPECT_EQ(count(Sound::Cheer), 1);
    EXPECT_EQ(count(Sound::Landing), 0);
}

// A longer fall lands harder: a louder thump.
TEST_F(SoundEventsTest, AHarderLandingIsLouder)
{
    int first_level[2] = {0, 0};
    const float floor_y[2] = {0.4f, -0.8f};  // a short drop, a long one
    for (int k = 0; k < 2; k++) {
        LevelBytes lb;
        lb.i32(1);
        floor(lb, -1.3f, 1.3f, floor_y[k]);
        lb.markers(true, false, Vector2(0, floor_y[k] + 0.1f), Vector2(0, 0));
        ASSERT_TRUE(write_file("levels/level3.lvl", lb.b));
        play_slot(3);
        run_for(2000);
        ASSERT_GE(count(Sound::Landing), 1) << "floor at " << floor_y[k];
        first_level[k] = sound_test_events().front().level;
        switch_state(SCREEN_MENU);
    }
    EXPECT_GT(first_level[1], first_level[0]);
}

TEST_F(SoundEventsTest, FallingOutSoundsOnceEachTime)
{
    LevelBytes lb;
    lb.i32(1);
    floor(lb, -1.3f, -1.0f, -0.5f);
    lb.markers(true, true, Vector2(0.5f, -0.4f), Vector2(-1.2f, -0.4f));
    ASSERT_TRUE(write_file("levels/level7.lvl", lb.b));
    play_slot(7);
    while (message() != "fell out! try again") {
        pass(20);
        ASSERT_LT(game_level_time(), 3000u);
    }
    EXPECT_EQ(count(Sound::FellOut), 1);
    EXPECT_EQ(count(Sound::Landing), 0);  // nothing to land on
}

// The GP2X's volume buttons (16 up, 17 down) change the volume in the menu
// and the game, with a tick, and it is kept; in the editor they place the
// markers as always.
TEST_F(SoundEventsTest, VolumeButtonsInTheMenuAndTheGameNotInTheEditor)
{
    set_sound_volume(5);
    switch_state(SCREEN_MENU);
    sound_test_record(true);
    joy(16);
    EXPECT_EQ(sound_volume(), 6);
    joy(17);
    joy(17);
    EXPECT_EQ(sound_volume(), 4);
    EXPECT_EQ(count(Sound::MenuMove), 3);
    Settings s;
    std::string kept_as;
    ASSERT_EQ(load_settings(settings_path, &s, &kept_as), SettingsRead::Read);
    EXPECT_EQ(s.volume, 4);

    enter_clean_editor();
    joy(16);
    EXPECT_EQ(sound_volume(), 4);
    EXPECT_TRUE(editor_placing_end());
    key(SDLK_ESCAPE);

    LevelBytes lb;
    lb.i32(1);
    floor(lb, -1.3f, 2.0f, -0.5f);
    lb.markers(true, true, Vector2(0, -0.4f), Vector2(1.6f, -0.4f));
    ASSERT_TRUE(write_file("levels/level1.lvl", lb.b));
    play_slot(1);
    joy(16);
    joy(16);
    EXPECT_EQ(sound_volume(), 6);
    for (int i = 0; i < 12; i++) {
        joy(17);
    }
    EXPECT_EQ(sound_volume(), 0);
}

TEST_F(SoundEventsTest, TheOptionsSetTheVolumeAndSoundOffAndKeepThem)
{
    set_sound_volume(7);
    switch_state(SCREEN_OPTIONS);
    for (int i = 0; i < 3; i++) {
        key(SDLK_UP);
    }
    key(SDLK_DOWN);
    key(SDLK_DOWN);  // the volume row
    key(SDLK_RIGHT);
    key(SDLK_RIGHT);
    EXPECT_EQ(sound_volume(), 9);
    key(' ');
    EXPECT_FALSE(sound_on());
    key(SDLK_RIGHT);  // up from off: sound on again at its volume
    EXPECT_TRUE(sound_on());
    EXPECT_EQ(sound_volume(), 9);
    key(' ');
    key(SDLK_ESCAPE);
    ASSERT_EQ(parts_test_current(), SCREEN_MENU);
    Settings s;
    std::string kept_as;
    ASSERT_EQ(load_settings(settings_path, &s, &kept_as), SettingsRead::Read);
    EXPECT_EQ(s.volume, 9);
    EXPECT_FALSE(s.sound);
    EXPECT_EQ(s.name, get_player_name());
    EXPECT_EQ(s.color, get_player_color());
}

// A damaged settings file at start-up: set aside, the player told once on the
// menu, play goes on with the defaults; a good one is applied.
TEST_F(SoundEventsTest, SettingsAtStartUp)
{
    ASSERT_TRUE(write_file(settings_path, {'s', 'c', 'r', 'a', 'w', 'l'}));
    testing::internal::CaptureStderr();
    settings_keep_load();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_TRUE(file_exists(std::string(settings_path) + ".damaged"));
    EXPECT_FALSE(file_exists(settings_path));
    switch_state(SCREEN_MENU);
    pass();
    EXPECT_TRUE(settings_notice_showing());
    EXPECT_NE(message().find("settings damaged"), std::string::npos);
    run_for(6000);
    EXPECT_FALSE(settings_notice_showing());
    EXPECT_EQ(sound_volume(), 7);

    Settings good;
    good.name = "zed";
    good.color = 4;
    good.volume = 2;
    std::string why;
    ASSERT_TRUE(save_settings(settings_path, good, &why)) << why;
    settings_keep_load();
    EXPECT_STREQ(get_player_name(), "zed");
    EXPECT_EQ(get_player_color(), 4);
    EXPECT_EQ(sound_volume(), 2);
    EXPECT_FALSE(settings_notice_showing());
    options_set_player("player 1", 2);
}

}  // namespace
