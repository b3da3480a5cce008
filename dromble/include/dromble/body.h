// Rigid body of the physics wrapper.
#ifndef DROMBLE_BODY_H
#define DROMBLE_BODY_H

#include <math/vector.h>

struct cpBody;
class SimSpace;

class Body {
public:
    // A body of the given mass and moment of inertia. A mass of +infinity gives an
    // immovable (static) body, which is how static level geometry is carried.
    // Values the physics library cannot simulate are replaced: a mass that is not
    // positive (or NaN) also gives an immovable body; a moment that is not
    // positive (or NaN) gives a body that does not rotate (infinite moment).
    Body(float mass, float inertia);
    // Takes the body out of any space it is still registered with, then frees it.
    ~Body();

    Body(const Body &) = delete;
    Body &operator=(const Body &) = delete;

    cpBody *chipmunk_body() const { return cpbody; }

    // The space this body is registered with, or null.
    SimSpace *get_space() const { return owner; }
    // True for an immovable body (infinite mass).
    bool is_static() const;

    // Non-finite values are ignored by every setter below (the previous value stays).
    void set_position(const Vector2 &pos);
    Vector2 get_position() const;
    void set_velocity(const Vector2 &vel);
    Vector2 get_velocity() const;
    void set_angle(float angle);
    float get_angle() const;
    void set_angular_velocity(float w);
    float get_angular_velocity() const;

    // set_mass(+inf) makes the body immovable; a finite positive mass on an
    // immovable body makes it movable again (with an infinite moment until
    // set_inertia). Zero, negative and NaN masses are ignored.
    void set_mass(float mass);
    float get_mass() const;
    // Positive moments (+inf included) only; ignored on an immovable body.
    void set_inertia(float inertia);
    float get_inertia() const;

    // velocity += imp / m; angular velocity += (offs x imp) / I.
    // offs is world-oriented, relative to the body's position.
    void apply_impulse(const Vector2 &imp, const Vector2 &offs);
    // Adds f to the accumulated force and offs x f to the accumulated torque. The
    // accumulated force acts on every step until reset_forces().
    void apply_force(const Vector2 &f, const Vector2 &offs);
    void reset_forces();
    Vector2 get_force() const;
    float get_torque() const;

    Vector2 world_to_local(const Vector2 &v) const;
    Vector2 local_to_world(const Vector2 &v) const;

private:
    cpBody *cpbody;
    // The space whose registration list holds this body, or null.
    SimSpace *owner;
    // Accumulated force and torque, handed to the library before each step.
    double force_x, force_y, torque;

    friend class SimSpace;
    friend struct BodyAccess;
};

#endif
