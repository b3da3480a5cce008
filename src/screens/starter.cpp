// Starter levels (see starter.h). Every level is a few strokes made here
// from straight pieces with a point every 0.05 units, as the editor records
// them, on the 2.67 x 2 view at pan 0.
#include "starter.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <dromble/dromble.h>
#include <vorn/gl.h>

#include "level.h"
#include "palette.h"
#include "polyline.h"
#include "screen_space.h"
#include "backdrop.h"
#include "shell_state.h"
#include "slotfile.h"
#include "thumbnail.h"

namespace {

const float step = 0.05f;

struct Stroke {
    std::vector<Vector2> pts;
};

// Points along the corners given, one every `step` units.
std::vector<Vector2> path(std::initializer_list<Vector2> corners)
{
    std::vector<Vector2> out;
    const Vector2 *prev = nullptr;
    for (const Vector2 &c : corners) {
        if (prev) {
            const Vector2 d = c - *prev;
            const float len = sqrtf(d.x * d.x + d.y * d.y);
            const int n = len > step ? (int)(len / step) : 1;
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

// Stairs from (x0, y0): `n` steps each `w` wide, rising by `h` (falling
// when h < 0).
std::vector<Vector2> stairs(float x0, float y0, int n, float w, float h)
{
    std::vector<Vector2> out;
    float x = x0, y = y0;
    for (int i = 0; i < n; i++) {
        std::vector<Vector2> tread = path({Vector2(x, y), Vector2(x + w, y)});
        if (!out.empty()) {
            tread.erase(tread.begin());
            out.push_back(Vector2(x, y));  // the riser: straight up or down
        }
        out.insert(out.end(), tread.begin(), tread.end());
        x += w;
        y += h;
    }
    return out;
}

void add(Level *level, const std::vector<Vector2> &pts, int col, bool colid)
{
    auto line = std::make_unique<PolyLine>();
    line->set_color(get_color(col));
    line->set_width(Level::line_width);
    for (const Vector2 &p : pts) {
        line->add_point(p, 0);
    }
    level->fin_line(level->add_line(std::move(line)), colid, col);
}

void ground(Level *level, std::initializer_list<Vector2> corners, int col = 1) { add(level, path(corners), col, true); }

void decoration(Level *level, std::initializer_list<Vector2> corners, int col)
{
    add(level, path(corners), col, false);
}

const char *const names[starter_level_count] = {
    "a drop",
    "a walk",
    "back to the left",
    "a gap to fall across",
    "up a slope",
    "stairs",
    "don't trust the dotted bridge",
    "there and back again",
};

// The level as the editor shows it at pan 0, drawn into the frame buffer
// and captured as its thumbnail.
Thumbnail draw_thumbnail(const Level &level)
{
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    draw_backdrop();
    level.draw();
    return capture_thumbnail();
}

}  // namespace

const char *starter_level_name(int i) { return i >= 0 && i < starter_level_count ? names[i] : ""; }

void starter_level_build(int i, Level *level)
{
    switch (i) {
    case 0:  // a drop: the goal is right below the start
        ground(level, {Vector2(-1.0f, -0.6f), Vector2(1.0f, -0.6f)});
        decoration(level, {Vector2(0.3f, 0.5f), Vector2(0.1f, 0.3f), Vector2(0.3f, 0.1f)}, 4);
        level->set_start(Vector2(0, 0));
        level->set_end(Vector2(0.02f, 0));
        break;
    case 1:  // a walk to the right
        ground(level, {Vector2(-1.25f, -0.6f), Vector2(1.25f, -0.6f)});
        decoration(level, {Vector2(-0.2f, 0.2f), Vector2(0.2f, 0.2f), Vector2(0.1f, 0.3f)}, 4);
        decoration(level, {Vector2(0.2f, 0.2f), Vector2(0.1f, 0.1f)}, 4);
        level->set_start(Vector2(-0.8f, 0));
        level->set_end(Vector2(0.6f, 0));
        break;
    case 2:  // a walk to the left, over a bump
        ground(level,
               {Vector2(-1.25f, -0.5f), Vector2(-0.2f, -0.5f), Vector2(0.1f, -0.35f), Vector2(0.4f, -0.5f),
                Vector2(1.25f, -0.5f)},
               2);
        decoration(level, {Vector2(0.2f, 0.2f), Vector2(-0.2f, 0.2f), Vector2(-0.1f, 0.3f)}, 4);
        decoration(level, {Vector2(-0.2f, 0.2f), Vector2(-0.1f, 0.1f)}, 4);
        level->set_start(Vector2(0.9f, 0));
        level->set_end(Vector2(-0.7f, 0));
        break;
    case 3:  // a gap to fall across onto a lower stroke
        ground(level, {Vector2(-1.25f, 0.0f), Vector2(-0.2f, 0.0f)});
        ground(level, {Vector2(-0.45f, -0.7f), Vector2(1.25f, -0.7f)}, 3);
        level->set_start(Vector2(-0.8f, 0.5f));
        level->set_end(Vector2(0.6f, -0.5f));
        break;
    case 4:  // up a slope
        ground(level, {Vector2(-1.25f, -0.8f), Vector2(-0.7f, -0.8f), Vector2(0.9f, -0.1f), Vector2(1.25f, -0.1f)}, 5);
        level->set_start(Vector2(-1.0f, 0));
        level->set_end(Vector2(1.0f, 0.2f));
        break;
    case 5:  // stairs down, then up to the goal
        add(level, stairs(-1.25f, 0.3f, 5, 0.3f, -0.2f), 6, true);
        add(level, stairs(0.25f, -0.7f, 4, 0.25f, 0.15f), 6, true);
        level->set_start(Vector2(-1.1f, 0.5f));
        level->set_end(Vector2(1.15f, 0));
        break;
    case 6:  // decorative strokes are not ground: the bridge lets the ragdoll
             // fall to the floor below, and the goal is down there
        ground(level, {Vector2(-1.25f, -0.1f), Vector2(-0.5f, -0.1f)});
        decoration(level, {Vector2(-0.5f, -0.1f), Vector2(1.25f, -0.1f)}, 7);
        decoration(level, {Vector2(-0.2f, -0.1f), Vector2(-0.2f, 0.1f)}, 7);
        decoration(level, {Vector2(0.4f, -0.1f), Vector2(0.4f, 0.1f)}, 7);
        decoration(level, {Vector2(1.0f, -0.1f), Vector2(1.0f, 0.1f)}, 7);
        ground(level, {Vector2(-0.7f, -0.8f), Vector2(1.25f, -0.8f)}, 3);
        decoration(level, {Vector2(-1.2f, -0.85f), Vector2(-1.0f, -0.6f), Vector2(-0.9f, -0.85f)}, 2);
        level->set_start(Vector2(-1.0f, 0.5f));
        level->set_end(Vector2(0.7f, -0.5f));
        break;
    default:  // there and back: right down the slope and the stairs, off
              // their end, then left under them to the goal below the start
        ground(level, {Vector2(-1.25f, 0.4f), Vector2(-0.8f, 0.4f), Vector2(-0.3f, 0.2f)}, 5);
        add(level, stairs(-0.3f, 0.2f, 3, 0.25f, -0.15f), 6, true);
        ground(level, {Vector2(-1.25f, -0.85f), Vector2(1.25f, -0.85f)}, 3);
        decoration(level, {Vector2(1.05f, -0.3f), Vector2(1.2f, -0.45f), Vector2(1.05f, -0.6f)}, 4);
        level->set_start(Vector2(-1.05f, 0.8f));
        level->set_end(Vector2(-0.9f, -0.6f));
        break;
    }
}

bool starter_levels_wanted(const char *dir)
{
    DIR *d = opendir(dir);
    if (!d) {
        return errno == ENOENT;
    }
    bool any = false;
    while (struct dirent *e = readdir(d)) {
        const size_t n = strlen(e->d_name);
        if (n >= 4 && strcmp(e->d_name + n - 4, ".lvl") == 0) {
            any = true;
            break;
        }
    }
    closedir(d);
    return !any;
}

int starter_levels_install(const char *dir)
{
    if (!starter_levels_wanted(dir)) {
        return 0;
    }
    if (mkdir(dir, 0755) != 0 && errno != EEXIST) {
        fprintf(stderr, "cannot make the levels folder %s: %s\n", dir, strerror(errno));
        return 0;
    }
    int written = 0;
    for (int i = 0; i < starter_level_count; i++) {
        // a level as the editor holds it
        LevelWorld world(Vector2(0, -5));
        Level &level = *world.level();
        starter_level_build(i, &level);
        const std::string name = slot_path(i, dir);
        std::string why;
        if (save_level_slot(level, name.c_str(), draw_thumbnail(level), &why)) {
            written++;
        } else {
            fprintf(stderr, "failed to write the starter level %s: %s\n", name.c_str(), why.c_str());
        }
    }
    return written;
}
