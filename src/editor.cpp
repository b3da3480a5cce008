// Level editor: one level and one (never stepped) physics space for the
// whole run; strokes follow the pointer while the left button is held.
#include "editor.h"

#include <cstdio>
#include <cstring>

#include <vorn/gl.h>
#include <qimra/image.h>
#include <dromble/dromble.h>

#include "filedialog.h"
#include "level.h"
#include "message.h"
#include "options.h"
#include "palette.h"
#include "parts.h"
#include "polyline.h"
#include "ragdoll.h"
#include "scrawlix.h"
#include "sdlglut.h"
#include "text.h"

namespace {

const float stroke_width = 0.04f;
const float stroke_min_dist = 0.05f;
const int thumb_size = 256;
const int cursor_normal = 9;
const int cursor_placing = 13;

Level *level;
SimSpace *space;
// The stroke being drawn, or null. The level already holds it, so code that empties or replaces
// the level's lines must null this pointer too.
PolyLine *cur_line;
int cur_col;
bool collidable_crayle = true;
float pan;
// Last pointer x of a middle-button drag; -1 when no drag is under way.
int pan_prev_x = -1;
bool setting_start, setting_end;
bool have_ragdoll;
bool show_help;
// Set when the editor leaves for the slot dialog; tells editor_start to handle the dialog's result
// and keep level view and pan.
bool resume_from_filedlg;
unsigned int *thumb;
int thumb_width, thumb_height;

// The null at the end stops the loop in draw_help.
const char *const help_text_lines[] = {
	"Controls",
	"----------",
	"draw by dragging the mouse",
	"pan by middle-button dragging",
	"right button toggles drawing / handling",
	"1-9 - pick crayle color",
	"tab - toggle collidable / non-collidable",
	"esc - exit without saving",
	"enter - save and exit",
	"S - save without exiting",
	"L - revert to last save",
	"C - clear level",
	"space - drop a ragdoll",
	"home/end - set start/goal",
	nullptr
};

// The view is 2 units high and 2 * aspect wide, centred on pan, with y turned to point up. In a
// 900 by 600 window with aspect 1.5 and pan 0, pixel (675, 150) becomes (0.75, 0.5).
Vector2 pointer_to_world(int x, int y)
{
	// Window pixel to world in double, each coordinate rounded to float once below.
	double wx = (double)aspect * (2.0 * x / width - 1.0) + (double)pan;
	double wy = 1.0 - 2.0 * y / height;
	return Vector2((float)wx, (float)wy);
}

void release_thumb()
{
	delete[] thumb;
	thumb = nullptr;
}

void capture_thumb()
{
	// A window without area gives no thumbnail; the level can still be saved, as resume checks for
	// one.
	if(width <= 0 || height <= 0) {
		return;
	}
	unsigned int *shot = new unsigned int[(size_t)width * (size_t)height];
	glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, shot);

	release_thumb();
	thumb_width = thumb_height = thumb_size;
	thumb = new unsigned int[thumb_size * thumb_size];

	float xscale = (float)width / (float)thumb_size;
	float yscale = (float)height / (float)thumb_size;
	for(int j = 0; j < thumb_size; j++) {
		// GL delivers the bottom row first and the thumbnail starts at the top, so rows are taken
		// in reverse. With height 512, row 0 comes from 510 and row 255 from 0.
		int sy = (int)(yscale * (float)(thumb_size - 1 - j));
		const unsigned int *src = shot + (size_t)sy * (size_t)width;
		unsigned int *dst = thumb + j * thumb_size;
		for(int i = 0; i < thumb_size; i++) {
			// Takes the nearest pixel without averaging. The window is squeezed into a square
			// whatever its shape; the dialog stretches it back by aspect.
			dst[i] = src[(int)(xscale * (float)i)];
		}
	}
	delete[] shot;
}

void draw_text()
{
	bind_font(crayle_font);
	set_text_color(1, 1, 1, 0.75f);
	set_text_size(0.75f);

	char buf[64];
	snprintf(buf, sizeof buf, "%s crayle", get_color_name(cur_col));
	const Color &c = get_color(cur_col);
	set_text_color(c.x, c.y, c.z, 0.75f);
	set_text_pos(0.5f, 0.035f);
	print_string(buf);

	set_text_color(1, 1, 1, 0.75f);
	set_text_pos(0.75f, 0.035f);
	print_string(collidable_crayle ? "collidable" : "non-collidable");
	set_text_size(1);
}

// Distance between two help lines (screen fractions): one and a half text
// lines, but never so much that the fourteen lines run off the bottom of
// the screen (as they would with a font of a large line advance).
double help_line_step()
{
	// The last of the fourteen lines then starts at 0.15 + 13 * 0.062 = 0.956 at the lowest.
	const double max_step = 0.062;
	double step = (double)get_line_advance() * 1.5;
	return step < max_step ? step : max_step;
}

void draw_help()
{
	const GLfixed one = 65536;

	glPushAttrib(GL_ENABLE_BIT);
	glEnable(GL_BLEND);
	glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
	glMatrixMode(GL_MODELVIEW);
	glPushMatrix();
	// Drops the pan, so the dark sheet stays fixed to the screen; scaling by aspect then makes it
	// span the full width.
	glLoadIdentity();
	glScalef(aspect, 1, 1);

	glBegin(GL_QUADS);
	// Fixed point with 65536 as one: 0x8000 is an alpha of one half.
	glColor4x(0, 0, 0, 0x8000);
	glVertex3x(-one, -one, 0);
	glVertex3x(one, -one, 0);
	glVertex3x(one, one, 0);
	glVertex3x(-one, one, 0);
	glEnd();

	glPopMatrix();
	glPopAttrib();

	set_text_color(1, 1, 1, 0.75f);
	set_text_size(1);
	float y = 0.15f;
	double step = help_line_step();
	for(int i = 0; help_text_lines[i]; i++) {
		set_text_pos(0.2f, y);
		print_string(help_text_lines[i]);
		// Each line position: previous one plus the double step, rounded to float once.
		y = (float)((double)y + step);
	}
}

void disp()
{
	glClear(GL_COLOR_BUFFER_BIT);
	glMatrixMode(GL_MODELVIEW);
	glLoadIdentity();
	// The counterpart of pointer_to_world, which adds pan; the two must change together or strokes
	// land beside the pointer.
	glTranslatef(-pan, 0, 0);
	draw_backdrop(pan);

	level->draw();
	if(have_ragdoll) {
		rag->draw();
		level->set_char_pos(rag->get_position());
	}

	draw_text();
	if(show_help) {
		draw_help();
	}
	draw_msg();
	glutSwapBuffers();
}

void idle()
{
	glutPostRedisplay();
}

void open_dialog(FileDialogMode m)
{
	// Has to be set before the editor is started again, since editor_start decides by it whether
	// to call resume.
	resume_from_filedlg = true;
	fdlg_set_mode(m);
	switch_state(4);
}

void keyb(unsigned char key, int, int)
{
	switch(key) {
	case 9:
		collidable_crayle = !collidable_crayle;
		break;
	case 27:
		// While a start or end point is being placed, escape only cancels that; pressed again, it
		// leaves the editor.
		if(setting_start || setting_end) {
			setting_start = setting_end = false;
			glutSetCursor(cursor_normal);
		} else {
			switch_state(0);
		}
		break;
	case ' ':
		have_ragdoll = true;
		rag->reset();
		rag->set_position(level->get_start() + Vector2(0, 1));
		break;
	case '1': case '2': case '3': case '4':
	case '5': case '6': case '7': case '8':
		// Colours count from 0, so key 3 picks colour 2.
		cur_col = key - '1';
		break;
	case '`':
		cur_col = (cur_col + 1) % 8;
		break;
	case 'c':
	case 'C':
		// The stroke being drawn goes with the rest; forget it.
		cur_line = nullptr;
		level->reset();
		show_message("level cleared", 2000, -1);
		break;
	case 'h':
	case 'H':
		show_help = !show_help;
		break;
	case 'l':
	case 'L':
		open_dialog(FDLG_LOAD);
		break;
	case 's':
	case 'S':
		// The dialog draws over the window, so the picture is read before switching to it.
		capture_thumb();
		open_dialog(FDLG_SAVE);
		break;
	default:
		break;
	}
}

void skeyb(int key, int, int)
{
	switch(key) {
	case SDLK_HOME:
	case SDLK_F1:
		show_message("place start point", 2000, -1);
		setting_start = true;
		glutSetCursor(cursor_placing);
		break;
	case SDLK_END:
	case SDLK_F2:
		show_message("place end point", 2000, -1);
		setting_end = true;
		glutSetCursor(cursor_placing);
		break;
	default:
		break;
	}
}

void mouse(int bn, int state, int x, int y)
{
	if(bn == GLUT_LEFT_BUTTON) {
		Vector2 pt = pointer_to_world(x, y);
		if(state == GLUT_DOWN) {
			// Points are placed on release. Ignoring the press keeps the click from starting a
			// stroke as well.
			if(setting_start || setting_end) {
				return;
			}
			// If a stroke is still open, a new press carries on with it instead of losing the
			// pointer to it.
			if(!cur_line) {
				cur_line = new PolyLine;
				cur_line->set_color(get_color(cur_col));
				cur_line->set_width(stroke_width);
				// Handed over at the first point, not at the end, so that level->draw shows the
				// stroke while it grows.
				level->add_line(cur_line);
			}
			cur_line->add_point(pt, 0);
		} else if(setting_start) {
			// A refused position leaves the placing mode on, so the next click tries again.
			if(level->set_start(pt)) {
				setting_start = false;
				glutSetCursor(cursor_normal);
			} else {
				show_message("invalid placement, try again", 2000, -1);
			}
		} else if(setting_end) {
			if(level->set_end(pt)) {
				setting_end = false;
				glutSetCursor(cursor_normal);
			} else {
				show_message("invalid placement, try again", 2000, -1);
			}
		} else if(cur_line) {
			// The collidable setting is read on release: pressing tab during a drag decides for
			// the whole stroke.
			level->fin_line(cur_line, collidable_crayle, cur_col);
			cur_line = nullptr;
		}
	} else if(bn == GLUT_MIDDLE_BUTTON) {
		pan_prev_x = state == GLUT_DOWN ? x : -1;
	}
}

void motion(int x, int y)
{
	if(cur_line) {
		// The minimum distance is passed here but not for the press, where the point count matters
		// more than spacing.
		cur_line->add_point(pointer_to_world(x, y), stroke_min_dist);
	}
	// Dragging left raises pan, so the drawing follows the pointer. With width 800, 40 pixels to
	// the left add 40 / 400 = 0.1.
	if(pan_prev_x >= 0) {
		// Half the window in whole pixels (integer division on purpose).
		pan += (float)(pan_prev_x - x) / (float)(width / 2);  // NOLINT(bugprone-integer-division)
		// Moving the reference point along makes each event add only its own distance.
		pan_prev_x = x;
	}
}

void resume()
{
	const char *name = fdlg_get_fname();
	FileDialogMode m = fdlg_get_mode();
	// A null name means the dialog was cancelled: the level stays untouched and only the clean-up
	// below runs.
	if(name) {
		if(m == FDLG_LOAD) {
			if(level->load(name)) {
				// Loading replaced every stroke, the unfinished one too.
				cur_line = nullptr;
				show_message("level loaded", 2000, -1);
			} else {
				show_message("failed to load level", 2000, -1);
			}
		} else if(!level->save(name)) {
			show_message("failed to save level", 2000, -1);
		} else {
			show_message("level saved", 2000, -1);
			if(thumb) {
				char shot_name[600];
				snprintf(shot_name, sizeof shot_name, "%s.png", name);
				// The level itself is already saved, so a failing thumbnail is reported on
				// standard error only.
				if(save_image(shot_name, thumb, thumb_width, thumb_height, 1) == -1) {
					fprintf(stderr, "failed to save thumbnail\n");
				}
			}
		}
	}
	// Reached on every path, so no old picture can go with a later save and the next plain entry
	// starts with pan 0.
	release_thumb();
	resume_from_filedlg = false;
}

}	// namespace

Level *editor_level()
{
	return level;
}

SimSpace *editor_space()
{
	return space;
}

float editor_pan()
{
	return pan;
}

int editor_color()
{
	return cur_col;
}

bool editor_collidable()
{
	return collidable_crayle;
}

bool editor_help_shown()
{
	return show_help;
}

bool editor_placing_start()
{
	return setting_start;
}

bool editor_placing_end()
{
	return setting_end;
}

bool editor_init()
{
	// Created once and then kept, so a further call leaves the level being edited as it is.
	if(!space) {
		space = new SimSpace;
		space->obj_size_hint(0.05f);
		space->set_gravity(Vector2(0, -5));
		space->set_collision_slop(0.001f);
		space->set_iterations(20);
		level = new Level;
		level->set_space(space);
	}
	return true;
}

void editor_start()
{
	glutDisplayFunc(disp);
	glutKeyboardFunc(keyb);
	glutSpecialFunc(skeyb);
	glutMouseFunc(mouse);
	glutMotionFunc(motion);
	glutIdleFunc(idle);
	glutSetCursor(cursor_normal);

	// The ragdoll is shared with code outside the editor, so it joins this space only while the
	// editor runs; editor_stop takes it out again.
	rag->add_to_space(space);
	rag->set_color(get_color(get_player_color()));

	// A plain entry resets the view but not the level, whose strokes last between visits.
	if(!resume_from_filedlg) {
		pan = 0;
		return;
	}
	resume();
}

void editor_stop()
{
	rag->remove_from_space(space);
	glutKeyboardFunc(nullptr);
	glutSpecialFunc(nullptr);
	glutMouseFunc(nullptr);
	glutMotionFunc(nullptr);
	glutIdleFunc(nullptr);
	glutSetCursor(1);
}
