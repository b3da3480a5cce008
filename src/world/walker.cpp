#include "walker.h"

#include <algorithm>
#include <cmath>

#include <dromble/dromble.h>

#include "level.h"

namespace {

const float pi = 3.14159265f;
const float deg = pi / 180.0f;

// The figure's legs (world units): hip to sole 0.2 in two parts of 0.1, the
// hips 0.075 below the torso's middle and 0.04 to either side of it.
const float bone = 0.1f;
const float leg = 2 * bone;
const float hip_below = 0.075f;
const float hip_side = 0.04f;
// Height of the figure from its soles to the top of its head: what must
// be free above the ground for it to walk on.
const float head_room = 0.44f;
// Half the ground line's width: the soles stand on its upper edge.
const float line_half = Level::line_width * 0.5f;

// The gait: one cycle is two steps, each foot a step of 2 * half_step;
// a foot stands on the ground for half the cycle (its hip passing over it
// from half_step behind to half_step ahead) and swings forward, lifted by
// up to lift, for the other half. The standing leg keeps a slight bend
// (the hip at reach times the leg's length above the sole), and bends at
// most to squat, the hip that far above the sole.
const float half_step = 0.055f;
const float cycle = 4 * half_step;
const float lift = 0.025f;
const float reach = 0.975f;
const float squat = 0.08f;
// A swinging foot stays this far clear of a step's edge.
const float foot_clear = 0.03f;
// Lean of the torso and swing of the arms at full stride; the arms hang
// spread by arm_spread, the forearms bent in by elbow_bend.
const float lean = 0.06f;
const float arm_swing = 15 * deg;
const float arm_spread = 20 * deg;
const float elbow_bend = 20 * deg;
// Time the stride takes to reach full amplitude, or to settle to standing.
const float stride_time = 0.2f;
// How fast the hips follow a change of ground height: per unit walked,
// plus per second (so that a figure standing still settles too).
const float hip_per_unit = 8.0f;
const float hip_per_sec = 0.4f;
// The segments reaching within cache_reach of a place are kept: they are
// all the segments a query within cache_reach of that place can meet.
const float cache_reach = 0.6f;

float wrap(float a) { return remainderf(a, 2 * pi); }

float smoothstep(float t) { return t * t * (3 - 2 * t); }

}  // namespace

Walker::Walker(const Level *lv) : level(lv) {}

void Walker::fill_cache(float at)
{
    cache.clear();
    for (int i = 0; i < level->get_segment_count(); i++) {
        const Segment *s = level->get_segment(i);
        Vector2 a = s->get_endpoint(0), b = s->get_endpoint(1);
        if (a.x > b.x) {
            std::swap(a, b);
        }
        if (a.x < b.x && b.x >= at - cache_reach && a.x <= at + cache_reach) {
            cache.push_back(Seg{a.x, a.y, b.x, b.y});
        }
    }
    cache_x = at;
    cache_valid = true;
}

bool Walker::ground_below(float qx, float top, float *y)
{
    if (!cache_valid || !(std::fabs(qx - cache_x) <= cache_reach)) {
        fill_cache(qx);
    }
    bool found = false;
    float best = 0;
    for (const Seg &s : cache) {
        if (!(s.x0 <= qx && qx < s.x1)) {
            continue;
        }
        const float gy = s.y0 + (s.y1 - s.y0) * ((qx - s.x0) / (s.x1 - s.x0));
        if (gy <= top && (!found || gy > best)) {
            best = gy;
            found = true;
        }
    }
    *y = best;
    return found;
}

bool Walker::find_footing(Ragdoll *rag, Vector2 *at, float reach_down)
{
    Vector2 mid(0, 0);
    for (int i = 0; i < RAGDOLL_NUM_BOXES; i++) {
        mid = mid + rag->get_body((BodyPart)i)->get_position();
    }
    mid = mid * (1.0f / RAGDOLL_NUM_BOXES);
    float gy;
    // The middle of a figure standing is 0.1 above its hips; of a heap,
    // some hundredths above the ground.
    if (!ground_below(mid.x, mid.y + 0.05f, &gy) || mid.y - gy > reach_down) {
        return false;
    }
    *at = Vector2(mid.x, gy);
    return true;
}

float Walker::stand_height() { return line_half + leg * reach + hip_below; }

void Walker::rise(Ragdoll *rag, const Vector2 &at, float time)
{
    rag->get_pose(&from);
    x = at.x;
    ground = at.y;
    dist = 0;
    amp = 0;
    gait_pose(&to, -1);
    rise_left = rise_all = std::max(time, 0.001f);
    was_moving = false;
}

void Walker::gait_pose(RagdollPose *pose, float limit)
{
    const float u = dist / cycle - std::floor(dist / cycle);
    const float f = (float)facing;
    const float tilt = -f * lean * amp;
    const float ct = std::cos(tilt), st = std::sin(tilt);

    Vector2 foot[2];
    float rel[2];
    float hip_goal = 1e30f, hip_least = -1e30f;
    for (int i = 0; i < 2; i++) {
        float ui = u + 0.5f * (float)i;
        ui -= std::floor(ui);
        float up = 0;
        bool stance = ui < 0.5f;
        if (stance) {
            rel[i] = half_step * (1 - 4 * ui);
        } else {
            const float s = 2 * ui - 1;
            rel[i] = -half_step * std::cos(pi * s);
            up = lift * std::sin(pi * s);
        }
        rel[i] *= amp;
        up *= amp;
        const float hx = x + (i ? hip_side : -hip_side);
        const float fx = hx + f * rel[i];
        float gy;
        if (!ground_below(fx, ground + max_step, &gy) || gy < ground - max_step) {
            gy = ground;
        }
        // The hips low enough for both soles to reach their ground: the
        // standing foot's, and the ground a swinging foot will land on.
        if (!stance) {
            const float land = hx + f * amp * ((1 - ui) * cycle + half_step);
            float gl;
            if (!ground_below(land, ground + max_step, &gl) || gl < ground - max_step) {
                gl = ground;
            }
            // Lifted onto a step up in time, and clear of the edge of a
            // step down until past it.
            gy = std::max(gy, gl);
            float edge;
            if (ground_below(fx - f * foot_clear, ground + max_step, &edge) && edge > gy) {
                gy = edge;
            }
            const float r = half_step * amp;
            hip_goal = std::min(hip_goal, gl + line_half + std::sqrt(leg * leg - r * r) * reach);
        }
        hip_goal = std::min(hip_goal, gy + line_half + std::sqrt(leg * leg - rel[i] * rel[i]) * reach);
        if (stance) {
            hip_least = std::max(hip_least, gy + line_half + squat);
        }
        foot[i] = Vector2(fx, gy + line_half + up);
    }
    // A swinging foot going down a step may not reach the lower ground until
    // it stands on it: the standing leg bends no further than to squat.
    hip_goal = std::max(hip_goal, hip_least);
    // The hips follow the ground at a limited rate (limit < 0: at once).
    if (limit < 0) {
        hip = hip_goal;
    } else {
        hip += std::min(std::max(hip_goal - hip, -limit), limit);
    }

    pose->torso = Vector2(x, hip + hip_below);
    pose->angle[BP_TORSO] = tilt;
    pose->angle[BP_HEAD] = tilt * 0.5f;
    for (int i = 0; i < 2; i++) {
        const float hx = i ? hip_side : -hip_side;
        const Vector2 h = pose->torso + Vector2(hx * ct + hip_below * st, hx * st - hip_below * ct);
        const Vector2 v = foot[i] - h;
        const float d = std::min(std::max(std::sqrt(v.x * v.x + v.y * v.y), 0.02f), leg);
        const float base = std::atan2(v.x, -v.y);
        const float bend = std::acos(d / leg);
        pose->angle[i ? BP_RU_LEG : BP_LU_LEG] = base + f * bend;
        pose->angle[i ? BP_RL_LEG : BP_LL_LEG] = base - f * bend;
    }
    // Each arm swings against the leg on its side.
    const float c = std::cos(2 * pi * u) * amp;
    const float left = tilt + 90 * deg - arm_spread - f * arm_swing * c;
    const float right = tilt - 90 * deg + arm_spread + f * arm_swing * c;
    pose->angle[BP_LU_ARM] = left;
    pose->angle[BP_LL_ARM] = left + elbow_bend * (1 + 0.5f * f * c);
    pose->angle[BP_RU_ARM] = right;
    pose->angle[BP_RL_ARM] = right - elbow_bend * (1 - 0.5f * f * c);
}

bool Walker::step(Ragdoll *rag, int dir, float dt)
{
    was_moving = false;
    if (rise_left > 0) {
        rise_left = std::max(rise_left - dt, 0.0f);
        const float t = smoothstep(1 - rise_left / rise_all);
        RagdollPose p;
        p.torso = from.torso + (to.torso - from.torso) * t;
        p.angle[BP_TORSO] = from.angle[BP_TORSO] + wrap(to.angle[BP_TORSO] - from.angle[BP_TORSO]) * t;
        // Each part turns relative to the part it hangs on, the short way.
        bool placed[RAGDOLL_NUM_BOXES] = {};
        placed[BP_TORSO] = true;
        for (int j = 0; j < RAGDOLL_NUM_LINKS; j++) {
            const RagdollLink &lk = ragdoll_link(j);
            const int parent = placed[lk.a] ? lk.a : lk.b;
            const int child = parent == lk.a ? lk.b : lk.a;
            const float rel_from = from.angle[child] - from.angle[parent];
            const float rel_to = to.angle[child] - to.angle[parent];
            p.angle[child] = p.angle[parent] + rel_from + wrap(rel_to - rel_from) * t;
            placed[child] = true;
        }
        rag->set_pose(p);
        return true;
    }

    const float dd = speed * dt;
    bool on = true;
    bool x_moved = false;
    if (dir != 0 && dd > 0) {
        const float nx = x + (float)dir * dd;
        float g;
        bool found = ground_below(nx, ground + head_room, &g);
        if (found && g > ground + max_step) {
            // too high to step up: stands at the wall
        } else {
            if (!found || g < ground - max_step) {
                float ahead;
                if (ground_below(nx + (float)dir * max_gap, ground + max_step, &ahead) && ahead >= ground - max_step) {
                    g = ground;  // across a gap to the next stroke
                } else {
                    on = false;
                    g = ground;
                }
            }
            x = nx;
            ground = g;
            dist += dd;
            facing = dir;
            was_moving = on;
            x_moved = true;
        }
    }
    const float target = was_moving || !on ? 1.0f : 0.0f;
    const float da = dt / stride_time;
    amp = std::min(std::max(target, amp - da), amp + da);

    RagdollPose p;
    gait_pose(&p, hip_per_unit * (x_moved ? dd : 0) + hip_per_sec * dt);
    rag->set_pose(p);
    return on;
}
