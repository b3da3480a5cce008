#include "chalk_sound.h"

#include <algorithm>
#include <cmath>

#include "sdlglut.h"
#include "sound.h"

namespace {

// World units per second at which the scratch is at full level (a quick
// stroke across the board); a slower one is quieter, down to quiet_level.
const float full_speed = 2.0f;
const int quiet_level = 40;
// Without a move for this long the chalk rests: silence.
const unsigned int rest_ms = 120;

bool have_point;
float last_x, last_y;
float moved;  // world units since the last tick
unsigned int last_tick, last_move;
int level;

}  // namespace

void chalk_sound_pointer(float x, float y)
{
    if (have_point) {
        moved += std::hypot(x - last_x, y - last_y);
    }
    have_point = true;
    last_x = x;
    last_y = y;
}

void chalk_sound_tick(bool drawing)
{
    const unsigned int now = (unsigned int)glutGet(GLUT_ELAPSED_TIME);
    if (!drawing) {
        have_point = false;
        moved = 0;
        level = 0;
        sound_chalk(0);
        last_tick = now;
        return;
    }
    const unsigned int dt = now - last_tick;
    if (dt == 0) {
        return;
    }
    last_tick = now;
    int target = 0;
    if (moved > 0 && std::isfinite(moved)) {
        last_move = now;
        const float speed = moved * 1000.0f / (float)dt;
        target = quiet_level + (int)((256 - quiet_level) * std::min(1.0f, speed / full_speed));
    } else if (now - last_move < rest_ms) {
        target = level;  // between two moves
    }
    moved = 0;
    // Half-way to the new level each pass: smooth, yet quick to follow.
    level = target == 0 ? 0 : (level + target + 1) / 2;
    sound_chalk(level);
}
