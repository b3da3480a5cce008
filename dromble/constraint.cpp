// Joints over Chipmunk constraints.
#include <dromble/constraint.h>
#include <dromble/body.h>
#include <dromble/simspace.h>

#include "dromble_internal.h"

namespace {

cpBody *library_body(Body *body) { return body != nullptr ? body->chipmunk_body() : nullptr; }

// Joint anchor of a world point in a body's frame, in double precision from the
// body's position and cached rotation; the point itself without a body.
cpVect anchor_of(Body *body, const Vector2 &pivot)
{
    cpVect p = to_cp(pivot);
    if (body == nullptr) return p;
    cpBody *cb = body->chipmunk_body();
    cpVect pos = cpBodyGetPosition(cb), rot = cpBodyGetRotation(cb);
    // For a body at (2, 0) turned by 90 degrees, the pivot (2, 3) gives dx = 0, dy = 3 and the
    // anchor (3, 0).
    double dx = p.x - pos.x, dy = p.y - pos.y;
    return cpv(dx * rot.x + dy * rot.y, dy * rot.x - dx * rot.y);
}

}  // namespace

// cpcon stays null until the derived constructor calls init_constraint(), which is why several
// methods here test it.
Constraint::Constraint() : cpcon(nullptr), bias_coef(0.1f), owner(nullptr)
{
    dromble_init();
    bodies[0] = bodies[1] = nullptr;
}

Constraint::~Constraint()
{
    // The owner is told first, while cpcon is still valid.
    if (owner != nullptr) owner->remove_constraint(this);
    if (cpcon != nullptr) {
        cpSpace *sp = cpConstraintGetSpace(cpcon);
        if (sp != nullptr && !cpSpaceIsLocked(sp)) cpSpaceRemoveConstraint(sp, cpcon);
        cpConstraintFree(cpcon);
    }
}

void Constraint::init_constraint(cpConstraint *con)
{
    // From here on this object owns con and frees it in the destructor. The user data lets
    // Body::~Body() find the wrapper and clear its slots.
    cpcon = con;
    cpConstraintSetUserData(cpcon, this);
    apply_bias(DROMBLE_DEFAULT_STEP);
}

void Constraint::apply_bias(double dt)
{
    // bias_coef is a share of the error per step, while Chipmunk wants the share left after one
    // second. The conversion therefore depends on dt and has to be repeated when the step length
    // changes.
    if (cpcon != nullptr) cpConstraintSetErrorBias(cpcon, per_step_to_decay(bias_coef, dt));
}

void Constraint::set_bodies(Body *b1, Body *b2)
{
    if (cpcon == nullptr) {
        bodies[0] = b1;
        bodies[1] = b2;
        return;
    }
    // Chipmunk has no setter for a joint's bodies, and a joint in a space is
    // linked into its bodies' lists: take it out, swap the bodies, put it
    // back. A registered joint that lacks a body stays registered but out of
    // the simulation until it has both.
    cpSpace *sp = cpConstraintGetSpace(cpcon);
    if (sp != nullptr) {
        // Chipmunk does not allow removal while the space is stepping. Returning before any
        // assignment keeps the wrapper's slots and the library's pointers in agreement.
        if (cpSpaceIsLocked(sp)) return;
        cpSpaceRemoveConstraint(sp, cpcon);
    }
    bodies[0] = b1;
    bodies[1] = b2;
    // Only valid after the removal above: Chipmunk unlinks a joint through these two pointers, so
    // changing them earlier would leave it in the old bodies' lists.
    constraint_put_body_a(cpcon, library_body(b1));
    constraint_put_body_b(cpcon, library_body(b2));
    // The owner's space comes first because a registered joint lacking a body has no library
    // space: sp is null, yet the joint must enter the simulation once its second body arrives.
    // Without an owner it returns to where it was.
    cpSpace *home = owner != nullptr ? owner->chipmunk_space() : sp;
    if (home != nullptr && cpConstraintGetBodyA(cpcon) != nullptr && cpConstraintGetBodyB(cpcon) != nullptr &&
        !cpSpaceIsLocked(home))
        cpSpaceAddConstraint(home, cpcon);
}

Body *Constraint::get_body(int idx) const { return (idx == 0 || idx == 1) ? bodies[idx] : nullptr; }

void Constraint::set_max_force(float max_force)
{
    // NaN fails the comparison and is ignored; infinity is accepted and means no limit.
    if (max_force >= 0.0f) cpConstraintSetMaxForce(cpcon, max_force);
}

float Constraint::get_max_force() const { return static_cast<float>(cpConstraintGetMaxForce(cpcon)); }

void Constraint::set_bias_coef(float coef)
{
    // NaN would slip through both comparisons of the clamp below, which turns -2 into 0 and 1.5
    // into 1.
    if (std::isnan(coef)) return;
    bias_coef = coef < 0.0f ? 0.0f : (coef > 1.0f ? 1.0f : coef);
    apply_bias(owner != nullptr ? owner->get_update_interval() : DROMBLE_DEFAULT_STEP);
}

float Constraint::get_bias_coef() const { return bias_coef; }

// ---- PivotJoint ----

PivotJoint::PivotJoint(Body *b1, Body *b2, const Vector2 &pivot)
{
    // One world point is expressed in each body's frame, so the two anchors coincide at the start.
    // set_bodies() then fills the wrapper's slots; with no space and no owner yet, it adds the
    // joint nowhere.
    init_constraint(cpPivotJointNew2(library_body(b1), library_body(b2), anchor_of(b1, pivot), anchor_of(b2, pivot)));
    set_bodies(b1, b2);
}

PivotJoint::PivotJoint(Body *b1, Body *b2, const Vector2 &p1, const Vector2 &p2)
{
    // Here p1 and p2 are already anchors in the frames of their bodies and are passed on without
    // conversion.
    init_constraint(cpPivotJointNew2(library_body(b1), library_body(b2), to_cp(p1), to_cp(p2)));
    set_bodies(b1, b2);
}

PivotJoint::PivotJoint(const Vector2 &p1, const Vector2 &p2)
{
    init_constraint(cpPivotJointNew2(nullptr, nullptr, to_cp(p1), to_cp(p2)));
}

PivotJoint::PivotJoint(const Vector2 &pivot)
{
    // With no body to convert by, the point itself becomes both anchors, and a later set_bodies()
    // does not recompute them.
    init_constraint(cpPivotJointNew2(nullptr, nullptr, to_cp(pivot), to_cp(pivot)));
}

void PivotJoint::set_pivot(const Vector2 &p1, const Vector2 &p2)
{
    cpPivotJointSetAnchorA(cpcon, to_cp(p1));
    cpPivotJointSetAnchorB(cpcon, to_cp(p2));
}

// The same coordinates are used in both body frames; unlike the constructor with bodies and one
// pivot, this does not convert a world point.
void PivotJoint::set_pivot(const Vector2 &pivot) { set_pivot(pivot, pivot); }

Vector2 PivotJoint::get_pivot(int idx) const
{
    // Any index other than 0 gives the second anchor.
    return from_cp(idx == 0 ? cpPivotJointGetAnchorA(cpcon) : cpPivotJointGetAnchorB(cpcon));
}

// ---- RotLimit ----

RotLimit::RotLimit(Body *b1, Body *b2, float min_rot, float max_rot)
{
    // The limits, in radians, apply to the angle of b2 minus that of b1: with -0.5 to 0.5 and b1
    // at 1.0, b2 may turn between 0.5 and 1.5.
    init_constraint(cpRotaryLimitJointNew(library_body(b1), library_body(b2), min_rot, max_rot));
    set_bodies(b1, b2);
}

RotLimit::RotLimit(float min_rot, float max_rot)
{
    init_constraint(cpRotaryLimitJointNew(nullptr, nullptr, min_rot, max_rot));
}

void RotLimit::set_limits(float min_rot, float max_rot)
{
    // One NaN rejects the pair, so the limits never change by halves. An infinite limit leaves its
    // side open.
    if (std::isnan(min_rot) || std::isnan(max_rot)) return;
    cpRotaryLimitJointSetMin(cpcon, min_rot);
    cpRotaryLimitJointSetMax(cpcon, max_rot);
}

float RotLimit::get_limit_min() const { return static_cast<float>(cpRotaryLimitJointGetMin(cpcon)); }

float RotLimit::get_limit_high() const { return static_cast<float>(cpRotaryLimitJointGetMax(cpcon)); }

// ---- Spring ----

Spring::Spring(Body *b1, Body *b2, float rlen, float k, float damping)
{
    // Both anchors start at the bodies' own origins until set_anchors() or set_anchor() moves
    // them.
    init_constraint(cpDampedSpringNew(library_body(b1), library_body(b2), cpvzero, cpvzero, rlen, k, damping));
    set_bodies(b1, b2);
}

Spring::Spring(float rlen, float k, float damping)
{
    init_constraint(cpDampedSpringNew(nullptr, nullptr, cpvzero, cpvzero, rlen, k, damping));
}

void Spring::set_anchors(const Vector2 &a1, const Vector2 &a2)
{
    cpDampedSpringSetAnchorA(cpcon, to_cp(a1));
    cpDampedSpringSetAnchorB(cpcon, to_cp(a2));
}

void Spring::set_anchor(int idx, const Vector2 &a)
{
    // An index other than 0 or 1 changes nothing, and get_anchor() answers it with (0, 0).
    if (idx == 0)
        cpDampedSpringSetAnchorA(cpcon, to_cp(a));
    else if (idx == 1)
        cpDampedSpringSetAnchorB(cpcon, to_cp(a));
}

Vector2 Spring::get_anchor(int idx) const
{
    if (idx == 0) return from_cp(cpDampedSpringGetAnchorA(cpcon));
    if (idx == 1) return from_cp(cpDampedSpringGetAnchorB(cpcon));
    return Vector2(0, 0);
}

void Spring::set_stiffness(float k)
{
    // As in the two setters below, a NaN or infinite value keeps the old setting; otherwise it
    // would spread through the spring force into the velocities of both bodies.
    if (!std::isfinite(k)) return;
    cpDampedSpringSetStiffness(cpcon, k);
}

float Spring::get_stiffness() const { return static_cast<float>(cpDampedSpringGetStiffness(cpcon)); }

void Spring::set_rest_length(float rlen)
{
    if (!std::isfinite(rlen)) return;
    cpDampedSpringSetRestLength(cpcon, rlen);
}

float Spring::get_rest_length() const { return static_cast<float>(cpDampedSpringGetRestLength(cpcon)); }

void Spring::set_damping(float d)
{
    if (!std::isfinite(d)) return;
    cpDampedSpringSetDamping(cpcon, d);
}

float Spring::get_damping() const { return static_cast<float>(cpDampedSpringGetDamping(cpcon)); }
