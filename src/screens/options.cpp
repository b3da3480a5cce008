// Options screen: player name and colour. The screen has no idle callback;
// it redraws only when a key changes something.
#include "options.h"
#include "menu_frame.h"

#include <cctype>
#include <cstring>

#include <vorn/gl.h>

#include "constants.h"
#include "palette.h"
#include "parts.h"
#include "shell_state.h"
#include "sdlglut.h"
#include "text.h"

namespace {

const char *const title = "Options";

struct OptRow {
    const char *name;
    float x, y;
};

const OptRow menu[] = {
    {"player name ", 0.275f, 0.45f},
    {"color ", 0.42f, 0.53f},
    {"back", 0.45f, 0.61f},
    {nullptr, 0.0f, 0.0f},
};

const int last_row = 2;
const int max_name_len = 15;

int sel;
char player_name[max_name_len + 1];
// Insertion point: index into player_name where the next typed character goes.
int name_ptr;
int player_color = 2;

void disp()
{
    draw_menu_frame(title);

    for (int i = 0; menu[i].name; i++) {
        const Color &c = get_color(i == sel ? COLOR_SELECTED : COLOR_UNSELECTED);
        set_text_color(c.x, c.y, c.z, 1);
        set_text_pos(menu[i].x, menu[i].y);
        print_string(menu[i].name);
        if (i == 0) {
            set_text_color(1, 1, 1, 1);
            print_string(player_name);
        } else if (i == 1) {
            const Color &pc = get_color(player_color);
            set_text_color(pc.x, pc.y, pc.z, 1);
            print_string(get_color_name(player_color));
        }
    }
    glutSwapBuffers();
}

void next_color()
{
    if (player_color < NUM_PALETTE_COLORS - 1) {
        player_color++;
        glutPostRedisplay();
    }
}

void prev_color()
{
    if (player_color > 0) {
        player_color--;
        glutPostRedisplay();
    }
}

void keyb(unsigned char key, int, int)
{
    if (key == KEYB_LINE_FEED || key == KEYB_RETURN || key == KEYB_ESCAPE) {
        switch_state(SCREEN_MENU);
        return;
    }
    switch (sel) {
    case 0:
        if (isprint(key)) {
            if (name_ptr >= max_name_len) {
                return;
            }
            player_name[name_ptr++] = (char)key;
            player_name[name_ptr] = 0;
            glutPostRedisplay();
        } else if (key == KEYB_BACKSPACE || key == KEYB_DELETE) {
            if (name_ptr > 0) {
                player_name[--name_ptr] = 0;
                glutPostRedisplay();
            }
        }
        break;
    case 1:
        if (key == ' ') {
            next_color();
        } else if (key == KEYB_BACKSPACE || key == KEYB_DELETE) {
            prev_color();
        }
        break;
    case 2:
        if (key == ' ') {
            switch_state(SCREEN_MENU);
        }
        break;
    default: break;
    }
}

void skeyb(int key, int, int)
{
    switch (key) {
    case SDLK_UP:
        if (sel > 0) {
            sel--;
            glutPostRedisplay();
            if (sel == 0) {
                name_ptr = 0;
            }
        }
        break;
    case SDLK_DOWN:
        if (sel < last_row) {
            sel++;
            glutPostRedisplay();
        }
        break;
    case SDLK_RIGHT:
        if (sel == 1) {
            next_color();
        }
        break;
    case SDLK_LEFT:
        if (sel == 1) {
            prev_color();
        }
        break;
    default: break;
    }
}

}  // namespace

const char *get_player_name() { return player_name; }

int get_player_color() { return player_color; }

bool options_init()
{
    memcpy(player_name, "player 1", 9);
    name_ptr = 0;
    return true;
}

void options_start()
{
    glutDisplayFunc(disp);
    glutKeyboardFunc(keyb);
    glutSpecialFunc(skeyb);
    glutIdleFunc(nullptr);
    glutSetCursor(GLUT_CURSOR_NONE);
}

void options_stop()
{
    glutKeyboardFunc(nullptr);
    glutSpecialFunc(nullptr);
}
