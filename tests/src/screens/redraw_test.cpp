// Frame pacing at the screen level: the menu, the editor and the slot
// dialog draw nothing while nothing on screen changes, and draw again on
// input and while a message is shown; the game draws every pass.
#include "screens_fixture.h"

#include <vorn/gl.h>

#include "constants.h"
#include "editor.h"
#include "message.h"
#include "parts.h"
#include "sdlglut.h"
#include "sdlglut_testing.h"

namespace {

const uint16_t marker = 0x1234;

class RedrawTest : public ScreensTest {
protected:
    // Overwrites the renderer's frame with a marker (nothing is presented).
    static void mark_frame()
    {
        uint16_t *fb = fglGetFrameBuffer();
        for (int i = 0; i < 320 * 240; i++) {
            fb[i] = marker;
        }
    }
    // True when a display callback has drawn since mark_frame.
    static bool drawn()
    {
        const uint16_t *fb = fglGetFrameBuffer();
        for (int i = 0; i < 320 * 240; i++) {
            if (fb[i] != marker) {
                return true;
            }
        }
        return false;
    }
    // The screen settles (messages gone), then no frame in 40 passes.
    static void expect_still()
    {
        run_for(3000);
        mark_frame();
        run_for(800);
        EXPECT_FALSE(drawn());
    }
};

TEST_F(RedrawTest, StillScreensDrawNothingUntilInput)
{
    struct Case {
        const char *name;
        void (*enter)();
        int key;  // a key that changes the picture
    };
    const Case cases[] = {
        {"menu", [] { switch_state(SCREEN_MENU); }, SDLK_DOWN},
        {"editor", [] { enter_clean_editor(); }, '3'},
        {"slot dialog",
         [] {
             enter_clean_editor();
             key('l');
         },
         SDLK_DOWN},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.enter();
        expect_still();
        key_down(c.key);
        pass();
        EXPECT_TRUE(drawn());
        key_up(c.key);
        // The pointer moving is input too (the cross moves with it).
        expect_still();
        move_to(100, 100);
        pass();
        EXPECT_TRUE(drawn());
    }
}

TEST_F(RedrawTest, AMessageIsDrawnUntilItHasGone)
{
    enter_clean_editor();
    expect_still();
    show_message("hello", 1000, -1);
    for (int i = 0; i < 45; i++) {
        mark_frame();
        pass(20);
        pass(0);
        ASSERT_TRUE(drawn()) << "pass " << i;
    }
    // Gone: one more frame to wipe it, then nothing.
    run_for(200);
    mark_frame();
    run_for(400);
    EXPECT_FALSE(drawn());
}

TEST_F(RedrawTest, GameDrawsEveryPass)
{
    switch_state(SCREEN_GAME);
    run_for(3000);
    for (int i = 0; i < 5; i++) {
        mark_frame();
        pass(20);
        pass(20);
        EXPECT_TRUE(drawn());
    }
}

}  // namespace
