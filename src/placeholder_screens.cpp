// PLACEHOLDER SCREENS - stand-ins for the five screen states so the program
// links and runs before the real screens exist. The screens' own files
// (menu.cpp, options.cpp, editor.cpp, game.cpp, filedialog.cpp) replace this
// file, which is then deleted.
//
// Each placeholder clears the frame to its own colour and shows it. Menu:
// keys 1-4 switch to that state, Esc or q ends the program. Other screens:
// Esc goes back (the slot dialog to the editor, the rest to the menu).
#include "editor.h"
#include "filedialog.h"
#include "game.h"
#include "menu.h"
#include "options.h"
#include "parts.h"
#include "sdlglut.h"

#include <vorn/gl.h>

#include <cstdlib>

namespace {

int shown = 0;  // the placeholder state on screen

void disp()
{
    static const float colors[5][3] = {
        {0.1f, 0.1f, 0.3f}, {0.3f, 0.1f, 0.1f}, {0.1f, 0.3f, 0.1f}, {0.3f, 0.3f, 0.1f}, {0.2f, 0.2f, 0.2f},
    };
    glClearColor(colors[shown][0], colors[shown][1], colors[shown][2], 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glutSwapBuffers();
}

void idle()
{
    glutPostRedisplay();
}

void keyb(unsigned char key, int, int)
{
    if(shown == 0) {
        if(key == 27 || key == 'q') {
            exit(0);
        }
        if(key >= '1' && key <= '4') {
            switch_state(key - '0');
        }
    } else if(key == 27) {
        switch_state(shown == 4 ? 2 : 0);
    }
}

void start(int state)
{
    shown = state;
    glutDisplayFunc(disp);
    glutKeyboardFunc(keyb);
    glutIdleFunc(state == 1 ? nullptr : idle);
    glutSetCursor(state == 2 ? 9 : GLUT_CURSOR_NONE);
}

void stop()
{
    glutKeyboardFunc(nullptr);
}

}  // namespace

bool menu_init() { return true; }
void menu_start() { start(0); }
void menu_stop() { stop(); }

bool options_init() { return true; }
void options_start() { start(1); }
void options_stop() { stop(); }

bool editor_init() { return true; }
void editor_start() { start(2); }
void editor_stop() { stop(); }

bool game_init() { return true; }
void game_start() { start(3); }
void game_stop() { stop(); }

bool fdlg_init() { return true; }
void fdlg_start() { start(4); }
void fdlg_stop() { stop(); }
