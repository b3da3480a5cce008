// Main menu: title, four entries, selection with up/down, confirm with
// Enter / B / space.
#include "menu.h"
#include "menu_frame.h"

#include <cstdlib>

#include <vorn/gl.h>

#include "palette.h"
#include "parts.h"
#include "scrawlix.h"
#include "sdlglut.h"
#include "text.h"

namespace {

const char *const game_title = "Scrawlix v0.1";

struct MenuRow {
	const char *name;
	float y;
};

// keyb picks the next state by row index, so a row moved or added here needs its case there and
// last_row changed too. The null name ends the loop in disp.
const MenuRow menu[] = {
	{"start game", 0.4f},
	{"edit level", 0.48f},
	{"options", 0.56f},
	{"exit", 0.64f},
	{nullptr, 0.0f},
};

const int last_row = 3;
// Not reset by menu_start, so coming back from another screen finds the same row highlighted.
int sel;

void disp()
{
	draw_menu_frame(game_title);

	for(int i = 0; menu[i].name; i++) {
		const Color &c = get_color(i == sel ? 6 : 7);
		set_text_color(c.x, c.y, c.z, 1);
		// Centring in double, rounded to float once.
		set_text_pos((float)(0.5 - 0.5 * (double)get_text_width(menu[i].name)), menu[i].y);
		print_string(menu[i].name);
	}
	glutSwapBuffers();
}

void idle()
{
	glutPostRedisplay();
}

void keyb(unsigned char key, int, int)
{
	switch(key) {
	case 27:
	case 'q':
		// exit does not return, so control cannot run on into the confirm keys below.
		exit(0);
	case 10:
	case 13:
	case ' ':
		switch(sel) {
		case 0:
			switch_state(3);
			break;
		case 1:
			switch_state(2);
			break;
		case 2:
			switch_state(1);
			break;
		default:
			exit(0);
		}
		break;
	default:
		break;
	}
}

// Stops at both ends instead of wrapping: up on row 0 and down on row 3 change nothing and post no
// redisplay.
void skeyb(int key, int, int)
{
	if(key == SDLK_UP && sel > 0) {
		sel--;
		glutPostRedisplay();
	} else if(key == SDLK_DOWN && sel < last_row) {
		sel++;
		glutPostRedisplay();
	}
}

}	// namespace

bool menu_init()
{
	return true;
}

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
