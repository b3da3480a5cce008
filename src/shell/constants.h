// Values the window layer, the screen-state table, the screens and start-up
// share: the screens' state numbers, the key codes of the keyboard
// callbacks, the palette entries the screens give a role, and the frame's
// size.
#ifndef SCRAWLIX_CONSTANTS_H
#define SCRAWLIX_CONSTANTS_H

// The screen states: the rows of the screen-state table (screen_table.cpp),
// the numbers switch_state takes.
enum ScreenId {
    SCREEN_MENU = 0,
    SCREEN_OPTIONS = 1,
    SCREEN_EDITOR = 2,
    SCREEN_GAME = 3,
    SCREEN_SLOT_DIALOG = 4,
    SCREEN_LEVEL_SELECT = 5,
    SCREEN_COUNT = 6
};

// Ordinary keys as the keyboard callbacks receive them (0-255; special keys
// reach the special-key callbacks as SDL key symbols, see sdlglut.h).
// Confirm is KEYB_LINE_FEED or KEYB_RETURN, back is KEYB_ESCAPE.
enum {
    KEYB_BACKSPACE = 8,
    KEYB_TAB = 9,
    KEYB_LINE_FEED = 10,  // the GP2X B button
    KEYB_RETURN = 13,
    KEYB_ESCAPE = 27,
    KEYB_GRAVE = '`',  // the GP2X stick click
    KEYB_DELETE = 127
};

// Palette entries (palette.h) with a role on the screens: titles, the
// selected entry of a list and the other entries.
enum { COLOR_TITLE = 5, COLOR_SELECTED = 6, COLOR_UNSELECTED = 7 };

// The frame: 320 x 240 pixels of 16 bits, the GP2X's screen.
const int frame_width = 320;
const int frame_height = 240;
const int frame_bytes_per_line = frame_width * 2;

#endif
