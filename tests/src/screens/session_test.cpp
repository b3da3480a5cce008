// What the screens hand each other: the session record the editor, the slot
// dialog, the menu and the game read and write, and the level-in-a-space
// pair of the editor and the game.
#include "screens_fixture.h"

#include <dromble/dromble.h>

#include "constants.h"
#include "editor.h"
#include "game.h"
#include "level.h"
#include "parts.h"
#include "ragdoll.h"
#include "screen_space.h"
#include "session.h"
#include "shell_state.h"
#include "sdlglut_testing.h"

namespace {

class SessionTest : public ScreensTest {
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        enter_clean_editor();
    }

    static void draw_stroke()
    {
        drag({world_to_window(Vector2(-0.5f, -0.5f)), world_to_window(Vector2(0, -0.5f)),
              world_to_window(Vector2(0.5f, -0.5f))});
    }
};

TEST_F(SessionTest, TheDialogTakesItsErrandAndLeavesItsAnswerThere)
{
    draw_stroke();
    key('s');
    ASSERT_EQ(parts_test_current(), SCREEN_SLOT_DIALOG);
    EXPECT_EQ(session.dialog_mode, FDLG_SAVE);
    EXPECT_TRUE(session.unsaved_changes);
    key(SDLK_DOWN);
    key(SDLK_RETURN);
    ASSERT_EQ(parts_test_current(), SCREEN_EDITOR);
    EXPECT_EQ(session.dialog_slot, 1);
    EXPECT_EQ(session.chosen_slot, 1);
    EXPECT_EQ(message(), "level saved");

    // Esc answers "none" and keeps the slot "start game" plays.
    key('l');
    EXPECT_EQ(session.dialog_mode, FDLG_LOAD);
    EXPECT_FALSE(session.unsaved_changes);
    key(SDLK_ESCAPE);
    ASSERT_EQ(parts_test_current(), SCREEN_EDITOR);
    EXPECT_EQ(session.dialog_slot, -1);
    EXPECT_EQ(session.chosen_slot, 1);
}

TEST_F(SessionTest, LeavingTheEditorTellsWhetherItsLevelHoldsUnsavedWork)
{
    key(SDLK_ESCAPE);
    ASSERT_EQ(parts_test_current(), SCREEN_MENU);
    EXPECT_FALSE(session.unsaved_changes);

    enter_clean_editor();
    draw_stroke();
    key(SDLK_ESCAPE);
    ASSERT_EQ(parts_test_current(), SCREEN_MENU);
    EXPECT_TRUE(session.unsaved_changes);
}

TEST_F(SessionTest, TheGamePlaysTheSlotChosenLast)
{
    draw_stroke();
    save_to_slot(2);
    ASSERT_EQ(session.chosen_slot, 2);
    switch_state(SCREEN_GAME);
    ASSERT_NE(game_level(), nullptr);
    EXPECT_EQ(game_level()->get_line_count(), 1);
    EXPECT_EQ(game_space(), game_level()->get_space());
    switch_state(SCREEN_MENU);
    EXPECT_EQ(game_level(), nullptr);
}

// A space destroys what is still registered with it: a ragdoll left in it
// would lose its bodies (and free them twice later).
TEST(LevelWorldTest, TheRagdollAndTheLevelLeaveTheSpaceBeforeItGoes)
{
    Ragdoll figure;
    Ragdoll *const shared = rag;
    rag = &figure;
    {
        LevelWorld world(Vector2(0, -3));
        ASSERT_NE(world.level(), nullptr);
        EXPECT_EQ(world.level()->get_space(), world.space());
        figure.add_to_space(world.space());
        ASSERT_EQ(figure.get_body(BP_TORSO)->get_space(), world.space());
    }
    for (int i = 0; i < RAGDOLL_NUM_BOXES; i++) {
        EXPECT_EQ(figure.get_body((BodyPart)i)->get_space(), nullptr) << i;
    }
    rag = shared;
}

}  // namespace
