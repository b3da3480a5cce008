// Main menu: title, four entries, selection with up/down, confirm with
// Enter / B / space.
#include "menu.h"
#include "menu_frame.h"

#include <cstdlib>

#include <vorn/gl.h>

#include "confirm.h"
#include "constants.h"
#include "message.h"
#include "palette.h"
#include "parts.h"
#include "redraw.h"
#include "options.h"
#include "session.h"
#include "settings_keep.h"
#include "shell_state.h"
#include "sound.h"
#include "sdlglut.h"
#include "text.h"

namespace {

const char *const game_title = "Scrawlix v0.1";

struct MenuRow {
    const char *name;
    float y;
};

const MenuRow menu[] = {
    {"start game", 0.4f}, {"edit level", 0.48f}, {"options", 0.56f}, {"exit", 0.64f}, {nullptr, 0.0f},
};

const int last_row = 3;
int sel;

void disp()
{
    draw_menu_frame(game_title);

    for (int i = 0; menu[i].name; i++) {
        const Color &c = get_color(i == sel ? COLOR_SELECTED : COLOR_UNSELECTED);
        set_text_color(c.x, c.y, c.z, 1);
        // Centring in double, rounded to float once.
        set_text_pos((float)(0.5 - 0.5 * (double)get_text_width(menu[i].name)), menu[i].y);
        print_string(menu[i].name);
    }
    // The menu shows no other screen's messages, only its own question and
    // the word on a settings file set aside at start-up.
    if (confirm_pending(CONFIRM_QUIT) || settings_notice_showing()) {
        draw_msg();
    }
    glutSwapBuffers();
}

void idle() { redraw_on_change(); }

// Leaves the program, after a second press when the editor's level holds
// unsaved work.
void quit()
{
    if (session.unsaved_changes &&
        !confirm_again(CONFIRM_QUIT, 0, "the level has unsaved changes:\npress again to quit")) {
        return;
    }
    exit(0);
}

void keyb(unsigned char key, int, int)
{
    switch (key) {
    case KEYB_ESCAPE:
    case 'q': quit(); break;
    case KEYB_LINE_FEED:
    case KEYB_RETURN:
    case ' ':
        play_sound(Sound::MenuTake);
        switch (sel) {
        case 0: switch_state(SCREEN_LEVEL_SELECT); break;
        case 1: switch_state(SCREEN_EDITOR); break;
        case 2: switch_state(SCREEN_OPTIONS); break;
        default: quit();
        }
        break;
    default: break;
    }
}

void skeyb(int key, int, int)
{
    confirm_forget();
    if (key == SDLK_UP && sel > 0) {
        sel--;
        play_sound(Sound::MenuMove);
        glutPostRedisplay();
    } else if (key == SDLK_DOWN && sel < last_row) {
        sel++;
        play_sound(Sound::MenuMove);
        glutPostRedisplay();
    } else if (key == SDLK_END || key == SDLK_HOME) {
        options_volume_step(key == SDLK_END ? 1 : -1);
    }
}

}  // namespace

bool menu_init() { return true; }

void menu_start()
{
    glutDisplayFunc(disp);
    glutKeyboardFunc(keyb);
    glutSpecialFunc(skeyb);
    glutIdleFunc(idle);
    glutSetCursor(GLUT_CURSOR_NONE);
}

void menu_stop()
{
    glutKeyboardFunc(nullptr);
    glutSpecialFunc(nullptr);
}
