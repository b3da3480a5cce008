#include "game_sound.h"

#include <algorithm>

#include <dromble/dromble.h>

#include "ragdoll.h"
#include "sound.h"

namespace {

// A part whose downward speed drops by more than this (world units per
// second) within one frame has hit something; at landing_full or more the
// thump is at full level.
const float landing_min = 0.6f;
const float landing_full = 3.0f;
// Parts land one after another: one thump per landing.
const unsigned int landing_gap = 250;
// One footstep per this much walked.
const float step_length = 0.11f;

float prev_vy[RAGDOLL_NUM_BOXES];
bool have_prev;
unsigned int last_landing;
bool landed_once;
float walked;
float prev_x;
bool was_walking;

// A landing of this impact (the drop in downward speed), unless one sounded
// just before.
void thump(float impact, unsigned int msec)
{
    if (impact >= landing_min && (!landed_once || msec - last_landing >= landing_gap)) {
        const float level = 48 + 208 * std::min(1.0f, (impact - landing_min) / (landing_full - landing_min));
        play_sound(Sound::Landing, (int)level);
        last_landing = msec;
        landed_once = true;
    }
}

}  // namespace

void game_sound_reset()
{
    have_prev = false;
    landed_once = false;
    was_walking = false;
    walked = 0;
}

void game_sound_frame(Ragdoll *rag, bool walking, unsigned int msec)
{
    const float x = rag->get_body(BP_TORSO)->get_position().x;
    if (walking) {
        if (!was_walking) {
            walked = step_length * 0.5f;  // the first step comes soon
            prev_x = x;
        }
        walked += std::abs(x - prev_x);
        prev_x = x;
        if (walked >= step_length) {
            walked -= step_length;
            if (walked >= step_length) {
                walked = 0;  // a jump: no burst of steps
            }
            play_sound(Sound::Step, 200);
        }
        was_walking = true;
        have_prev = false;
        return;
    }
    was_walking = false;
    float impact = 0;
    for (int i = 0; i < RAGDOLL_NUM_BOXES; i++) {
        const float vy = rag->get_body((BodyPart)i)->get_velocity().y;
        if (have_prev && prev_vy[i] < 0) {
            impact = std::max(impact, std::min(vy, 0.0f) - prev_vy[i]);
        }
        prev_vy[i] = vy;
    }
    have_prev = true;
    thump(impact, msec);
}

void game_sound_landed(float fall_speed, unsigned int msec) { thump(fall_speed, msec); }
