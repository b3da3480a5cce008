// Main menu: title, four entries, selection with up/down, confirm with
// Enter / B / space; a click (or tap) on an entry takes it.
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

// Takes the selected entry.
void take()
{
    play_sound(Sound::MenuTake);
    switch (sel) {
    case 0: switch_state(SCREEN_LEVEL_SELECT); break;
    case 1: switch_state(SCREEN_EDITOR); break;
    case 2: switch_state(SCREEN_OPTIONS); break;
    default: quit();
    }
}

void keyb(unsigned char key, int, int)
{
    switch (key) {
    case KEYB_ESCAPE:
    case 'q': quit(); break;
    case KEYB_LINE_FEED:
    case KEYB_RETURN:
    case ' ': take(); break;
    default: break;
    }
}

// The entry under frame pixel (x, y), or -1: each entry owns the band from
// just below its baseline up to the next entry's band, as wide as its text
// with a margin.
int row_at(int x, int y)
{
    const float fx = (static_cast<float>(x) + 0.5f) / static_cast<float>(glutGet(GLUT_WINDOW_WIDTH));
    const float fy = (static_cast<float>(y) + 0.5f) / static_cast<float>(glutGet(GLUT_WINDOW_HEIGHT));
    for (int i = 0; menu[i].name; i++) {
        const float half = 0.5f * get_text_width(menu[i].name) + 0.05f;
        if (fy >= menu[i].y - 0.065f && fy < menu[i].y + 0.015f && fx >= 0.5f - half && fx <= 0.5f + half) {
            return i;
        }
    }
    return -1;
}

// A click (or a tap on a touch screen) on an entry: the press selects it,
// the release over the same entry takes it.
void mouse(int bn, int state, int x, int y)
{
    if (bn != GLUT_LEFT_BUTTON) {
        return;
    }
    const int row = row_at(x, y);
    if (state == GLUT_DOWN) {
        if (row >= 0 && row != sel) {
            confirm_forget();
            sel = row;
            play_sound(Sound::MenuMove);
            glutPostRedisplay();
        }
    } else if (row >= 0 && row == sel) {
        take();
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
    glutMouseFunc(mouse);
    glutIdleFunc(idle);
    glutSetCursor(GLUT_CURSOR_NONE);
}

void menu_stop()
{
    glutKeyboardFunc(nullptr);
    glutSpecialFunc(nullptr);
    glutMouseFunc(nullptr);
}
