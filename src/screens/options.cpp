// Options screen: player name, colour and sound volume. The screen has no idle callback;
// it redraws only when a key changes something.
#include "options.h"
#include "menu_frame.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include <vorn/gl.h>

#include "constants.h"
#include "palette.h"
#include "parts.h"
#include "shell_state.h"
#include "sdlglut.h"
#include "settings.h"
#include "settings_keep.h"
#include "sound.h"
#include "text.h"

namespace {

const char *const title = "Options";

struct OptRow {
    const char *name;
    float x, y;
};

// sel indexes this table, and disp, keyb and skeyb test fixed row numbers, so moving a row means
// changing them too. The null name ends the loop in disp.
const OptRow menu[] = {
    {"player name ", 0.275f, 0.41f}, {"color ", 0.42f, 0.49f}, {"volume ", 0.38f, 0.57f},
    {"back", 0.45f, 0.65f},          {nullptr, 0.0f, 0.0f},
};

const int volume_row = 2;
const int last_row = 3;
const int max_name_len = settings_name_max;

int sel;
// The extra byte holds the terminator of a name of full length.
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
            // No new text position is set, so the value follows its label, whose trailing space
            // separates the two.
            print_string(player_name);
        } else if (i == 1) {
            const Color &pc = get_color(player_color);
            set_text_color(pc.x, pc.y, pc.z, 1);
            print_string(get_color_name(player_color));
        } else if (i == volume_row) {
            set_text_color(1, 1, 1, 1);
            print_string(sound_on() ? std::to_string(sound_volume()).c_str() : "off");
        }
    }
    glutSwapBuffers();
}

// Stops at the last palette colour without wrapping; there the key gives neither a sound nor a
// redraw.
void next_color()
{
    if (player_color < NUM_PALETTE_COLORS - 1) {
        player_color++;
        play_sound(Sound::MenuMove);
        glutPostRedisplay();
    }
}

void prev_color()
{
    if (player_color > 0) {
        player_color--;
        play_sound(Sound::MenuMove);
        glutPostRedisplay();
    }
}

// Sets only the switch and leaves saving to options_stop, unlike options_volume_step, which saves
// at once.
void toggle_sound()
{
    set_sound_on(!sound_on());
    play_sound(Sound::MenuMove);
    glutPostRedisplay();
}

void keyb(unsigned char key, int, int)
{
    // Tested before the row switch, so these keys leave the screen from any row, also in the
    // middle of a name.
    if (key == KEYB_LINE_FEED || key == KEYB_RETURN || key == KEYB_ESCAPE) {
        play_sound(Sound::MenuTake);
        switch_state(SCREEN_MENU);
        return;
    }
    switch (sel) {
    case 0:
        if (isprint(key)) {
            if (name_ptr >= max_name_len) {
                return;
            }
            // Ending the string right after the new character drops whatever followed: with
            // name_ptr at 0, typing x over "player 1" leaves just "x".
            player_name[name_ptr++] = (char)key;
            player_name[name_ptr] = 0;
            glutPostRedisplay();
        } else if (key == KEYB_BACKSPACE || key == KEYB_DELETE) {
            // At 0 there is nothing typed to take back, so a name not yet retyped stays whole.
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
    case volume_row:
        if (key == ' ') {
            toggle_sound();
        }
        break;
    case last_row:
        if (key == ' ') {
            play_sound(Sound::MenuTake);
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
            play_sound(Sound::MenuMove);
            glutPostRedisplay();
            // Coming back to the name row starts the name over: the old one stays until the first
            // typed character replaces it.
            if (sel == 0) {
                name_ptr = 0;
            }
        }
        break;
    case SDLK_DOWN:
        if (sel < last_row) {
            sel++;
            play_sound(Sound::MenuMove);
            glutPostRedisplay();
        }
        break;
    case SDLK_RIGHT:
        if (sel == 1) {
            next_color();
        } else if (sel == volume_row) {
            options_volume_step(1);
        }
        break;
    case SDLK_LEFT:
        if (sel == 1) {
            prev_color();
        } else if (sel == volume_row) {
            options_volume_step(-1);
        }
        break;
    // These two keys step the volume whichever row is selected.
    case SDLK_END: options_volume_step(1); break;
    case SDLK_HOME: options_volume_step(-1); break;
    default: break;
    }
}

}  // namespace

const char *get_player_name() { return player_name; }

int get_player_color() { return player_color; }

void options_set_player(const char *name, int color)
{
    // snprintf cuts a long name to the buffer and still terminates it.
    snprintf(player_name, sizeof player_name, "%s", name);
    name_ptr = 0;
    // An index outside the palette, such as -1, becomes 2, the same colour player_color starts
    // with.
    player_color = color >= 0 && color < NUM_PALETTE_COLORS ? color : 2;
}

void options_volume_step(int d)
{
    // A step up while sound is off only turns it on: off at volume 5 becomes on at 5, and the next
    // step asks for 6. A step down goes to the volume even while sound is off.
    if (d > 0 && !sound_on()) {
        set_sound_on(true);
    } else {
        set_sound_volume(sound_volume() + d);
    }
    play_sound(Sound::MenuMove);
    glutPostRedisplay();
    settings_keep_save();
}

bool options_init()
{
    // Nine bytes are the eight characters and the terminator.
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
    // Edits to the name, the colour and the sound switch are held in memory until this call writes
    // them.
    settings_keep_save();
    glutKeyboardFunc(nullptr);
    glutSpecialFunc(nullptr);
}
