// Game screen: loads the chosen level into a fresh physics space, drops the
// ragdoll above the start point and lets the player walk it to the goal.
#include "game.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include <vorn/gl.h>
#include <dromble/dromble.h>

#include "campaign.h"
#include "constants.h"
#include "game_sound.h"
#include "level.h"
#include "level_renderer.h"
#include "loading.h"
#include "message.h"
#include "options.h"
#include "palette.h"
#include "parts.h"
#include "polyline.h"
#include "ragdoll.h"
#include "shell_state.h"
#include "screen_space.h"
#include "session.h"
#include "settings_keep.h"
#include "sdlglut.h"
#include "slotfile.h"
#include "sound.h"
#include "text.h"
#include "thumb_cache.h"
#include "walker.h"

namespace {

// How long "well done!" shows.
const unsigned int goal_pause = 4000;
// A figure in the simulation can get up and walk once its torso has moved
// slower than calm_speed and turned slower than calm_spin for calm_ms: it
// has landed and stopped tumbling.
const float calm_speed = 0.3f;
const float calm_spin = 2.0f;
const unsigned int calm_ms = 100;
// The drop ends on the figure's feet: dropped upright, it is caught standing
// when its torso comes within the standing height of the ground below it
// (and land_slack: a frame's fall at the speed of a drop from the top of
// the view), as long as it is still upright (torso within land_tilt
// radians of upright) and has not bounced.
const float land_slack = 0.07f;
const float land_tilt = 0.3f;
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
const float physics_step = 0.02f;

// The attempt's level in its own space (null between attempts), and its two
// halves for short.
std::unique_ptr<LevelWorld> world;
Level *level;
SimSpace *space;
// World x at the centre of the view drawn, and of the view the next update
// moves to: the torso's x at the last update (the view follows the torso one
// frame behind).
float pan;
float next_pan;
unsigned int start_time;
float prev_sec;
// After the goal: reached_goal is set when the goal test passes, and
// exit_started holds the level time (ms) at which it passed.
bool reached_goal;
unsigned int exit_started;
// The walk keys held (whatever the figure is doing), and whether the walker
// has the figure (out of the simulation: getting up, walking or standing).
bool left_key, right_key;
bool ragdoll_moving;
std::unique_ptr<Walker> walker;
// How long the figure in the simulation has been calm (ms).
unsigned int calm_for;
// The figure is falling from the drop and has not touched ground yet.
bool dropping;
// False after a failed load: the screen then shows the empty level and only
// Esc does anything.
bool playing;
// The screen's drawing of the backdrop and the level, with its caches.
LevelRenderer renderer;
// A large level loads over several frames behind the loading frame: first
// its segments go into the space, then its first frame is recorded; the
// level starts after. A key pressed meanwhile skips the opening look.
enum class Loading { none, segments, first_frame };
Loading loading = Loading::none;
bool staged_start;
bool key_while_loading;

// Level time of the frame being drawn; a fall started by move() is dated by it.
unsigned int frame_msec;
// The time the top line shows in that frame: the level time, or the time the
// goal was reached.
unsigned int shown_msec;
// Torso height below which the ragdoll has fallen out of the level.
float fall_out_y;

// The screen the game was entered from (a restart or the next level keeps
// it): Esc goes back there.
int came_from = SCREEN_MENU;
// The level file played, and its name on the top line.
std::string level_path;
std::string level_title;
// After the goal: the time taken, the best time (-1 for none) and whether
// this was a new best time.
unsigned int goal_ms;
long goal_best;
bool goal_new_best;
// Best times of levels that are not built-in (a slot's), for this run
// only: by file, forgotten when the file changes.
struct RunBest {
    FileIdentity id;
    unsigned int ms;
};
std::map<std::string, RunBest> run_best;

// ---- finding the goal ----
//
// At the start of a level whose goal lies outside the first view, the view
// travels to the goal, rests there and comes back (the opening look); any
// key or button ends it at once. Nothing moves meanwhile: the figure waits
// at the drop, the clock stands at 0 and starts when the look ends, as if
// the level had started then. While the goal is outside the view an arrow
// at the frame's edge points to it.

// The look's travel speed (world units a second) and the time each way
// takes at least and at most (ms), and its rest at the goal.
const float look_speed = 4.0f;
const unsigned int look_leg_min = 400;
const unsigned int look_leg_max = 1000;
const unsigned int look_rest = 600;
// The arrow: its length and half width, and its tip's distance from the
// frame's edge (world units); its dark rim's width.
const float arrow_len = 0.16f;
const float arrow_half = 0.08f;
const float arrow_margin = 0.05f;
const float arrow_rim = 0.025f;

// The look is running: started (window clock ms) at look_from, each way
// taking look_leg ms, from the pan look_home to look_goal and back.
bool looking;
unsigned int look_from;
unsigned int look_leg;
float look_home, look_goal;

unsigned int level_msec()
{
    return looking || loading != Loading::none ? 0 : (unsigned int)glutGet(GLUT_ELAPSED_TIME) - start_time;
}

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
    game_sound_reset();
    dropping = true;
}

// The walker hands the figure back to the simulation, moving as it walked.
void hand_back()
{
    if (ragdoll_moving) {
        rag->set_motion(Vector2((float)walker->facing_dir() * Walker::speed, 0));
        rag->add_to_space(space);
        ragdoll_moving = false;
    }
    calm_for = 0;
}

// The ragdoll fell out of the level: a new drop at the start, the clock
// starts again. Walk keys still held walk again once it has landed.
void start_again()
{
    hand_back();
    drop();
    start_time = (unsigned int)glutGet(GLUT_ELAPSED_TIME);
    prev_sec = 0;
    frame_msec = 0;
    space->restart_clock(0);
    show_message("fell out! try again", 3000, -1);
    play_sound(Sound::FellOut);
}

// The direction the held keys ask for: -1, +1, or 0 for neither or both.
int held_direction() { return (right_key ? 1 : 0) - (left_key ? 1 : 0); }

// One frame of walking, dt seconds. The figure in the simulation gets up
// once a direction is held and it lies calm on ground it can stand on; the
// walker then has it until the ground gives out ahead, and hands it back.
void walk(float dt)
{
    const int dir = held_direction();
    if (!ragdoll_moving) {
        Vector2 footing;
        Body *torso = rag->get_body(BP_TORSO);
        if (dropping && (std::fabs(torso->get_angle()) > land_tilt || torso->get_velocity().y > 0.5f)) {
            dropping = false;  // knocked over or bounced: a tumble
        }
        if (dropping && walker->find_footing(rag, &footing, 1.0f) &&
            torso->get_position().y - footing.y <= Walker::stand_height() + land_slack) {
            // Landed on its feet: it stands.
            dropping = false;
            game_sound_landed(-torso->get_velocity().y, level_msec());
            rag->remove_from_space(space);
            ragdoll_moving = true;
            walker->rise(rag, footing, Walker::land_time);
            return;
        }
        if (dir != 0 && calm_for >= calm_ms && walker->find_footing(rag, &footing)) {
            rag->remove_from_space(space);
            ragdoll_moving = true;
            walker->rise(rag, footing);
        }
        return;
    }
    // After a stall the walk goes on as the physics does, by at most
    // max_steps_per_frame steps (0.2 s), not across the level in one frame.
    if (!walker->step(rag, dir, std::min(dt, max_steps_per_frame * physics_step))) {
        hand_back();
    }
}

// After the physics step: how long every part has moved slowly.
void track_calm(unsigned int frame_ms)
{
    if (ragdoll_moving) {
        calm_for = 0;
        return;
    }
    const Body *torso = rag->get_body(BP_TORSO);
    const Vector2 v = torso->get_velocity();
    if (v.x * v.x + v.y * v.y > calm_speed * calm_speed || std::fabs(torso->get_angular_velocity()) > calm_spin) {
        calm_for = 0;
        return;
    }
    calm_for = std::min(calm_for + std::min(frame_ms, calm_ms), calm_ms);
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

    // The level's name at the right, a little smaller: long names keep
    // clear of the clock.
    set_text_size(0.8f);
    set_text_pos((float)(0.99 - (double)get_text_width(level_title.c_str())), 0.04f);
    print_string(level_title.c_str());
    set_text_size(1);
}

// The name the top line gives the level played: a built-in level's own, a
// slot's label, or nothing.
std::string title_of(const std::string &path)
{
    if (session.play_campaign >= 0 && session.play_campaign < campaign_level_count()) {
        return campaign_level(session.play_campaign).name;
    }
    for (int s = 0; s < 8; s++) {
        if (path == session_slot_path(s)) {
            return "level " + std::to_string(s + 1);
        }
    }
    return "";
}

// The goal reached in ms: the best time kept (a built-in level's in the
// progress file, another's for this run) and the words under "well done!".
void record_goal(unsigned int ms, const std::string &path)
{
    goal_ms = ms;
    if (session.play_campaign >= 0 && session.play_campaign < campaign_level_count()) {
        const char *key = campaign_level(session.play_campaign).key;
        goal_new_best = progress_record(key, ms);
        goal_best = progress_best(key);
        return;
    }
    FileIdentity id;
    if (!file_identity(path.c_str(), &id)) {
        goal_new_best = false;
        goal_best = -1;
        return;
    }
    auto it = run_best.find(path);
    if (it == run_best.end() || it->second.id != id || ms < it->second.ms) {
        goal_new_best = it != run_best.end() && it->second.id == id;
        run_best[path] = {id, ms};
    } else {
        goal_new_best = false;
    }
    goal_best = (long)run_best[path].ms;
}

// Under "well done!": the time, the best time, "new best!" and the keys.
void draw_after_goal()
{
    bind_font(crayle_font);
    char t[64], line[96];
    game_time_text(goal_ms, t);
    snprintf(line, sizeof line, "time %s", t);
    const float ys[] = {0.66f, 0.74f, 0.82f, 0.93f};
    auto centred = [](const char *s, float y) {
        set_text_pos((float)(0.5 - 0.5 * (double)get_text_width(s)), y);
        print_string(s);
    };
    set_text_color(1, 1, 1, 1);
    centred(line, ys[0]);
    if (goal_best >= 0) {
        game_time_text((unsigned int)goal_best, t);
        snprintf(line, sizeof line, "best %s", t);
        centred(line, ys[1]);
    }
    if (goal_new_best) {
        const Color &c = get_color(COLOR_SELECTED);
        set_text_color(c.x, c.y, c.z, 1);
        centred("new best!", ys[2]);
    }
    set_text_color(0.8f, 0.8f, 0.8f, 1);
    set_text_size(0.7f);
    centred(came_from == SCREEN_EDITOR ? "Enter: back to the editor   r: again"
                                       : "Enter: next level   r: again   Esc: levels",
            ys[3]);
    set_text_size(1);
}

// Leaves the game for the screen it came from (Esc while playing).
void leave() { switch_state(came_from >= 0 && came_from != SCREEN_GAME ? came_from : SCREEN_MENU); }

// After the goal: Esc back to the level select (or the editor it was tried
// from), Enter on to the next built-in level (after the last, and for a
// level of the player's, the level select).
void leave_after_goal() { switch_state(came_from == SCREEN_EDITOR ? SCREEN_EDITOR : SCREEN_LEVEL_SELECT); }

void next_level()
{
    const int next = session.play_campaign + 1;
    if (session.play_campaign >= 0 && next < campaign_level_count()) {
        session.play_campaign = next;
        session.play_path = campaign_level_path(next);
        switch_state(SCREEN_GAME);
    } else {
        leave_after_goal();
    }
}

// The middle of the goal marker's cross.
Vector2 goal_centre() { return level->get_end() + Vector2(0, 0.025f); }

// The goal's marker is (its middle lies) inside the view at view_pan.
bool goal_in_view(float view_pan)
{
    const Vector2 g = goal_centre();
    return std::fabs(g.x - view_pan) <= aspect && std::fabs(g.y) <= 1.0f;
}

// Starts the opening look when the level has a goal outside the first view;
// false when there is nothing to look at.
bool look_begin()
{
    if (!level->is_end_set() || goal_in_view(pan)) {
        return false;
    }
    looking = true;
    look_from = (unsigned int)glutGet(GLUT_ELAPSED_TIME);
    look_home = pan;
    // Far enough to have the goal in view (a goal above or below the
    // frame's height is shown by the arrow at the end of the way).
    look_goal = goal_centre().x;
    const float way = std::fabs(look_goal - look_home);
    const double ms = (double)way / (double)look_speed * 1000.0;
    look_leg = ms < (double)look_leg_min ? look_leg_min : ms > (double)look_leg_max ? look_leg_max : (unsigned int)ms;
    return true;
}

// Ends the look (when it is over, or skipped): the view back at the drop,
// and the level starts now.
void look_end()
{
    if (!looking) {
        return;
    }
    looking = false;
    pan = next_pan = look_home;
    start_time = (unsigned int)glutGet(GLUT_ELAPSED_TIME);
    frame_msec = 0;
    prev_sec = 0;
    show_message("Go!", 3000, -1);
}

// A frame of the look: the view's pan for it; false once it is over (it
// has ended then, and the frame plays).
bool look_frame()
{
    if (!looking) {
        return false;
    }
    const unsigned int t = (unsigned int)glutGet(GLUT_ELAPSED_TIME) - look_from;
    if (t >= 2 * look_leg + look_rest) {
        look_end();
        return false;
    }
    // Smooth start and stop each way.
    float u = 1.0f;
    if (t < look_leg) {
        u = (float)t / (float)look_leg;
    } else if (t >= look_leg + look_rest) {
        u = 1.0f - (float)(t - look_leg - look_rest) / (float)look_leg;
    }
    const float e = u * u * (3.0f - 2.0f * u);
    pan = next_pan = look_home + (look_goal - look_home) * e;
    shown_msec = 0;
    return true;
}

// Any button ends the look.
void look_mouse(int, int state, int, int)
{
    if (state == GLUT_DOWN) {
        look_end();
    }
}

// The arrow at the frame's edge towards a goal outside the view (drawn over
// the frame with the view's matrix current; the drawing state is left as
// it was, so the kept frames of the static layer stay valid).
void draw_goal_arrow(const View &view)
{
    if (!playing || !level->is_end_set() || goal_in_view(view.pan)) {
        return;
    }
    const Vector2 g = goal_centre();
    const float dx = g.x - view.pan, dy = g.y;
    // Where the line from the frame's middle to the goal leaves the frame
    // drawn in by the margin: the arrow's tip.
    const float ix = view.aspect - arrow_margin, iy = 1.0f - arrow_margin;
    float k = 1e30f;
    if (dx != 0) {
        k = std::min(k, ix / std::fabs(dx));
    }
    if (dy != 0) {
        k = std::min(k, iy / std::fabs(dy));
    }
    const float len = std::sqrt(dx * dx + dy * dy);
    const Vector2 dir(dx / len, dy / len), side(-dir.y, dir.x);
    const Vector2 tip(view.pan + dx * k, dy * k);
    const Vector2 base = tip - dir * arrow_len;

    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glBegin(GL_TRIANGLES);
    // The dark rim, then the arrow in the goal marker's red.
    const Vector2 rtip = tip + dir * (arrow_rim * 2.0f), rbase = base - dir * arrow_rim;
    const float rhalf = arrow_half + arrow_rim * 2.0f;
    glColor4f(0.08f, 0.08f, 0.08f, 1.0f);
    glVertex2f(rtip.x, rtip.y);
    glVertex2f(rbase.x + side.x * rhalf, rbase.y + side.y * rhalf);
    glVertex2f(rbase.x - side.x * rhalf, rbase.y - side.y * rhalf);
    glColor4f(0.85f, 0.3f, 0.2f, 1.0f);
    glVertex2f(tip.x, tip.y);
    glVertex2f(base.x + side.x * arrow_half, base.y + side.y * arrow_half);
    glVertex2f(base.x - side.x * arrow_half, base.y - side.y * arrow_half);
    glEnd();
    glPopAttrib();
}

// The view of the frame drawn now.
View current_view()
{
    View view;
    view.pan = pan;
    view.aspect = aspect;
    view.width = width;
    view.height = height;
    return view;
}

// The level is in the space: the figure joins it and drops.
void begin_level()
{
    rag->add_to_space(space);
    rag->set_color(get_color(get_player_color()));
    walker = std::make_unique<Walker>(level);
    calm_for = 0;
    frame_msec = 0;
    drop();
    fall_out_y = lowest_point(level) - fall_out_depth;
}

// The level starts: the clock, and the opening look unless a key was
// pressed while it loaded.
void begin_play()
{
    start_time = (unsigned int)glutGet(GLUT_ELAPSED_TIME);
    if (!key_while_loading && look_begin()) {
        glutMouseFunc(look_mouse);
    } else {
        show_message("Go!", 3000, -1);
    }
}

// A step of the start (see Loading), a frame's work. The first frame's
// record needs every piece to begin in the drawing state that frame begins
// in: the loading frame is drawn again before each piece and after the
// last.
void load_step()
{
    if (loading == Loading::segments) {
        if (!level->finish_loading(loading_segment_steps)) {
            return;
        }
        begin_level();
        if (!staged_start) {
            loading = Loading::none;
            begin_play();
            return;
        }
        loading = Loading::first_frame;
        show_loading_frame();
        return;
    }
    if (renderer.prepare(level, current_view(), 1.0f, loading_fragments)) {
        loading = Loading::none;
        begin_play();
    }
    show_loading_frame();
}

// One frame's changes to the world, before anything is drawn: a fall out of
// the level, the clock, walking, the goal test and the physics step, then
// the view. After the goal nothing moves until a key leaves or restarts.
// Always true (the screen is still current).
bool update()
{
    if (loading != Loading::none) {
        load_step();
        return false;
    }
    if (look_frame()) {
        return true;
    }
    if (playing && !reached_goal && rag->get_body(BP_TORSO)->get_position().y < fall_out_y) {
        start_again();
    }

    unsigned int msec = level_msec();
    const unsigned int frame_ms = msec - frame_msec;
    frame_msec = msec;
    float sec = msec_to_sec(msec);

    if (reached_goal) {
        prev_sec = sec;
    } else {
        const float dt = sec - prev_sec;
        prev_sec = sec;
        if (playing) {
            walk(dt);
        }
    }

    Vector2 torso = rag->get_body(BP_TORSO)->get_position();
    level->set_char_pos(torso);

    if (playing && !reached_goal) {
        Vector2 d = level->get_end() - torso;
        if (level->is_end_set() && d.y > -goal_above && d.y < goal_below && fabsf(d.x) < goal_reach) {
            reached_goal = true;
            exit_started = msec;
            show_message("well done!", goal_pause, -1);
            play_sound(Sound::Cheer);
            record_goal(msec, level_path);
        } else {
            space->update(sec);
            track_calm(frame_ms);
            game_sound_frame(rag, game_striding(), msec);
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
    const View view = current_view();
    frame_drawing().static_layer(renderer, level, view, 1.0f);  // leaves the view's model-view matrix current
    frame_drawing().ragdoll(*rag);
    draw_goal_arrow(view);

    draw_text(shown_msec);
    if (reached_goal) {
        draw_after_goal();
    }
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
    key_while_loading = loading != Loading::none;
    look_end();
    switch (key) {
    case KEYB_ESCAPE: reached_goal ? leave_after_goal() : leave(); break;
    case 'r':
    case 'l':                       // the GP2X Start button
        switch_state(SCREEN_GAME);  // the same level from the start
        break;
    case KEYB_LINE_FEED:
    case KEYB_RETURN:
        if (reached_goal) {
            next_level();
        }
        break;
    default: break;
    }
}

// The walk keys only record what is held; each frame walks accordingly.
void skeyb(int key, int, int)
{
    key_while_loading = loading != Loading::none;
    look_end();
    if (key == SDLK_END || key == SDLK_HOME) {
        options_volume_step(key == SDLK_END ? 1 : -1);
        return;
    }
    if (key == SDLK_RIGHT) {
        right_key = true;
    } else if (key == SDLK_LEFT) {
        left_key = true;
    }
}

void skeyb_up(int key, int, int)
{
    if (key == SDLK_RIGHT) {
        right_key = false;
    } else if (key == SDLK_LEFT) {
        left_key = false;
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

Level *game_level() { return level; }

SimSpace *game_space() { return space; }

const LevelRenderer &game_level_renderer() { return renderer; }

bool game_walking() { return ragdoll_moving; }

bool game_striding() { return ragdoll_moving && walker && walker->moving(); }

bool game_goal_reached() { return reached_goal; }

unsigned int game_level_time() { return level_msec(); }

bool game_looking() { return looking; }

bool game_loading() { return loading != Loading::none; }

float game_pan() { return pan; }

bool game_init() { return true; }

void game_start()
{
    glutDisplayFunc(disp);
    glutKeyboardFunc(keyb);
    glutSpecialFunc(skeyb);
    glutSpecialUpFunc(skeyb_up);
    glutIdleFunc(idle);

    world = std::make_unique<LevelWorld>(Vector2(0, -3));
    level = world->level();
    space = world->space();
    space->set_update_interval(physics_step);
    space->set_max_steps(max_steps_per_frame);

    if (current_state() != SCREEN_GAME) {
        came_from = current_state();
    }
    const std::string chosen = session_slot_path(session.chosen_slot);
    const std::string name = !session.play_path.empty() ? session.play_path : chosen.empty() ? slot_path(0) : chosen;
    level_path = session.play_from_editor ? std::string() : name;
    level_title = session.play_from_editor ? std::string("your level") : title_of(name);
    const bool staged = session.play_from_editor ? show_loading_frame_for(session.editor_level.size())
                                                 : show_loading_frame_for(name.c_str());
    playing =
        session.play_from_editor ? level->from_bytes(session.editor_level, staged) : level->load(name.c_str(), staged);
    if (!playing) {
        show_message("failed to load level!", 2000, -1);
        return;
    }
    glutSetCursor(GLUT_CURSOR_NONE);
    key_while_loading = false;
    staged_start = staged;
    loading = Loading::segments;
    if (!staged) {
        while (loading != Loading::none) {
            load_step();
        }
    }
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
    looking = false;
    exit_started = 0;
    prev_sec = 0;
    left_key = right_key = ragdoll_moving = false;
    playing = false;
    loading = Loading::none;

    walker.reset();
    renderer.forget();
    level = nullptr;
    space = nullptr;
    world.reset();  // the ragdoll leaves the space with it
    glutSetCursor(1);
}
