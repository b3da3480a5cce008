// Level slot dialog: two columns of four slots, each with its label and its
// thumbnail in a crayle frame.
#include "filedialog.h"

#include <cstdio>
#include <cstring>

#include <vorn/gl.h>

#include "crayle.h"
#include "level.h"
#include "message.h"
#include "palette.h"
#include "parts.h"
#include "scrawlix.h"
#include "sdlglut.h"
#include "text.h"
#include "texture.h"

namespace {

const int num_slots = 8;

// One slot as found at the last scan. The texture belongs to the slot, and 0 means there is no
// thumbnail.
struct FileSlot {
	bool used;
	unsigned int shot_tex;
};

FileDialogMode mode = FDLG_LOAD;
FileSlot slot[num_slots];
// Chosen slot, or -1 after a cancel, which makes fdlg_get_fname return null.
int sel = -1;
char fname[512];

const GLfixed fx_one = 65536;

void find_files()
{
	Level tmp;
	for(int i = 0; i < num_slots; i++) {
		// fdlg_get_fname builds the name from the selection, so the scan moves the selection
		// through the slots and puts it on the first one at the end.
		sel = i;
		const char *name = fdlg_get_fname();
		// Textures from the previous opening are released here, not when the dialog closes.
		if(slot[i].shot_tex) {
			glDeleteTextures(1, &slot[i].shot_tex);
		}
		slot[i].shot_tex = 0;

		// A slot counts as used only if its level really loads; an unreadable file shows as
		// unused.
		if(!tmp.load(name)) {
			slot[i].used = false;
			continue;
		}
		slot[i].used = true;
		tmp.reset();

		char shot_name[sizeof fname + 5];
		snprintf(shot_name, sizeof shot_name, "%s.png", name);
		slot[i].shot_tex = load_texture(shot_name);
		// Takes away an error the load may have left, which the texture check in crayle.cpp would
		// otherwise count as its own failure.
		glGetError();
	}
	sel = 0;
}

// Distance between two slot rows (screen fractions): twelve text lines, but
// never so much that the four rows of a column do not fit on the screen
// (a font with a large line advance would push the lower slots off it).
double row_step()
{
	// The fourth row then starts at 0.15 + 3 * 0.22 = 0.81 at the lowest.
	const double max_step = 0.22;
	double step = (double)get_line_advance() * 12.0;
	return step < max_step ? step : max_step;
}

void draw_shot(int idx, float x, float y)
{
	// Screen fraction to world in double, rounded to float once.
	float wx = (float)((double)aspect * (2.0 * x - 1.0));
	// With aspect 1.5, the first label's position (0.32, 0.15) becomes (-0.54, 0.7).
	float wy = (float)(1.0 - 2.0 * y);

	glPushAttrib(GL_ENABLE_BIT);
	glMatrixMode(GL_MODELVIEW);
	glPushMatrix();

	glTranslatef(wx - 0.3f, wy + 0.01f, 0);
	// Widening by aspect gives the square thumbnail the window's proportions again.
	glScalef(aspect * 0.18f, 0.18f, 0.18f);

	if(slot[idx].shot_tex) {
		glBindTexture(GL_TEXTURE_2D, slot[idx].shot_tex);
		glEnable(GL_TEXTURE_2D);
		glColor4x(fx_one, fx_one, fx_one, fx_one);
	} else {
		glColor4x(0, 0, 0, fx_one);
		glDisable(GL_TEXTURE_2D);
	}

	glBegin(GL_QUADS);
	glTexCoord3x(0, 0, 0);
	glVertex3x(-fx_one, -fx_one, 0);
	glTexCoord3x(fx_one, 0, 0);
	glVertex3x(fx_one, -fx_one, 0);
	glTexCoord3x(fx_one, fx_one, 0);
	glVertex3x(fx_one, fx_one, 0);
	glTexCoord3x(0, fx_one, 0);
	glVertex3x(-fx_one, fx_one, 0);
	glEnd();

	Color frame = idx == sel ? get_color(6) : Color(1, 1, 1, 1);
	const float w = 0.15f;
	// The four sides run to 1.5, past the corners at 1, so they cross there. They come after the
	// picture because draw_crayle_line binds its own texture.
	draw_crayle_line(Vector2(-1.5f, -1), Vector2(1.5f, -1), w, frame);
	draw_crayle_line(Vector2(1, -1.5f), Vector2(1, 1.5f), w, frame);
	draw_crayle_line(Vector2(1.5f, 1), Vector2(-1.5f, 1), w, frame);
	draw_crayle_line(Vector2(-1, 1.5f), Vector2(-1, -1.5f), w, frame);

	glPopMatrix();
	glPopAttrib();
}

void disp()
{
	glClear(GL_COLOR_BUFFER_BIT);
	glMatrixMode(GL_MODELVIEW);
	glLoadIdentity();
	draw_backdrop(0);

	bind_font(crayle_font);
	float x = 0.32f, y = 0.15f;
	for(int i = 0; i < num_slots; i++) {
		if(slot[i].used) {
			const Color &c = get_color(i == sel ? 6 : 7);
			set_text_color(c.x, c.y, c.z, 1);
		} else {
			float g = i == sel ? 0.7f : 0.4f;
			set_text_color(g, g, g, 1);
		}
		char label[32];
		snprintf(label, sizeof label, "level %d", i + 1);
		set_text_pos(x, y);
		print_string(label);

		draw_shot(i, x, y);

		// After the fourth slot the second column starts at the top.
		if(i == 3) {
			x = 0.75f;
			y = 0.15f;
		} else {
			// Previous row plus the double step, rounded to float once.
			y = (float)((double)y + row_step());
		}
	}

	draw_msg();
	glutSwapBuffers();
}

void idle()
{
	glutPostRedisplay();
}

void keyb(unsigned char key, int, int)
{
	switch(key) {
	case 10:
	case 13:
		// Only loading needs a used slot; saving may take an empty one. The dialog stays open
		// after the message.
		if(mode == FDLG_LOAD && !slot[sel].used) {
			show_message("that's an unused slot", 2000, -1);
		} else {
			// Nothing is loaded or saved here: the editor asks for mode and name when it resumes.
			switch_state(2);
		}
		break;
	case 27:
		sel = -1;
		switch_state(2);
		break;
	default:
		break;
	}
}

void skeyb(int key, int, int)
{
	// The selection stops at both ends, which keeps it a valid index into the slots.
	if(key == SDLK_UP && sel > 0) {
		sel--;
		glutPostRedisplay();
	} else if(key == SDLK_DOWN && sel < num_slots - 1) {
		sel++;
		glutPostRedisplay();
	}
}

}	// namespace

void fdlg_set_mode(FileDialogMode fdlg_mode)
{
	mode = fdlg_mode;
}

FileDialogMode fdlg_get_mode()
{
	return mode;
}

const char *fdlg_get_fname()
{
	if(sel < 0 || sel >= num_slots) {
		return nullptr;
	}
	// File numbers start at 0 and labels at 1: "level 1" is levels/level0.lvl. The buffer is
	// shared, so the next call overwrites the name returned before.
	snprintf(fname, sizeof fname, "levels/level%d.lvl", sel);
	return fname;
}

int fdlg_selected()
{
	return sel;
}

bool fdlg_slot_used(int i)
{
	return i >= 0 && i < num_slots && slot[i].used;
}

unsigned int fdlg_slot_texture(int i)
{
	return i >= 0 && i < num_slots ? slot[i].shot_tex : 0;
}

bool fdlg_init()
{
	return true;
}

void fdlg_start()
{
	glutDisplayFunc(disp);
	glutKeyboardFunc(keyb);
	glutSpecialFunc(skeyb);
	glutIdleFunc(idle);
	// Scanned at each opening, so a level or thumbnail saved since then shows up.
	find_files();
}

void fdlg_stop()
{
	glutKeyboardFunc(nullptr);
	glutSpecialFunc(nullptr);
	glutIdleFunc(nullptr);
}
