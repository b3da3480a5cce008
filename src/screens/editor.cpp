// Level editor: one level and one (never stepped) physics space for the
// whole run; strokes follow the pointer while the left button is held.
#include "editor.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <vorn/gl.h>
#include <dromble/dromble.h>

#include "chalk_sound.h"
#include "confirm.h"
#include "constants.h"
#include "level.h"
#include "level_renderer.h"
#include "loading.h"
#include "message.h"
#include "options.h"
#include "palette.h"
#include "parts.h"
#include "redraw.h"
#include "polyline.h"
#include "ragdoll.h"
#include "shell_state.h"
#include "screen_space.h"
#include "session.h"
#include "sdlglut.h"
#include "slotfile.h"
#include "sound.h"
#include "text.h"
#include "thumbnail.h"

namespace {

const float stroke_width = 0.04f;
const float stroke_min_dist = 0.05f;
const int cursor_normal = 9;
const int cursor_placing = 13;

// The level in its space, made once, and its two halves for short.
std::unique_ptr<LevelWorld> world;
Level *level;
SimSpace *space;
PolyLine *cur_line;
int cur_col;
bool collidable_crayle = true;
float pan;
int pan_prev_x = -1;
// The pointer moved the view while the middle button (GP2X Y) was held: its
// release is the end of a pan, not a tap.
bool pan_moved;
bool setting_start, setting_end;
bool have_ragdoll;
Vector2 preview_at;  // where the ragdoll preview hangs
bool show_help;
// The stroke-kind view: decorative strokes drawn dimmer, so the player sees
// what the ragdoll will stand on.
bool dim_decorative;
const float dim_factor = 0.3f;
// The screen's drawing of the backdrop and the level, with its caches.
LevelRenderer renderer;
bool resume_from_filedlg;
// The game was started from here (try key): coming back resumes the editor
// as it was, view included.
bool resume_from_game;
// A large level loads over several frames behind the loading frame: its
// segments go into the space, its strokes' totals are summed (for the
// limits while drawing), then its first frame is recorded. Any key or
// button finishes the load at once.
enum class Loading { none, segments, totals, first_frame };
// Strokes summed a frame (about 0.2 M instructions each on the handheld:
// double precision in software).
const size_t loading_totals_strokes = 16 * loading_slices;
Loading loading = Loading::none;
Thumbnail thumb;  // the one waiting to be saved; no pixels for none

// ---- undo ----

// One step the undo key takes back.
struct UndoStep {
    enum Kind { STROKE, CLEAR, MARKERS } kind;
    // CLEAR: the level file bytes of the level before it was cleared
    std::vector<unsigned char> level;
    // MARKERS: both markers before the placement
    bool start_set, end_set;
    Vector2 start_pos, end_pos;
};

// Steps kept: at least this many, and the levels kept for undoing clears
// together take at most undo_bytes (the oldest steps go first; the newest
// step is always kept).
const size_t undo_steps = 100;
const size_t undo_bytes = 32u << 20;

std::deque<UndoStep> history;
size_t history_bytes;

// Level content (file bytes, positions of unset markers zeroed) at the last
// load or save; the level at program start is empty.
std::vector<unsigned char> clean_content;
bool clean_known;

// Limits while drawing: totals of the finished strokes when the current
// stroke began, and of the current stroke (its segments and cells counted as
// if it were collidable).
LevelTotals base_totals;
LevelTotals stroke_totals;
bool stroke_stopped;

// The help overlay (h): every control the handlers below answer to, and
// nothing else; GP2X buttons in brackets.
const char *const help_text_lines[] = {"drag left button (R): draw",
                                       "drag middle button (Y): pan",
                                       "tab (A): collidable / decoration",
                                       "1-8, ` (click): crayon colour",
                                       "d: dim decoration",
                                       "home/f1 (vol-): place start",
                                       "end/f2 (vol+): place goal",
                                       "space: ragdoll preview",
                                       "t (tap Y): try the level",
                                       "u (B): undo",
                                       "c (L): clear, press twice",
                                       "s (select): save   l (start): load",
                                       "h: this help",
                                       "esc (X): back to the menu",
                                       nullptr};

// The view the editor shows the level through.
View current_view()
{
    View v;
    v.pan = pan;
    v.aspect = aspect;
    v.width = width;
    v.height = height;
    return v;
}

Vector2 pointer_to_world(int x, int y) { return current_view().pixel_to_world(x, y); }

void push_undo(UndoStep &&step)
{
    history_bytes += step.level.size();
    history.push_back(std::move(step));
    while (history.size() > 1 && (history.size() > undo_steps || history_bytes > undo_bytes)) {
        history_bytes -= history.front().level.size();
        history.pop_front();
    }
}

void forget_history()
{
    history.clear();
    history_bytes = 0;
}

void finish_stroke();

// Takes back the last step; a stroke being drawn is finished first, so it
// is the one taken back.
void undo()
{
    finish_stroke();
    if (history.empty()) {
        show_message("nothing to undo", 2000, -1);
        return;
    }
    UndoStep step = std::move(history.back());
    play_sound(Sound::Undo);
    history.pop_back();
    history_bytes -= step.level.size();
    switch (step.kind) {
    case UndoStep::STROKE:
        level->remove_last_finished_line();
        show_message("stroke undone", 2000, -1);
        break;
    case UndoStep::CLEAR:
        level->from_bytes(step.level);
        show_message("clear undone", 2000, -1);
        break;
    case UndoStep::MARKERS:
        level->set_markers(step.start_set, step.start_pos, step.end_set, step.end_pos);
        show_message("marker undone", 2000, -1);
        break;
    }
}

UndoStep marker_step()
{
    UndoStep step;
    step.kind = UndoStep::MARKERS;
    step.start_set = level->is_start_set();
    step.end_set = level->is_end_set();
    step.start_pos = level->get_start();
    step.end_pos = level->get_end();
    return step;
}

bool level_empty() { return level->get_finished_line_count() == 0 && !level->is_start_set() && !level->is_end_set(); }

// What a save would write, with the positions of unset markers (which the
// file keeps but nobody sees) zeroed.
std::vector<unsigned char> content()
{
    std::vector<unsigned char> b;
    level->write_bytes(&b);
    if (b.size() >= 28) {
        size_t t = b.size() - 24;
        if (!level->is_start_set()) {
            std::memset(&b[t], 0, 8);
        }
        if (!level->is_end_set()) {
            std::memset(&b[t + 8], 0, 8);
        }
    }
    return b;
}

void mark_clean()
{
    clean_content = content();
    clean_known = true;
}

void clear_level()
{
    if (!level_empty() && !confirm_again(CONFIRM_CLEAR, 0, "clear the level?\npress again to clear")) {
        return;
    }
    UndoStep step;
    step.kind = UndoStep::CLEAR;
    bool had_content = !level_empty();
    if (had_content) {
        level->to_bytes(&step.level);
    }
    // The stroke being drawn goes with the rest; forget it.
    cur_line = nullptr;
    level->reset();
    if (had_content) {
        push_undo(std::move(step));
    }
    show_message("level cleared", 2000, -1);
}

// ---- limits while drawing ----

// The finished strokes' totals, kept between strokes with the revisions of
// the strokes they count (unique in a run): summing every point in double
// at each press cost the handheld ~5 M instructions on a 40-stroke level.
// Strokes added since are summed onto them; any other change (undo, a load,
// a clear) sums the level anew.
LevelTotals totals_kept;
std::vector<unsigned long long> totals_revisions;

// Sums up to max_strokes strokes onto the kept totals; true when they
// count every finished stroke.
bool sum_totals(size_t max_strokes)
{
    const size_t n = (size_t)level->get_finished_line_count();
    bool prefix = n >= totals_revisions.size();
    for (size_t i = 0; prefix && i < totals_revisions.size(); i++) {
        prefix = level->get_line((int)i)->get_revision() == totals_revisions[i];
    }
    if (!prefix) {
        totals_kept = LevelTotals();
        totals_revisions.clear();
    }
    for (size_t i = totals_revisions.size(), end = std::min(n, i + max_strokes); i < end; i++) {
        level->add_line_totals((int)i, &totals_kept);
        totals_revisions.push_back(level->get_line((int)i)->get_revision());
    }
    return totals_revisions.size() == n;
}

LevelTotals finished_totals()
{
    sum_totals(SIZE_MAX);
    return totals_kept;
}

void begin_stroke_limits()
{
    base_totals = finished_totals();
    stroke_totals = LevelTotals();
    stroke_stopped = false;
}

// What is over a limit with the current stroke finished as colid, or null.
const char *stroke_problem(const LevelTotals &stroke, bool colid)
{
    LevelTotals t = base_totals;
    t.strokes += 1;
    t.points += stroke.points;
    t.length += stroke.length;
    if (colid) {
        t.segments += stroke.segments;
        t.cells += stroke.cells;
    }
    return t.problem();
}

void stop_stroke(const char *why)
{
    if (!stroke_stopped) {
        std::string msg = std::string("the stroke stops here:\n") + why;
        show_message(msg.c_str(), 3000, -1);
    }
    stroke_stopped = true;
}

// What keeps a new stroke from getting even one segment, or null: a click
// would then leave a stroke of a single point, so it draws nothing. The
// smallest segment a drag adds is stroke_min_dist long and covers a hash
// cell.
const char *press_problem()
{
    LevelTotals one_segment;
    one_segment.points = 2;
    one_segment.segments = 1;
    one_segment.length = stroke_min_dist;
    one_segment.cells = 1;
    return stroke_problem(one_segment, collidable_crayle);
}

// Adds pt to the stroke being drawn unless it lies closer than min_dist to
// its last point or would take the level past a limit of the level file
// (the stroke then stops growing, with a message).
void grow_stroke(const Vector2 &pt, float min_dist)
{
    int n = cur_line->get_point_count();
    if (n > 0) {
        Vector2 d = pt - cur_line->get_point(n - 1);
        if (d.length_sq() < min_dist * min_dist) {
            return;
        }
    }
    if (stroke_stopped) {
        return;
    }
    if (!LevelTotals::point_in_range(pt)) {
        stop_stroke("too far out");
        return;
    }
    LevelTotals t = stroke_totals;
    if (n > 0) {
        t.add_step(cur_line->get_point(n - 1), pt, true);
    } else {
        t.points++;
    }
    if (const char *why = stroke_problem(t, collidable_crayle)) {
        stop_stroke(why);
        return;
    }
    stroke_totals = t;
    cur_line->add_point(pt, 0);
}

void release_thumb() { thumb = Thumbnail(); }

// Keeps the frame shown last as the thumbnail waiting to be saved (an
// earlier one stays when there is no frame yet).
void capture_thumb()
{
    Thumbnail shot = capture_thumbnail();
    if (!shot.pixels.empty()) {
        thumb = std::move(shot);
    }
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
    const double max_step = 0.058;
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
    glLoadIdentity();
    glScalef(aspect, 1, 1);

    glBegin(GL_QUADS);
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
    for (int i = 0; help_text_lines[i]; i++) {
        set_text_pos(0.2f, y);
        print_string(help_text_lines[i]);
        // Each line position: previous one plus the double step, rounded to float once.
        y = (float)((double)y + step);
    }
}

// The backdrop and the level, with the decorative strokes dimmed while the
// stroke-kind view is on; leaves the view's model-view matrix current.
void draw_level() { frame_drawing().static_layer(renderer, level, current_view(), dim_decorative ? dim_factor : 1.0f); }

// One frame's changes, before it is drawn: the level learns where the
// ragdoll preview stands (nothing in the editor moves by itself).
void update()
{
    if (have_ragdoll) {
        level->set_char_pos(rag->get_position());
    }
}

void draw()
{
    draw_level();
    if (have_ragdoll) {
        frame_drawing().ragdoll(*rag);
    }

    draw_text();
    if (show_help) {
        draw_help();
    }
    draw_msg();
    glutSwapBuffers();
}

// A step of a staged load (see Loading), a frame's work. The first frame's
// record needs every piece to begin in the drawing state that frame begins
// in: the loading frame is drawn again before each piece and after the
// last.
void load_step()
{
    if (loading == Loading::segments) {
        if (level->finish_loading(loading_segment_steps)) {
            loading = Loading::totals;
        }
    } else if (loading == Loading::totals) {
        if (sum_totals(loading_totals_strokes)) {
            loading = Loading::first_frame;
            show_loading_frame();
        }
    } else {
        if (renderer.prepare(level, current_view(), dim_decorative ? dim_factor : 1.0f, loading_fragments)) {
            loading = Loading::none;
        }
        show_loading_frame();
    }
}

void end_loading()
{
    if (loading != Loading::none) {
        level->finish_loading(SIZE_MAX);
        loading = Loading::none;
    }
}

void disp()
{
    if (loading != Loading::none) {
        load_step();
        return;
    }
    update();
    draw();
}

void idle()
{
    if (loading != Loading::none) {
        glutPostRedisplay();
        return;
    }
    chalk_sound_tick(cur_line && !stroke_stopped);
    redraw_on_change();
}

// Ends the stroke in progress, as a left-button release would: before the
// level is saved, loaded or cleared and before the editor is left, so that
// no stroke stays open behind the player's back (and a later click does not
// join it to a new one).
void finish_stroke()
{
    if (!cur_line) {
        return;
    }
    bool colid = collidable_crayle;
    if (colid && stroke_problem(stroke_totals, true)) {
        // made collidable after it was drawn, and too much so
        show_message("too many collidable strokes:\nthis one is decoration", 3000, -1);
        colid = false;
    }
    level->fin_line(cur_line, colid, cur_col);
    cur_line = nullptr;
    UndoStep step;
    step.kind = UndoStep::STROKE;
    push_undo(std::move(step));
}

// The view stops where what is drawn could still be saved (a level file's
// coordinates are bounded) and drawn (the renderer's fixed point).
float clamp_pan(float p)
{
    const float lim = LevelLimits::max_coord - aspect;
    return std::max(-lim, std::min(p, lim));
}

// Plays the level as it is, unsaved: the game gets its bytes, and comes
// back here with the level, the view and the undo history as they were.
void try_level()
{
    finish_stroke();
    if (!level->to_bytes(&session.editor_level)) {
        show_message("this level cannot be played", 2000, -1);
        return;
    }
    session.play_from_editor = true;
    session.play_campaign = -1;  // no built-in level's progress for this one
    resume_from_game = true;
    pan_prev_x = -1;  // a pan in progress ends here
    switch_state(SCREEN_GAME);
}

void open_dialog(FileDialogMode m)
{
    resume_from_filedlg = true;
    session.unsaved_changes = editor_unsaved_changes();
    session.dialog_mode = m;
    switch_state(SCREEN_SLOT_DIALOG);
}

void keyb(unsigned char key, int, int)
{
    end_loading();
    if (key != 'c' && key != 'C') {
        confirm_forget();
    }
    switch (key) {
    case KEYB_LINE_FEED:  // GP2X B
    case 'u':
    case 'U': undo(); break;
    case KEYB_TAB: collidable_crayle = !collidable_crayle; break;
    case KEYB_ESCAPE:
        finish_stroke();
        if (setting_start || setting_end) {
            setting_start = setting_end = false;
            glutSetCursor(cursor_normal);
        } else {
            switch_state(SCREEN_MENU);
        }
        break;
    case ' ':
        have_ragdoll = true;
        rag->reset();
        // without a start marker: above (0, 0), not above a cleared one
        preview_at = (level->is_start_set() ? level->get_start() : Vector2(0, 0)) + Vector2(0, 1);
        rag->set_position(preview_at);
        break;
    case 't':
    case 'T': try_level(); break;
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7':
    case '8': cur_col = key - '1'; break;
    case KEYB_GRAVE: cur_col = (cur_col + 1) % NUM_PALETTE_COLORS; break;
    case 'c':
    case 'C':
        finish_stroke();
        clear_level();
        break;
    case 'h':
    case 'H': show_help = !show_help; break;
    case 'l':
    case 'L':
        finish_stroke();
        open_dialog(FDLG_LOAD);
        break;
    case 'd':
    case 'D':
        dim_decorative = !dim_decorative;
        show_message(dim_decorative ? "decorative strokes dimmed" : "all strokes as drawn", 2000, -1);
        break;
    case 's':
    case 'S':
        finish_stroke();
        if (dim_decorative) {
            // The thumbnail shows the level as the game does.
            dim_decorative = false;
            disp();
            dim_decorative = true;
        }
        capture_thumb();
        open_dialog(FDLG_SAVE);
        break;
    default: break;
    }
}

void skeyb(int key, int, int)
{
    end_loading();
    switch (key) {
    case SDLK_HOME:
    case SDLK_F1:
        // the release that follows places the marker: it cannot end the
        // stroke being drawn, so the stroke ends here
        finish_stroke();
        show_message("place start point", 2000, -1);
        setting_start = true;
        glutSetCursor(cursor_placing);
        break;
    case SDLK_END:
    case SDLK_F2:
        finish_stroke();
        show_message("place end point", 2000, -1);
        setting_end = true;
        glutSetCursor(cursor_placing);
        break;
    default: break;
    }
}

void mouse(int bn, int state, int x, int y)
{
    end_loading();
    if (bn == GLUT_LEFT_BUTTON) {
        Vector2 pt = pointer_to_world(x, y);
        if (state == GLUT_DOWN) {
            if (setting_start || setting_end) {
                return;
            }
            // A press always starts a new stroke: one still open (its
            // release went astray) ends where it is, never joined to this.
            finish_stroke();
            begin_stroke_limits();
            if (const char *why = press_problem()) {
                std::string msg = std::string("no room for another stroke:\n") + why;
                show_message(msg.c_str(), 3000, -1);
                return;
            }
            auto line = std::make_unique<PolyLine>();
            line->set_color(get_color(cur_col));
            line->set_width(stroke_width);
            cur_line = level->add_line(std::move(line));
            grow_stroke(pt, 0);
        } else if (setting_start) {
            UndoStep step = marker_step();
            if (level->set_start(pt)) {
                push_undo(std::move(step));
                setting_start = false;
                glutSetCursor(cursor_normal);
            } else {
                show_message("invalid placement, try again", 2000, -1);
            }
        } else if (setting_end) {
            UndoStep step = marker_step();
            if (level->set_end(pt)) {
                push_undo(std::move(step));
                setting_end = false;
                glutSetCursor(cursor_normal);
            } else {
                show_message("invalid placement, try again", 2000, -1);
            }
        } else if (cur_line) {
            finish_stroke();
        }
    } else if (bn == GLUT_MIDDLE_BUTTON) {
        // A press and release that did not move the view is a tap: the
        // GP2X's try button (the handheld has no button left for it).
        const bool tap = state != GLUT_DOWN && pan_prev_x >= 0 && !pan_moved;
        pan_prev_x = state == GLUT_DOWN ? x : -1;
        pan_moved = false;
        if (tap && !cur_line && !setting_start && !setting_end) {
            try_level();
        }
    }
}

void motion(int x, int y)
{
    if (cur_line) {
        const Vector2 pt = pointer_to_world(x, y);
        grow_stroke(pt, stroke_min_dist);
        chalk_sound_pointer(pt.x, pt.y);
    }
    if (pan_prev_x >= 0) {
        pan_moved = pan_moved || x != pan_prev_x;
        // Half the window in whole pixels (integer division on purpose).
        pan = clamp_pan(pan + (float)(pan_prev_x - x) / (float)(width / 2));  // NOLINT(bugprone-integer-division)
        pan_prev_x = x;
    }
}

// Saves the level and its thumbnail into the slot file `name`, saying why
// when that fails.
void save_level(const char *name)
{
    std::string why;
    if (save_level_slot(*level, name, thumb, &why)) {
        mark_clean();
        show_message("level saved", 2000, -1);
        return;
    }
    std::string msg = "failed to save level\n" + why;
    show_message(msg.c_str(), 3000, -1);
}

void resume()
{
    const std::string slot_file = session_slot_path(session.dialog_slot);
    const char *name = slot_file.empty() ? nullptr : slot_file.c_str();
    FileDialogMode m = session.dialog_mode;
    if (name) {
        if (m == FDLG_LOAD) {
            const bool staged = show_loading_frame_for(name);
            if (level->load(name, staged)) {
                loading = staged ? Loading::segments : Loading::none;
                if (!staged) {
                    // Summed now, within the load's frame, instead of at
                    // the first press of a stroke.
                    finished_totals();
                }
                // Loading replaced every stroke, the unfinished one too.
                cur_line = nullptr;
                forget_history();
                mark_clean();
                show_message("level loaded", 2000, -1);
            } else {
                show_message("failed to load level", 2000, -1);
            }
        } else {
            save_level(name);
        }
    }
    release_thumb();
    resume_from_filedlg = false;
}

}  // namespace

Level *editor_level() { return level; }

SimSpace *editor_space() { return space; }

float editor_pan() { return pan; }

const LevelRenderer &editor_level_renderer() { return renderer; }

int editor_color() { return cur_col; }

bool editor_collidable() { return collidable_crayle; }

bool editor_dims_decorative() { return dim_decorative; }

bool editor_help_shown() { return show_help; }

const char *const *editor_help_lines() { return help_text_lines; }

bool editor_placing_start() { return setting_start; }

bool editor_placing_end() { return setting_end; }

bool editor_loading() { return loading != Loading::none; }

bool editor_unsaved_changes()
{
    if (level_empty()) {
        return false;  // nothing that could be lost
    }
    return !clean_known || content() != clean_content;
}

size_t editor_undo_steps() { return history.size(); }

size_t editor_undo_bytes() { return history_bytes; }

void editor_forget_undo()
{
    forget_history();
    mark_clean();
}

bool editor_init()
{
    if (!world) {
        world = std::make_unique<LevelWorld>(Vector2(0, -5));
        level = world->level();
        space = world->space();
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

    rag->add_to_space(space);
    rag->set_color(get_color(get_player_color()));

    if (resume_from_game) {
        // Back from trying the level: everything as it was.
        resume_from_game = false;
        session.play_from_editor = false;
        session.editor_level.clear();
        if (setting_start || setting_end) {
            glutSetCursor(cursor_placing);
        }
        if (have_ragdoll) {
            rag->reset();
            rag->set_position(preview_at);
        }
        return;
    }
    if (!resume_from_filedlg) {
        pan = 0;
        return;
    }
    resume();
}

void editor_stop()
{
    end_loading();
    finish_stroke();
    if (!resume_from_filedlg) {
        // the dialog was told before the stroke in progress was finished
        session.unsaved_changes = editor_unsaved_changes();
    }
    rag->remove_from_space(space);
    renderer.forget();
    glutKeyboardFunc(nullptr);
    glutSpecialFunc(nullptr);
    glutMouseFunc(nullptr);
    glutMotionFunc(nullptr);
    glutIdleFunc(nullptr);
    glutSetCursor(1);
}
