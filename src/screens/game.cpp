// Game screen: loads the chosen level into a fresh physics space, drops the
// ragdoll above the start point and lets the player walk it to the goal.
#include "game.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include <vorn/gl.h>
#include <dromble/dromble.h>

#include "constants.h"
#include "filedialog.h"
#include "level.h"
#include "level_renderer.h"
#include "message.h"
#include "options.h"
#include "palette.h"
#include "parts.h"
#include "polyline.h"
#include "ragdoll.h"
#include "shell_state.h"
#include "screen_space.h"
#include "sdlglut.h"
#include "slotfile.h"
#include "text.h"

namespace {

const float walk_speed = 0.25f;       // world units per second of level time
const double walk_height = 0.32;      // torso height above the ground while walking
const float max_step_down = 0.5f;     // a larger drop ends the walk with a fall
const unsigned int walk_hold = 1000;  // ms after the start / a fall before walking
const unsigned int goal_pause = 4000;
// The goal test: the torso within goal_reach of the goal marker horizontally,
// at most goal_above above it and at most goal_below below it. A figure
// standing at the marker has its torso 0.22 above it (the marker is 0.1
// above the ground, a walking torso 0.32); one lying there a little below
// it, but never more than goal_below: the marker's own ground line is only
// 0.1 below it.
const float goal_reach = 0.1f;
const float goal_above = 0.5f;
const float goal_below = 0.15f;
// Where the ragdoll is dropped without a start marker (a level's positions
// start at (0, 0)).
const Vector2 default_start(0, 0);
// The ragdoll counts as fallen out of the level once its torso is this far
// below the lowest point of every stroke (or of the drop, in a level without
// strokes): a screen height, and as much again, below anything drawn.
const float fall_out_depth = 2.0f;
const float drop_height = 1.0f;
// The figure's extent around its torso in the upright pose it is dropped
// in (arms out, legs down), and the gap kept to strokes below it when the
// drop has to be lifted above them.
const float fig_half_width = 0.25f;
const float fig_below = 0.275f;
const float fig_above = 0.1625f;
const float drop_clearance = 0.01f;
// Steps the physics may take in one frame (0.2 s of level time): after a
// stall the world goes on where it was instead of catching up on every
// missed step in one frame.
const int max_steps_per_frame = 10;

// The level goes first (declared after the space): its segments are
// registered with the space, which destroys whatever is still registered.
std::unique_ptr<SimSpace> space;
std::unique_ptr<Level> level;
// World x at the centre of the view drawn, and of the view the next update
// moves to: the torso's x at the last update (the view follows the torso one
// frame behind).
float pan;
float next_pan;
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
// The screen's drawing of the backdrop and the level, with its caches.
LevelRenderer renderer;

// Level time of the frame being drawn; a fall started by move() is dated by it.
unsigned int frame_msec;
// The time the top line shows in that frame: the level time, or the time the
// goal was reached.
unsigned int shown_msec;
// Torso height below which the ragdoll has fallen out of the level.
float fall_out_y;

unsigned int level_msec() { return (unsigned int)glutGet(GLUT_ELAPSED_TIME) - start_time; }

float msec_to_sec(unsigned int msec)
{
    // msec to float, times 0.001 in double, one rounding to float: level times keep their exact values.
    return (float)((double)(float)msec * 0.001);
}

// Heights (centre line widened by the radius) of segment `seg` within the
// strip x0..x1; false when it does not reach into the strip.
bool segment_span(const Segment *seg, float x0, float x1, float *lo, float *hi)
{
    Vector2 a = seg->get_endpoint(0), b = seg->get_endpoint(1);
    if (a.x > b.x) {
        std::swap(a, b);
    }
    const float r = seg->get_radius();
    const float from = std::max(a.x, x0 - r), to = std::min(b.x, x1 + r);
    if (from > to) {
        return false;
    }
    float ya = a.y, yb = b.y;
    if (b.x > a.x) {
        ya = a.y + (b.y - a.y) * ((from - a.x) / (b.x - a.x));
        yb = a.y + (b.y - a.y) * ((to - a.x) / (b.x - a.x));
    }
    *lo = std::min(ya, yb) - r;
    *hi = std::max(ya, yb) + r;
    return true;
}

// The torso height of the drop above x: the top of the view, or, when the
// figure would start there inside collidable strokes, just above them.
// Parts created overlapping thin static segments are pushed out by the
// contacts while their joints hold them in: the figure gains energy for
// seconds and is flung off the level.
float drop_y(float x)
{
    const float x0 = x - fig_half_width, x1 = x + fig_half_width;
    const int n = level->get_segment_count();
    float y = drop_height;
    for (int round = 0; round <= n; round++) {
        bool clear = true;
        float top = y;
        for (int i = 0; i < n; i++) {
            float lo, hi;
            if (segment_span(level->get_segment(i), x0, x1, &lo, &hi) && hi > y - fig_below && lo < y + fig_above) {
                clear = false;
                top = std::max(top, hi + fig_below + drop_clearance);
            }
        }
        if (clear) {
            break;
        }
        y = top;
    }
    return y;
}

void spawn(const Vector2 &where)
{
    rag->set_position(Vector2(where.x, drop_y(where.x)));
    pan = next_pan = where.x;
}

// The drop point: the start marker, if the level has one.
Vector2 start_point() { return level->is_start_set() ? level->get_start() : default_start; }

float lowest_point(const Level *lv)
{
    float low = drop_height;
    for (int i = 0; i < lv->get_line_count(); i++) {
        const PolyLine *line = lv->get_line(i);
        for (int j = 0; j < line->get_point_count(); j++) {
            low = std::min(low, line->get_point(j).y);
        }
    }
    return low;
}

// A drop starts from rest: whatever motion the figure had (from the last
// attempt, or the fall out of the level) is taken from it first.
void drop()
{
    rag->reset();
    for (int i = 0; i < RAGDOLL_NUM_BOXES; i++) {
        rag->get_body((BodyPart)i)->set_angular_velocity(0);
    }
    spawn(start_point());
}

// The ragdoll fell out of the level: a new drop at the start, the clock
// starts again.
void start_again()
{
    if (ragdoll_moving) {
        rag->add_to_space(space.get());
        ragdoll_moving = false;
    }
    left_key = right_key = false;
    drop();
    start_time = (unsigned int)glutGet(GLUT_ELAPSED_TIME);
    prev_sec = 0;
    start_fall = 0;
    space->restart_clock(0);
    show_message("fell out! try again", 3000, -1);
}

void move(float dx)
{
    Vector2 prev = rag->get_body(BP_TORSO)->get_position();
    Vector2 pos = prev + Vector2(dx, 0);

    Vector2 gnd;
    if (!level->get_ground(pos, &gnd, nullptr)) {
        // Nothing below: the walk ends and the figure falls where it is.
        if (ragdoll_moving) {
            ragdoll_moving = false;
            rag->add_to_space(space.get());
        }
        start_fall = frame_msec;
        return;
    }
    // Sum in double (walk_height is a double), rounded to float once.
    pos.y = (float)((double)gnd.y + walk_height);

    if (prev.y - pos.y > max_step_down) {
        if (ragdoll_moving) {
            ragdoll_moving = false;
            rag->add_to_space(space.get());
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

// One frame's changes to the world, before anything is drawn: a fall out of
// the level, the clock, walking, the goal test and the physics step, then
// the view. False when the goal pause is over and the screen has been left
// for the menu: that frame is not drawn.
bool update()
{
    if (playing && !reached_goal && rag->get_body(BP_TORSO)->get_position().y < fall_out_y) {
        start_again();
    }

    unsigned int msec = level_msec();
    frame_msec = msec;
    float sec = msec_to_sec(msec);

    if (reached_goal) {
        if (msec - exit_started > exit_dur) {
            switch_state(SCREEN_MENU);
            return false;
        }
        prev_sec = sec;
    } else {
        float dx = (sec - prev_sec) * walk_speed;
        prev_sec = sec;
        if (playing) {
            if (left_key) {
                move(-dx);
            }
            if (right_key) {
                move(dx);
            }
        }
    }

    Vector2 torso = rag->get_body(BP_TORSO)->get_position();
    level->set_char_pos(torso);

    if (playing && !reached_goal) {
        Vector2 d = level->get_end() - torso;
        if (level->is_end_set() && d.y > -goal_above && d.y < goal_below && fabsf(d.x) < goal_reach) {
            reached_goal = true;
            exit_started = msec;
            exit_dur = goal_pause;
            show_message("well done!", goal_pause, -1);
        } else {
            space->update(sec);
        }
    }

    shown_msec = reached_goal ? exit_started : msec;
    pan = next_pan;
    next_pan = torso.x;
    return true;
}

// Draws the frame the last update left.
void draw()
{
    View view;
    view.pan = pan;
    view.aspect = aspect;
    view.width = width;
    view.height = height;
    renderer.draw(level.get(), view);  // leaves the view's model-view matrix current
    rag->draw();

    draw_text(shown_msec);
    draw_msg();
    glutSwapBuffers();
}

void disp()
{
    if (update()) {
        draw();
    }
}

void idle() { glutPostRedisplay(); }

void keyb(unsigned char key, int, int)
{
    if (key == KEYB_ESCAPE) {
        switch_state(SCREEN_MENU);
    }
}

void skeyb(int key, int, int)
{
    if (!playing || level_msec() < start_fall + walk_hold) {
        return;
    }
    if (key == SDLK_RIGHT) {
        right_key = true;
    } else if (key == SDLK_LEFT) {
        left_key = true;
    } else {
        return;
    }
    rag->remove_from_space(space.get());
    ragdoll_moving = true;
}

void skeyb_up(int key, int, int)
{
    if (key == SDLK_RIGHT) {
        right_key = false;
    } else if (key == SDLK_LEFT) {
        left_key = false;
    } else {
        return;
    }
    if (ragdoll_moving) {
        rag->add_to_space(space.get());
        ragdoll_moving = false;
    }
}

}  // namespace

void game_time_text(unsigned int t, char *buf)
{
    unsigned int sec = t / 1000;
    unsigned int min = sec / 60;
    // Whole seconds plus the milliseconds scaled in double and rounded once, as the shown time has always been.
    float fsec = (float)(sec - min * 60) + (float)((double)(t - sec * 1000) * 0.001);
    snprintf(buf, 64, "%dm %.1fs", (int)min, (double)fsec);
}

bool game_update() { return update(); }

Level *game_level() { return level.get(); }

SimSpace *game_space() { return space.get(); }

const LevelRenderer &game_level_renderer() { return renderer; }

bool game_walking() { return ragdoll_moving; }

bool game_goal_reached() { return reached_goal; }

unsigned int game_level_time() { return level_msec(); }

bool game_init() { return true; }

void game_start()
{
    glutDisplayFunc(disp);
    glutKeyboardFunc(keyb);
    glutSpecialFunc(skeyb);
    glutSpecialUpFunc(skeyb_up);
    glutIdleFunc(idle);

    space = std::make_unique<SimSpace>();
    set_up_screen_space(space.get(), Vector2(0, -3));
    space->set_update_interval(0.02f);
    space->set_max_steps(max_steps_per_frame);

    level = std::make_unique<Level>();
    level->set_space(space.get());

    const char *chosen = fdlg_get_chosen_fname();
    const std::string name = chosen ? chosen : slot_path(0);
    playing = level->load(name.c_str());
    if (!playing) {
        show_message("failed to load level!", 2000, -1);
        return;
    }

    rag->add_to_space(space.get());
    rag->set_color(get_color(get_player_color()));
    drop();
    fall_out_y = lowest_point(level.get()) - fall_out_depth;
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

    rag->remove_from_space(space.get());
    renderer.forget();
    level.reset();
    space.reset();
    glutSetCursor(1);
}
