// Builds the built-in levels (the table in src/world/campaign.cpp) and writes
// each as "<key>.lvl" with its thumbnail "<key>.lvl.png" into the output
// folder, through the slot writer the editor saves with. The thumbnail is
// drawn by the game's own renderer in a 320 x 240 window of SDL's dummy
// driver, as the editor's view shows the level.
//
//   levelgen <game-folder> <out-folder>
//
// <game-folder> holds data/ (the artwork and font the renderer needs). Every
// level is a few strokes made here from straight pieces with a point every
// 0.05 units, as the editor records them; only +, -, * and / on floats, so
// every build machine writes the same bytes.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <dromble/dromble.h>
#include <vorn/gl.h>

#include "backdrop.h"
#include "campaign.h"
#include "level.h"
#include "palette.h"
#include "polyline.h"
#include "screen_space.h"
#include "shell_state.h"
#include "slotfile.h"
#include "startup.h"
#include "thumbnail.h"

namespace {

// A target rather than an upper limit: path() rounds the number of pieces down, so points on a
// straight run sit 0.05 or a little more apart, and a run shorter than 0.05 is left as one piece.
const float step = 0.05f;

// Palette entries the levels use: ground in cool colours, decoration in
// warm ones.
const int green = 1, blue = 2, purple = 3, brown = 4, teal = 5, yellow = 6, red = 7;

// Points along the corners given, one every `step` units (the number of
// points from the length's square, counted up without a square root).
std::vector<Vector2> path(std::initializer_list<Vector2> corners)
{
    std::vector<Vector2> out;
    // Points into the initializer list's own array, which outlives this call's loop, so keeping an
    // address from one pass to the next is valid.
    const Vector2 *prev = nullptr;
    for (const Vector2 &c : corners) {
        if (prev) {
            const Vector2 d = c - *prev;
            const float len2 = d.x * d.x + d.y * d.y;
            // Starting at 1 keeps the division by n below valid and gives even a very short or
            // zero-length piece its end point.
            int n = 1;
            // Finds the largest n with n * step no longer than the piece. For a length of 0.17,
            // len2 is 0.0289: 3 pieces give 0.0225 and fit, 4 give 0.04 and do not, so n is 3 and
            // the points lie about 0.057 apart.
            while ((float)((n + 1) * (n + 1)) * step * step <= len2) {
                n++;
            }
            // k starts at 1 because the previous corner is already in the list; k == n gives the
            // factor 1 and so the corner itself. The next piece measures from the corner as given,
            // not from the last computed point, so rounding does not build up along the path.
            for (int k = 1; k <= n; k++) {
                out.push_back(*prev + d * ((float)k / (float)n));
            }
        } else {
            out.push_back(c);
        }
        prev = &c;
    }
    return out;
}

// Stairs from (x0, y0): `n` treads each `w` wide, each the next `h` higher
// (lower when h < 0), joined by straight risers.
std::vector<Vector2> stairs(float x0, float y0, int n, float w, float h)
{
    // The result is one continuous stroke with n treads but n - 1 risers, so the last tread lies
    // at y0 + (n - 1) * h. Callers that put a goal on it rely on that.
    std::vector<Vector2> out;
    float x = x0, y = y0;
    for (int i = 0; i < n; i++) {
        std::vector<Vector2> tread = path({Vector2(x, y), Vector2(x + w, y)});
        // From the second tread on, its first point sits straight above or below the end of the
        // previous tread. The riser is therefore a single segment of height h, without points
        // every step.
        if (!out.empty()) {
            tread.erase(tread.begin());
            out.push_back(Vector2(x, y));  // the riser
        }
        out.insert(out.end(), tread.begin(), tread.end());
        x += w;
        y += h;
    }
    return out;
}

// Shared by everything drawn here. The colour goes in twice, as the looked-up value on the line
// and as the palette index for fin_line, and both must come from the same col. With colid true the
// stroke is ground, with false it is decoration.
void add(Level *level, const std::vector<Vector2> &pts, int col, bool colid)
{
    auto line = std::make_unique<PolyLine>();
    line->set_color(get_color(col));
    line->set_width(Level::line_width);
    for (const Vector2 &p : pts) {
        line->add_point(p, 0);
    }
    // The level takes ownership of the line here, so `line` is empty afterwards; its colour, width
    // and points have to be set before this.
    level->fin_line(level->add_line(std::move(line)), colid, col);
}

void ground(Level *level, std::initializer_list<Vector2> corners, int col = green)
{
    add(level, path(corners), col, true);
}

void decoration(Level *level, std::initializer_list<Vector2> corners, int col = brown)
{
    add(level, path(corners), col, false);
}

// A dotted line of decoration from x0 to x1 at height y: dashes `dash`
// long with gaps `gap` (narrower than the walk steps across, so only its
// being decoration lets the figure through).
void dotted(Level *level, float x0, float x1, float y, int col = red, float dash = 0.1f, float gap = 0.06f)
{
    // Each dash is a stroke of its own, since a single stroke would join across the gaps. The last
    // one is cut at x1: from -1.25 to 0.2 with the default lengths, the tenth dash starts at 0.19
    // and is only 0.01 long.
    for (float x = x0; x < x1; x += dash + gap) {
        const float e = x + dash < x1 ? x + dash : x1;
        decoration(level, {Vector2(x, y), Vector2(e, y)}, col);
    }
}

// Start and goal markers stand 0.1 above the ground at x.
void start_at(Level *level, float x, float ground_y) { level->set_start(Vector2(x, ground_y + 0.1f)); }
// Nothing looks up the ground under x: the caller passes its height, so moving a level's ground
// means changing its markers as well.
void goal_at(Level *level, float x, float ground_y) { level->set_end(Vector2(x, ground_y + 0.1f)); }

// A small flower and a sun, to show what decoration looks like.
void flower(Level *level, float x, float y)
{
    // y is the height of the ground the stem grows from. The head is a closed diamond from 0.15 to
    // 0.25 above it, with sides so short that path() adds no points between the corners.
    decoration(level, {Vector2(x, y), Vector2(x, y + 0.15f)}, teal);
    decoration(level,
               {Vector2(x, y + 0.15f), Vector2(x - 0.04f, y + 0.2f), Vector2(x, y + 0.25f),
                Vector2(x + 0.04f, y + 0.2f), Vector2(x, y + 0.15f)},
               purple);
}

void sun(Level *level, float x, float y)
{
    // (x, y) is the centre; the first corner is repeated at the end to close the outline.
    decoration(level,
               {Vector2(x - 0.08f, y), Vector2(x, y + 0.08f), Vector2(x + 0.08f, y), Vector2(x, y - 0.08f),
                Vector2(x - 0.08f, y)},
               yellow);
}

void arrow_right(Level *level, float x, float y)
{
    // The shaft and the head are separate strokes because a stroke cannot lift between them. x is
    // the middle of the shaft and its right end is the tip of the head.
    decoration(level, {Vector2(x - 0.15f, y), Vector2(x + 0.15f, y)}, brown);
    decoration(level, {Vector2(x + 0.05f, y + 0.07f), Vector2(x + 0.15f, y), Vector2(x + 0.05f, y - 0.07f)}, brown);
}

void arrow_left(Level *level, float x, float y)
{
    decoration(level, {Vector2(x + 0.15f, y), Vector2(x - 0.15f, y)}, brown);
    decoration(level, {Vector2(x - 0.05f, y + 0.07f), Vector2(x - 0.15f, y), Vector2(x - 0.05f, y - 0.07f)}, brown);
}

// ---- the levels, by key ----

void walk(Level *l)
{
    ground(l, {Vector2(-1.25f, -0.6f), Vector2(1.25f, -0.6f)});
    arrow_right(l, -0.1f, 0.2f);
    sun(l, 0.9f, 0.7f);
    start_at(l, -0.9f, -0.6f);
    goal_at(l, 0.7f, -0.6f);
}

void left(Level *l)
{
    ground(l, {Vector2(-1.25f, -0.6f), Vector2(1.25f, -0.6f)}, blue);
    arrow_left(l, 0.1f, 0.2f);
    flower(l, 0.3f, -0.6f);
    start_at(l, 0.9f, -0.6f);
    goal_at(l, -0.7f, -0.6f);
}

void step_down(Level *l)
{
    // The lower floor begins 0.4 to the left of the upper one's end, so there is ground beneath
    // the edge at -0.2.
    ground(l, {Vector2(-1.25f, 0.0f), Vector2(-0.2f, 0.0f)});
    ground(l, {Vector2(-0.6f, -0.7f), Vector2(1.25f, -0.7f)}, blue);
    start_at(l, -0.9f, 0.0f);
    goal_at(l, 0.8f, -0.7f);
}

void bumps(Level *l)
{
    // One unbroken stroke with three bumps, 0.1, 0.12 and 0.08 high, whose sides are each 0.15
    // wide.
    ground(l,
           {Vector2(-1.25f, -0.6f), Vector2(-0.7f, -0.6f), Vector2(-0.55f, -0.5f), Vector2(-0.4f, -0.6f),
            Vector2(-0.05f, -0.6f), Vector2(0.1f, -0.48f), Vector2(0.25f, -0.6f), Vector2(0.5f, -0.6f),
            Vector2(0.65f, -0.52f), Vector2(0.8f, -0.6f), Vector2(1.25f, -0.6f)},
           teal);
    start_at(l, -1.0f, -0.6f);
    goal_at(l, 1.05f, -0.6f);
}

void cracks(Level *l)
{
    const float y = -0.5f;
    // Four separate strokes at one height, with a crack of 0.08 between neighbours; as a single
    // stroke the cracks would be filled in.
    ground(l, {Vector2(-1.25f, y), Vector2(-0.6f, y)});
    ground(l, {Vector2(-0.52f, y), Vector2(-0.1f, y)}, blue);
    ground(l, {Vector2(-0.02f, y), Vector2(0.4f, y)}, teal);
    ground(l, {Vector2(0.48f, y), Vector2(1.25f, y)}, yellow);
    start_at(l, -1.0f, y);
    goal_at(l, 0.9f, y);
}

void far(Level *l)
{
    ground(l, {Vector2(-1.25f, -0.6f), Vector2(4.6f, -0.6f)});
    arrow_right(l, 0.3f, 0.2f);
    arrow_right(l, 1.9f, 0.2f);
    sun(l, 3.0f, 0.7f);
    flower(l, 2.5f, -0.6f);
    flower(l, 3.6f, -0.6f);
    start_at(l, -0.9f, -0.6f);
    goal_at(l, 4.2f, -0.6f);
}

void slope_up(Level *l)
{
    ground(l, {Vector2(-1.25f, -0.8f), Vector2(-0.7f, -0.8f), Vector2(0.8f, -0.1f), Vector2(1.25f, -0.1f)}, teal);
    start_at(l, -1.0f, -0.8f);
    goal_at(l, 1.0f, -0.1f);
}

void slope_down(Level *l)
{
    ground(l, {Vector2(-1.25f, 0.2f), Vector2(-0.8f, 0.2f), Vector2(0.7f, -0.7f), Vector2(1.25f, -0.7f)}, yellow);
    flower(l, -1.0f, 0.2f);
    start_at(l, -1.05f, 0.2f);
    goal_at(l, 1.0f, -0.7f);
}

void stairs_up(Level *l)
{
    add(l, stairs(-1.25f, -0.8f, 7, 0.3f, 0.14f), yellow, true);
    start_at(l, -1.1f, -0.8f);
    // x = 0.7 falls on the seventh tread, which runs from 0.55 to 0.85; six rises lead up to it,
    // hence the 6. Changing the stairs above means changing this too.
    goal_at(l, 0.7f, -0.8f + 6 * 0.14f);
}

void stairs_down(Level *l)
{
    add(l, stairs(-1.25f, 0.4f, 6, 0.35f, -0.2f), blue, true);
    start_at(l, -1.1f, 0.4f);
    // The sixth tread runs from 0.5 to 0.85 and lies five drops below the first, at -0.6.
    goal_at(l, 0.7f, 0.4f - 5 * 0.2f);
}

void hill(Level *l)
{
    ground(l,
           {Vector2(-1.25f, -0.7f), Vector2(-0.8f, -0.7f), Vector2(-0.1f, -0.1f), Vector2(0.1f, -0.1f),
            Vector2(0.8f, -0.7f), Vector2(1.25f, -0.7f)},
           green);
    sun(l, 0.0f, 0.6f);
    start_at(l, -1.05f, -0.7f);
    goal_at(l, 1.05f, -0.7f);
}

void valley(Level *l)
{
    ground(l,
           {Vector2(-1.25f, 0.0f), Vector2(-0.9f, 0.0f), Vector2(-0.3f, -0.7f), Vector2(0.3f, -0.7f),
            Vector2(0.9f, 0.0f), Vector2(1.25f, 0.0f)},
           teal);
    flower(l, 0.0f, -0.7f);
    start_at(l, -1.05f, 0.0f);
    goal_at(l, 1.05f, 0.0f);
}

void gap(Level *l)
{
    ground(l, {Vector2(-1.25f, 0.0f), Vector2(-0.25f, 0.0f)});
    ground(l, {Vector2(0.1f, 0.0f), Vector2(1.25f, 0.0f)});
    // Runs beneath the whole hole between -0.25 and 0.1 and on to the goal, which stands on this
    // lower floor and not on the upper right piece.
    ground(l, {Vector2(-0.6f, -0.7f), Vector2(1.25f, -0.7f)}, blue);
    start_at(l, -0.9f, 0.0f);
    goal_at(l, 0.8f, -0.7f);
}

void ledges(Level *l)
{
    // Every ledge below starts 0.1 before the end of the one above it and lies 0.4 lower, so the
    // way down has no open space between them.
    ground(l, {Vector2(-1.25f, 0.5f), Vector2(-0.7f, 0.5f)}, yellow);
    ground(l, {Vector2(-0.8f, 0.1f), Vector2(-0.2f, 0.1f)}, teal);
    ground(l, {Vector2(-0.3f, -0.3f), Vector2(0.3f, -0.3f)}, blue);
    ground(l, {Vector2(0.2f, -0.7f), Vector2(1.25f, -0.7f)}, green);
    start_at(l, -1.05f, 0.5f);
    goal_at(l, 0.95f, -0.7f);
}

void bridge(Level *l)
{
    ground(l, {Vector2(-1.25f, -0.1f), Vector2(-0.5f, -0.1f)});
    // Continues the solid ground at the same height but has no collision; the blue floor below
    // reaches 0.2 back under the solid edge at -0.5.
    dotted(l, -0.5f, 1.25f, -0.1f);
    ground(l, {Vector2(-0.7f, -0.8f), Vector2(1.25f, -0.8f)}, blue);
    start_at(l, -1.0f, -0.1f);
    goal_at(l, 0.1f, -0.8f);
}

void fake_wall(Level *l)
{
    ground(l, {Vector2(-1.25f, -0.6f), Vector2(1.25f, -0.6f)}, teal);
    // Rows of dashes 0.16 apart, the first at -0.52, between two uprights that are decoration as
    // well: the level floor is the only ground here.
    for (float y = -0.6f; y < 0.2f; y += 0.16f) {
        dotted(l, -0.05f, 0.25f, y + 0.08f, red, 0.12f, 0.06f);
    }
    decoration(l, {Vector2(0.0f, -0.6f), Vector2(0.0f, 0.24f)}, red);
    decoration(l, {Vector2(0.2f, -0.6f), Vector2(0.2f, 0.24f)}, red);
    start_at(l, -0.9f, -0.6f);
    goal_at(l, 0.9f, -0.6f);
}

void painted_floor(Level *l)
{
    dotted(l, -1.25f, 0.2f, 0.0f);
    ground(l, {Vector2(0.2f, 0.0f), Vector2(1.25f, 0.0f)});
    ground(l, {Vector2(-1.25f, -0.7f), Vector2(1.25f, -0.7f)}, blue);
    // The start stands over the dashes, so the first solid ground beneath it is the blue floor at
    // -0.7.
    start_at(l, -0.5f, 0.0f);
    goal_at(l, -1.0f, -0.7f);
}

void well(Level *l)
{
    // The shaft is part of the same stroke as the ground beside it, so its walls are solid: 0.45
    // wide and 1.0 deep, with the goal at the bottom near the middle.
    ground(l,
           {Vector2(-1.25f, 0.2f), Vector2(0.0f, 0.2f), Vector2(0.0f, -0.8f), Vector2(0.45f, -0.8f),
            Vector2(0.45f, 0.2f), Vector2(1.25f, 0.2f)},
           yellow);
    start_at(l, -0.9f, 0.2f);
    goal_at(l, 0.22f, -0.8f);
}

void long_fall(Level *l)
{
    ground(l, {Vector2(-1.25f, 0.7f), Vector2(-0.6f, 0.7f)}, yellow);
    ground(l, {Vector2(-1.25f, -0.85f), Vector2(1.25f, -0.85f)}, blue);
    start_at(l, -1.05f, 0.7f);
    goal_at(l, 0.9f, -0.85f);
}

void there_and_back(Level *l)
{
    ground(l, {Vector2(-1.25f, 0.4f), Vector2(-0.8f, 0.4f), Vector2(-0.3f, 0.2f)}, teal);
    // Begins exactly where the slope above ends, at (-0.3, 0.2), so the two strokes meet without a
    // crack; keep the two points equal.
    add(l, stairs(-0.3f, 0.2f, 3, 0.25f, -0.15f), yellow, true);
    ground(l, {Vector2(-1.25f, -0.85f), Vector2(1.25f, -0.85f)}, blue);
    arrow_left(l, 0.4f, -0.55f);
    start_at(l, -1.05f, 0.4f);
    goal_at(l, -0.9f, -0.85f);
}

void wall(Level *l)
{
    // The right end is closed by an upright 0.4 high with a short lip, which leaves the left end
    // at -0.9 as the way down. The lower floor has uprights at both ends.
    ground(l, {Vector2(-0.9f, 0.0f), Vector2(0.6f, 0.0f), Vector2(0.6f, 0.4f), Vector2(0.75f, 0.4f)}, yellow);
    ground(l,
           {Vector2(-1.75f, -0.45f), Vector2(-1.6f, -0.45f), Vector2(-1.6f, -0.75f), Vector2(1.3f, -0.75f),
            Vector2(1.3f, -0.45f), Vector2(1.45f, -0.45f)},
           blue);
    start_at(l, 0.2f, 0.0f);
    goal_at(l, 1.0f, -0.75f);
}

void zigzag(Level *l)
{
    // The open ends alternate: right at 0.3, left at -1.0, right at 0.9, each above the next
    // floor. The second and third floors have an upright at the other end, and the last one is
    // closed on both sides.
    ground(l, {Vector2(-1.25f, 0.65f), Vector2(0.3f, 0.65f)}, teal);
    ground(l, {Vector2(-1.0f, 0.15f), Vector2(1.1f, 0.15f), Vector2(1.1f, 0.45f), Vector2(1.25f, 0.45f)}, yellow);
    ground(l, {Vector2(-2.05f, -0.05f), Vector2(-1.9f, -0.05f), Vector2(-1.9f, -0.35f), Vector2(0.9f, -0.35f)}, blue);
    ground(l,
           {Vector2(-1.55f, -0.6f), Vector2(-1.4f, -0.6f), Vector2(-1.4f, -0.9f), Vector2(1.8f, -0.9f),
            Vector2(1.8f, -0.6f), Vector2(1.95f, -0.6f)},
           green);
    start_at(l, -1.0f, 0.65f);
    goal_at(l, -1.1f, -0.9f);
}

void precise(Level *l)
{
    ground(l, {Vector2(-0.6f, 0.3f), Vector2(0.6f, 0.3f)}, teal);
    // The ledge starts 0.15 beyond the left end of the upper ground and 0.7 below it, and there is
    // no other ground underneath.
    ground(l, {Vector2(-1.2f, -0.4f), Vector2(-0.75f, -0.4f)}, yellow);
    start_at(l, 0.0f, 0.3f);
    goal_at(l, -0.95f, -0.4f);
}

void long_walk(Level *l)
{
    ground(l, {Vector2(-1.25f, 0.3f), Vector2(0.2f, 0.3f), Vector2(1.2f, -0.3f), Vector2(1.8f, -0.3f)}, teal);
    add(l, stairs(1.8f, -0.3f, 4, 0.3f, -0.12f), yellow, true);
    // The stairs' last tread ends at 3.0 at this same height, -0.66, so the strokes overlap by
    // 0.05. The next one leaves a crack of 0.08.
    ground(l, {Vector2(2.95f, -0.66f), Vector2(3.6f, -0.66f)}, blue);
    ground(l, {Vector2(3.68f, -0.66f), Vector2(4.4f, -0.66f), Vector2(5.4f, -0.1f), Vector2(6.4f, -0.1f)}, green);
    flower(l, 0.6f, 0.1f);
    sun(l, 3.4f, 0.7f);
    flower(l, 6.0f, -0.1f);
    start_at(l, -1.0f, 0.3f);
    goal_at(l, 6.1f, -0.1f);
}

void grand_tour(Level *l)
{
    ground(l, {Vector2(-1.25f, 0.5f), Vector2(0.2f, 0.5f)}, teal);
    dotted(l, 0.2f, 1.3f, 0.5f);
    ground(l, {Vector2(-0.9f, 0.0f), Vector2(1.3f, 0.0f), Vector2(1.3f, 0.3f), Vector2(1.45f, 0.3f)}, yellow);
    ground(l,
           {Vector2(-1.85f, -0.45f), Vector2(-1.7f, -0.45f), Vector2(-1.7f, -0.75f), Vector2(0.0f, -0.75f),
            Vector2(0.5f, -0.55f), Vector2(0.9f, -0.55f)},
           blue);
    // The first tread lies 0.15 below the end of the blue stroke at x = 0.9; the last ends at
    // (1.8, -0.9), where the final floor begins.
    add(l, stairs(0.9f, -0.7f, 3, 0.3f, -0.1f), green, true);
    ground(l, {Vector2(1.8f, -0.9f), Vector2(2.6f, -0.9f), Vector2(2.6f, -0.6f), Vector2(2.75f, -0.6f)}, green);
    flower(l, -0.5f, -0.75f);
    sun(l, 1.0f, 0.75f);
    start_at(l, -1.0f, 0.5f);
    goal_at(l, 2.3f, -0.9f);
}

// Ties a campaign key to the function that draws that level into an empty Level.
struct Builder {
    const char *key;
    void (*build)(Level *);
};

// Keys must match the campaign table letter for letter. main walks that table and not this one, so
// an entry whose key is absent there is not built, while a campaign key absent here counts as a
// failure.
const Builder builders[] = {
    {"walk", walk},
    {"left", left},
    {"step_down", step_down},
    {"bumps", bumps},
    {"cracks", cracks},
    {"far", far},
    {"slope_up", slope_up},
    {"slope_down", slope_down},
    {"stairs_up", stairs_up},
    {"stairs_down", stairs_down},
    {"hill", hill},
    {"valley", valley},
    {"gap", gap},
    {"ledges", ledges},
    {"bridge", bridge},
    {"fake_wall", fake_wall},
    {"painted_floor", painted_floor},
    {"well", well},
    {"long_fall", long_fall},
    {"there_and_back", there_and_back},
    {"wall", wall},
    {"zigzag", zigzag},
    {"precise", precise},
    {"long_walk", long_walk},
    {"grand_tour", grand_tour},
};

// Returns null for an unknown key, which the caller has to check before using the result.
const Builder *builder(const char *key)
{
    for (const Builder &b : builders) {
        if (strcmp(b.key, key) == 0) {
            return &b;
        }
    }
    return nullptr;
}

// The view the thumbnail shows: centred between the start and the goal, or,
// when they are further apart than it shows, with the start near its edge
// and as much of the way as fits.
float thumbnail_pan(const Level &level)
{
    const float sx = level.get_start().x, gx = level.get_end().x;
    // Distance from the view's centre at which a marker is still shown with some margin. If aspect
    // were 4/3, reach would be about 1.03: markers at -0.9 and 0.7 give a pan of -0.1, while -0.9
    // and 4.2 are too far apart and give about 0.13.
    const float reach = aspect - 0.3f;
    if (gx - sx > 2 * reach) {
        return sx + reach;
    }
    // The same case mirrored, for levels whose goal lies to the left of the start.
    if (sx - gx > 2 * reach) {
        return sx - reach;
    }
    return (sx + gx) * 0.5f;
}

// The level as the editor shows it with the view at `pan`, drawn into the
// frame buffer and captured as its thumbnail.
Thumbnail draw_thumbnail(const Level &level, float pan)
{
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Drawn before the translation so the board stays fixed in the picture while the level shifts
    // by -pan, which brings x = pan to the centre.
    draw_backdrop();
    glTranslatef(-pan, 0, 0);
    level.draw();
    glLoadIdentity();
    // Has to come last, as it captures what the calls above left in the frame buffer.
    return capture_thumbnail();
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        fputs("usage: levelgen <game-folder> <out-folder>\n", stderr);
        return 2;
    }
    std::string out = argv[2];
    // An existing folder is fine, but mkdir makes just the last part of the path, so the parent
    // must exist.
    if (mkdir(out.c_str(), 0755) != 0 && errno != EEXIST) {
        fprintf(stderr, "levelgen: cannot make %s: %s\n", out.c_str(), strerror(errno));
        return 1;
    }
    // The output folder as seen from the game folder start_up enters.
    if (out[0] != '/') {
        // Must be read before start_up changes the folder. With a null buffer getcwd allocates the
        // string itself, hence the free once it has been copied.
        char *cwd = getcwd(nullptr, 0);
        if (!cwd) {
            return 1;
        }
        out = std::string(cwd) + "/" + out;
        free(cwd);
    }

    // Has to be set before start_up brings up the video; the final 1 replaces a value already in
    // the environment.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    StartupOptions options;
    options.dir = argv[1];
    options.scale = 1;
    if (start_up(options) != STARTUP_OK) {
        return 1;
    }
    // A level that fails is counted and the loop goes on, so one run reports every failing level
    // and still writes the others.
    int failed = 0;
    for (int i = 0; i < campaign_level_count(); i++) {
        const CampaignLevel &c = campaign_level(i);
        const Builder *b = builder(c.key);
        if (!b) {
            fprintf(stderr, "levelgen: no level is made for the key %s\n", c.key);
            failed++;
            continue;
        }
        // A fresh world for each level, so no strokes carry over. The level is reached through the
        // world and must not be used after this pass ends.
        LevelWorld world(Vector2(0, -5));
        Level &level = *world.level();
        b->build(&level);
        const std::string name = out + "/" + c.key + ".lvl";
        std::string why;
        // The thumbnail is an argument, so it is drawn before the save starts and after build has
        // put in the strokes and both markers that thumbnail_pan reads.
        if (!save_level_slot(level, name.c_str(), draw_thumbnail(level, thumbnail_pan(level)), &why)) {
            fprintf(stderr, "levelgen: failed to write %s: %s\n", name.c_str(), why.c_str());
            failed++;
        }
    }
    return failed ? 1 : 0;
}
