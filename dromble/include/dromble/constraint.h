// Joints of the physics wrapper: PivotJoint, RotLimit, Spring.
#ifndef DROMBLE_CONSTRAINT_H
#define DROMBLE_CONSTRAINT_H

#include <math/vector.h>

struct cpConstraint;
class Body;
class SimSpace;

class Constraint {
public:
    Constraint();
    // Takes the constraint out of any space it is still registered with, then frees it.
    virtual ~Constraint();

    Constraint(const Constraint &) = delete;
    Constraint &operator=(const Constraint &) = delete;

    cpConstraint *chipmunk_constraint() const { return cpcon; }
    // The space this constraint is registered with, or null.
    SimSpace *get_space() const { return owner; }

    // Both bodies are needed before the constraint can be added to a space. A
    // registered constraint stays registered; while it lacks a body it takes
    // no part in the simulation.
    void set_bodies(Body *b1, Body *b2);
    // idx 0 or 1: that body; any other index: null.
    Body *get_body(int idx) const;

    // Negative and NaN values are ignored; +inf (the default) is allowed.
    void set_max_force(float max_force);
    float get_max_force() const;
    // Fraction of the joint error corrected per simulation step (default 0.1),
    // 0..1; NaN is ignored, values outside 0..1 are clamped.
    void set_bias_coef(float bias_coef);
    float get_bias_coef() const;

protected:
    cpConstraint *cpcon;
    Body *bodies[2];
    float bias_coef;

    // Takes ownership of a freshly made library constraint and applies the
    // wrapper's defaults to it.
    void init_constraint(cpConstraint *con);

private:
    // The space whose registration list holds this constraint, or null.
    SimSpace *owner;

    friend class SimSpace;
    friend class Body;
    // Converts the per-step bias coefficient for a step of dt seconds.
    void apply_bias(double dt);
};

class PivotJoint : public Constraint {
public:
    // pivot is a world point; each anchor is that body's world_to_local(pivot) now.
    PivotJoint(Body *b1, Body *b2, const Vector2 &pivot);
    // Anchors in body coordinates of b1 and b2.
    PivotJoint(Body *b1, Body *b2, const Vector2 &p1, const Vector2 &p2);
    PivotJoint(const Vector2 &p1, const Vector2 &p2);
    // Without bodies: both anchors are `pivot`.
    explicit PivotJoint(const Vector2 &pivot);

    void set_pivot(const Vector2 &p1, const Vector2 &p2);
    void set_pivot(const Vector2 &pivot);
    // idx 0: the first anchor; any other index: the second.
    Vector2 get_pivot(int idx) const;
};

class RotLimit : public Constraint {
public:
    // The angle of b2 minus the angle of b1 stays within [min_rot, max_rot].
    RotLimit(Body *b1, Body *b2, float min_rot, float max_rot);
    RotLimit(float min_rot, float max_rot);

    void set_limits(float min_rot, float max_rot);
    float get_limit_min() const;
    float get_limit_high() const;
};

class Spring : public Constraint {
public:
    // Damped spring with both anchors at the body origins.
    Spring(Body *b1, Body *b2, float rlen, float k, float damping);
    Spring(float rlen, float k, float damping);

    void set_anchors(const Vector2 &a1, const Vector2 &a2);
    // idx 0 or 1; other indices are ignored.
    void set_anchor(int idx, const Vector2 &a);
    // idx 0 or 1: that anchor; other indices: (0, 0).
    Vector2 get_anchor(int idx) const;

    void set_stiffness(float k);
    float get_stiffness() const;
    void set_rest_length(float rlen);
    float get_rest_length() const;
    void set_damping(float d);
    float get_damping() const;
};

#endif
