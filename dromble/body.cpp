// Rigid body over a Chipmunk body.
#include <dromble/body.h>
#include <dromble/constraint.h>
#include <dromble/shape.h>
#include <dromble/simspace.h>

#include <vector>

#include "dromble_internal.h"

// Chipmunk clears a body's force and torque after every step; the wrapper keeps
// its own accumulated values and hands them back to the body before each
// velocity integration, so an applied force acts until reset_forces().
struct BodyAccess {
    static void velocity_func(cpBody *cb, cpVect gravity, cpFloat damping, cpFloat dt)
    {
        const Body *b = static_cast<const Body *>(cpBodyGetUserData(cb));
        if (b != nullptr) {
            // The fields are written directly because cpBodySetForce() and cpBodySetTorque() would
            // also wake the body. This has to come before cpBodyUpdateVelocity(), which uses both
            // values and then zeroes them.
            body_put_force(cb, cpv(b->force_x, b->force_y));
            body_put_torque(cb, b->torque);
        }
        cpBodyUpdateVelocity(cb, gravity, damping, dt);
    }

    static void collect_shape(cpBody *, cpShape *shape, void *data)
    {
        // The callbacks only gather pointers. Removing a shape or joint while Chipmunk walks the
        // body's list would change the list under the walk.
        static_cast<std::vector<cpShape *> *>(data)->push_back(shape);
    }

    static void collect_constraint(cpBody *, cpConstraint *con, void *data)
    {
        static_cast<std::vector<cpConstraint *> *>(data)->push_back(con);
    }
};

Body::Body(float mass, float inertia) : cpbody(nullptr), owner(nullptr), force_x(0.0), force_y(0.0), torque(0.0)
{
    dromble_init();
    // Zero, negative, NaN and infinite masses all fail this test and give a static body, for which
    // the inertia argument is ignored.
    if (mass > 0.0f && std::isfinite(mass)) {
        // Chipmunk accepts an infinite moment (a body that does not rotate)
        // but aborts on zero, negative or NaN ones.
        double moment = inertia > 0.0f ? static_cast<double>(inertia) : INFINITY;
        cpbody = cpBodyNew(mass, moment);
    } else {
        // Chipmunk refuses an infinite mass; a static body is its immovable body.
        cpbody = cpBodyNewStatic();
    }
    // The user data is the way back from Chipmunk to the wrapper, used by velocity_func, so it
    // must point to this object for as long as the library body lives.
    cpBodySetUserData(cpbody, this);
    cpBodySetVelocityUpdateFunc(cpbody, BodyAccess::velocity_func);
}

Body::~Body()
{
    if (owner != nullptr) owner->remove_body(this);

    // Shapes and joints on this body that are still in a library space would
    // be left pointing at freed memory: take them out of the library. They stay
    // registered with their wrapper space (which may still destroy them), the
    // shapes detached, the joints without this body.
    std::vector<cpShape *> cshapes;
    cpBodyEachShape(cpbody, BodyAccess::collect_shape, &cshapes);
    for (cpShape *cs : cshapes) {
        cpSpace *sp = cpShapeGetSpace(cs);
        // The shape must leave its space before cpShapeSetBody() below, which Chipmunk refuses for
        // a shape that is still active.
        if (sp != nullptr) cpSpaceRemoveShape(sp, cs);
        Shape *s = static_cast<Shape *>(cpShapeGetUserData(cs));
        if (s != nullptr && s->body == this) {
            s->body = nullptr;
            cpShapeSetBody(cs, nullptr);
        }
    }
    std::vector<cpConstraint *> ccons;
    cpBodyEachConstraint(cpbody, BodyAccess::collect_constraint, &ccons);
    for (cpConstraint *cc : ccons) {
        cpSpace *sp = cpConstraintGetSpace(cc);
        if (sp != nullptr) cpSpaceRemoveConstraint(sp, cc);
        Constraint *c = static_cast<Constraint *>(cpConstraintGetUserData(cc));
        if (c != nullptr) {
            for (int i = 0; i < 2; i++) {
                // Both slots are tested because one body may fill both ends of a joint.
                if (c->bodies[i] == this) c->bodies[i] = nullptr;
            }
        }
        // The library's own pointers are cleared as well as the wrapper's slots; otherwise the
        // joint would still refer to the body freed below.
        if (cpConstraintGetBodyA(cc) == cpbody) constraint_put_body_a(cc, nullptr);
        if (cpConstraintGetBodyB(cc) == cpbody) constraint_put_body_b(cc, nullptr);
    }
    cpBodyFree(cpbody);
}

bool Body::is_static() const { return cpBodyGetType(cpbody) == CP_BODY_TYPE_STATIC; }

void Body::set_position(const Vector2 &pos)
{
    // A NaN or infinite coordinate leaves the old position. Static bodies may be moved this way,
    // although the velocity setters ignore them.
    if (is_finite(pos)) cpBodySetPosition(cpbody, to_cp(pos));
}

Vector2 Body::get_position() const { return from_cp(cpBodyGetPosition(cpbody)); }

void Body::set_velocity(const Vector2 &vel)
{
    if (is_finite(vel) && !is_static()) cpBodySetVelocity(cpbody, to_cp(vel));
}

Vector2 Body::get_velocity() const { return from_cp(cpBodyGetVelocity(cpbody)); }

void Body::set_angle(float angle)
{
    if (std::isfinite(angle)) cpBodySetAngle(cpbody, angle);
}

float Body::get_angle() const { return static_cast<float>(cpBodyGetAngle(cpbody)); }

void Body::set_angular_velocity(float w)
{
    if (std::isfinite(w) && !is_static()) cpBodySetAngularVelocity(cpbody, w);
}

float Body::get_angular_velocity() const { return static_cast<float>(cpBodyGetAngularVelocity(cpbody)); }

void Body::set_mass(float mass)
{
    // Written as a negated comparison so that NaN is rejected along with zero and negative values.
    if (!(mass > 0.0f)) return;
    if (std::isinf(mass)) {
        cpBodySetType(cpbody, CP_BODY_TYPE_STATIC);
        return;
    }
    if (is_static()) {
        // The type goes first, since Chipmunk resets mass and moment when a body becomes dynamic.
        // The earlier inertia is not restored: set_mass(INFINITY) followed by set_mass(2) gives a
        // body of mass 2 that does not rotate until set_inertia() is called.
        cpBodySetType(cpbody, CP_BODY_TYPE_DYNAMIC);
        cpBodySetMass(cpbody, mass);
        cpBodySetMoment(cpbody, INFINITY);
        return;
    }
    cpBodySetMass(cpbody, mass);
}

float Body::get_mass() const { return static_cast<float>(cpBodyGetMass(cpbody)); }

void Body::set_inertia(float inertia)
{
    // Infinity passes and stops rotation; NaN, zero and negative values fail the comparison and
    // change nothing.
    if (inertia > 0.0f && !is_static()) cpBodySetMoment(cpbody, inertia);
}

float Body::get_inertia() const { return static_cast<float>(cpBodyGetMoment(cpbody)); }

void Body::apply_impulse(const Vector2 &imp, const Vector2 &offs)
{
    if (is_static() || !is_finite(imp) || !is_finite(offs)) return;
    // The offset is measured from the body's position along the world axes. With mass 2, inertia
    // 4, impulse (0, 6) and offset (2, 0), the velocity gains (0, 3) and the spin gains 2 * 6 / 4
    // = 3. An infinite moment gives i_inv = 0 and so no spin.
    double m_inv = 1.0 / cpBodyGetMass(cpbody);
    double i_inv = 1.0 / cpBodyGetMoment(cpbody);
    cpVect j = to_cp(imp), r = to_cp(offs);
    cpVect v = cpvadd(cpBodyGetVelocity(cpbody), cpvmult(j, m_inv));
    double w = cpBodyGetAngularVelocity(cpbody) + i_inv * (r.x * j.y - r.y * j.x);
    // Both results are checked before either is stored, so an overflowing impulse leaves the body
    // as it was.
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(w)) return;
    cpBodySetVelocity(cpbody, v);
    cpBodySetAngularVelocity(cpbody, w);
}

void Body::apply_force(const Vector2 &f, const Vector2 &offs)
{
    if (!is_finite(f) || !is_finite(offs)) return;
    double fx = force_x + f.x, fy = force_y + f.y;
    // Torque is the cross product of offset and force, in double so that large float factors do
    // not overflow: offset (0, 2) with force (3, 0) adds 0 * 0 - 2 * 3 = -6.
    double t = torque + (static_cast<double>(offs.x) * f.y - static_cast<double>(offs.y) * f.x);
    if (!std::isfinite(fx) || !std::isfinite(fy) || !std::isfinite(t)) return;
    force_x = fx;
    force_y = fy;
    torque = t;
    // On a static body the sums are kept only in the wrapper; velocity_func applies them if
    // set_mass() later makes the body dynamic.
    if (!is_static()) {
        cpBodySetForce(cpbody, cpv(fx, fy));
        cpBodySetTorque(cpbody, t);
    }
}

void Body::reset_forces()
{
    // The wrapper's sums must be cleared too, or velocity_func would put the old force back at the
    // next step.
    force_x = force_y = torque = 0.0;
    if (!is_static()) {
        cpBodySetForce(cpbody, cpvzero);
        cpBodySetTorque(cpbody, 0.0);
    }
}

// Read from the wrapper's sum, because the body's own force is zero after a step.
Vector2 Body::get_force() const { return Vector2(static_cast<float>(force_x), static_cast<float>(force_y)); }

float Body::get_torque() const { return static_cast<float>(torque); }

Vector2 Body::world_to_local(const Vector2 &v) const
{
    // The rotation is (cos, sin) of the angle, and this applies its inverse. For a body at (1, 1)
    // turned by 90 degrees, rot is (0, 1) and the world point (1, 3) becomes (2, 0).
    cpVect p = cpBodyGetPosition(cpbody), rot = cpBodyGetRotation(cpbody);
    double dx = v.x - p.x, dy = v.y - p.y;
    return Vector2(static_cast<float>(dx * rot.x + dy * rot.y), static_cast<float>(dy * rot.x - dx * rot.y));
}

Vector2 Body::local_to_world(const Vector2 &v) const
{
    // Rotates first, then adds the position, undoing world_to_local(): with the same body, (2, 0)
    // goes back to (1, 3).
    cpVect p = cpBodyGetPosition(cpbody), rot = cpBodyGetRotation(cpbody);
    double x = v.x, y = v.y;
    return Vector2(static_cast<float>(p.x + (x * rot.x - y * rot.y)),
                   static_cast<float>(p.y + (x * rot.y + y * rot.x)));
}
