// Game screen: loads the chosen level into a fresh physics space, drops the
// ragdoll above the start point and lets the player walk it to the goal.
#include "game.h"

#include <cmath>
#include <cstdio>

#include <vorn/gl.h>
#include <dromble/dromble.h>

#include "filedialog.h"
#include "level.h"
#include "message.h"
#include "options.h"
#include "palette.h"
#include "parts.h"
#include "ragdoll.h"
#include "scrawlix.h"
#include "sdlglut.h"
#include "text.h"

namespace {

const float walk_speed = 0.25f;		// world units per second of level time
const double walk_height = 0.32;	// torso height above the ground while walking
const float max_step_down = 0.5f;	// a larger drop ends the walk with a fall
const unsigned int walk_hold = 1000;	// ms after the start / a fall before walking
const unsigned int goal_pause = 4000;

SimSpace *space;
Level *level;
float pan;
unsigned int start_time;
float prev_sec;
// The goal pause: reached_goal is set when the goal test passes, and
// exit_started holds the level time (ms) at which it passed.
bool reached_goal;
unsigned int exit_started;
unsigned int exit_dur;
bool left_key, right_key;
bool ragdoll_moving;
unsigned int start_fall;
// False after a failed load: the screen then shows the empty level and only
// Esc does anything.
bool playing;
// Level time of the frame being drawn; a fall started by move() is dated by it.
unsigned int frame_msec;

unsigned int level_msec()
{
	return (unsigned int)glutGet(GLUT_ELAPSED_TIME) - start_time;
}

float msec_to_sec(unsigned int msec)
{
	// msec to float, times 0.001 in double, one rounding to float: level times keep their exact values.
	return (float)((double)(float)msec * 0.001);
}

void spawn(const Vector2 &where)
{
	rag->set_position(Vector2(where.x, 1.0f));
	pan = where.x;
}

void move(float dx)
{
	Vector2 prev = rag->get_body(BP_TORSO)->get_position();
	Vector2 pos = prev + Vector2(dx, 0);

	Vector2 gnd;
	if(level->get_ground(pos, &gnd, nullptr)) {
		// Sum in double (walk_height is a double), rounded to float once.
		pos.y = (float)((double)gnd.y + walk_height);
	}

	if(prev.y - pos.y > max_step_down) {
		if(ragdoll_moving) {
			ragdoll_moving = false;
			rag->add_to_space(space);
		}
		start_fall = frame_msec;
	}

	rag->reset();
	rag->set_position(pos);
}

void draw_text(unsigned int t)
{
	bind_font(crayle_font);
	set_text_color(1, 1, 1, 0.75f);
	set_text_pos(0.01f, 0.04f);
	print_string(get_player_name());

	char buf[64];
	game_time_text(t, buf);
	set_text_pos(0.4f, 0.04f);
	print_string(buf);
}

void disp()
{
	unsigned int msec = level_msec();
	frame_msec = msec;
	float sec = msec_to_sec(msec);

	if(reached_goal) {
		if(msec - exit_started > exit_dur) {
			switch_state(0);
			return;
		}
		prev_sec = sec;
	} else {
		float dx = (sec - prev_sec) * walk_speed;
		prev_sec = sec;
		if(playing) {
			if(left_key) {
				move(-dx);
			}
			if(right_key) {
				move(dx);
			}
		}
	}

	Vector2 torso = rag->get_body(BP_TORSO)->get_position();
	level->set_char_pos(torso);

	if(playing && !reached_goal) {
		Vector2 d = level->get_end() - torso;
		if(d.y > -0.5f && fabsf(d.x) < 0.1f) {
			reached_goal = true;
			exit_started = msec;
			exit_dur = goal_pause;
			show_message("well done!", goal_pause, -1);
		} else {
			space->update(sec);
		}
	}

	glClear(GL_COLOR_BUFFER_BIT);
	glMatrixMode(GL_MODELVIEW);
	glLoadIdentity();
	glTranslatef(-pan, 0, 0);
	draw_backdrop(pan);
	level->draw();
	rag->draw();

	draw_text(reached_goal ? exit_started : msec);
	draw_msg();

	pan = torso.x;
	glutSwapBuffers();
}

void idle()
{
	glutPostRedisplay();
}

void keyb(unsigned char key, int, int)
{
	if(key == 27) {
		switch_state(0);
	}
}

void skeyb(int key, int, int)
{
	if(!playing || level_msec() < start_fall + walk_hold) {
		return;
	}
	if(key == SDLK_RIGHT) {
		right_key = true;
	} else if(key == SDLK_LEFT) {
		left_key = true;
	} else {
		return;
	}
	rag->remove_from_space(space);
	ragdoll_moving = true;
}

void skeyb_up(int key, int, int)
{
	if(key == SDLK_RIGHT) {
		right_key = false;
	} else if(key == SDLK_LEFT) {
		left_key = false;
	} else {
		return;
	}
	if(ragdoll_moving) {
		rag->add_to_space(space);
		ragdoll_moving = false;
	}
}

}	// namespace

void game_time_text(unsigned int t, char *buf)
{
	unsigned int sec = t / 1000;
	unsigned int min = sec / 60;
	// Whole seconds plus the milliseconds scaled in double and rounded once, as the shown time has always been.
	float fsec = (float)(sec - min * 60) + (float)((double)(t - sec * 1000) * 0.001);
	snprintf(buf, 64, "%dm %.1fs", (int)min, (double)fsec);
}

Level *game_level()
{
	return level;
}

SimSpace *game_space()
{
	return space;
}

bool game_walking()
{
	return ragdoll_moving;
}

bool game_goal_reached()
{
	return reached_goal;
}

bool game_init()
{
	return true;
}

void game_start()
{
	glutDisplayFunc(disp);
	glutKeyboardFunc(keyb);
	glutSpecialFunc(skeyb);
	glutSpecialUpFunc(skeyb_up);
	glutIdleFunc(idle);

	space = new SimSpace;
	space->obj_size_hint(0.05f);
	space->set_gravity(Vector2(0, -3));
	space->set_collision_slop(0.001f);
	space->set_iterations(20);
	space->set_update_interval(0.02f);

	level = new Level;
	level->set_space(space);

	const char *name = fdlg_get_fname();
	if(!name) {
		name = "levels/level0.lvl";
	}
	playing = level->load(name);
	if(!playing) {
		show_message("failed to load level!", 2000, -1);
		return;
	}

	rag->add_to_space(space);
	rag->set_color(get_color(get_player_color()));
	spawn(level->get_start());
	glutSetCursor(GLUT_CURSOR_NONE);
	start_time = (unsigned int)glutGet(GLUT_ELAPSED_TIME);
	start_fall = 0;
	show_message("Go!", 3000, -1);
}

void game_stop()
{
	glutKeyboardFunc(nullptr);
	glutSpecialFunc(nullptr);
	glutSpecialUpFunc(nullptr);
	glutMouseFunc(nullptr);
	glutMotionFunc(nullptr);
	glutIdleFunc(nullptr);

	reached_goal = false;
	exit_started = 0;
	prev_sec = 0;
	left_key = right_key = ragdoll_moving = false;
	playing = false;

	rag->remove_from_space(space);
	delete level;
	level = nullptr;
	delete space;
	space = nullptr;
	glutSetCursor(1);
}
