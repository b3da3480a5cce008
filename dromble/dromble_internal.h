// Private helpers shared by the wrapper's sources.
#ifndef DROMBLE_INTERNAL_H
#define DROMBLE_INTERNAL_H

#include <cmath>

#include <chipmunk/chipmunk.h>
#include <chipmunk/chipmunk_unsafe.h>

#include <math/vector.h>

// Writes to fields of Chipmunk's private structures, for values Chipmunk 7
// has no setter for (defined in chipmunk_private.cpp, which checks the library
// version at compile time). Nothing else touches those structures.
// The body's force and torque, without waking it (safe inside a step).
void body_put_force(cpBody *body, cpVect force);
void body_put_torque(cpBody *body, cpFloat torque);
// A constraint's bodies; only while the constraint is in no space.
void constraint_put_body_a(cpConstraint *constraint, cpBody *body);
void constraint_put_body_b(cpConstraint *constraint, cpBody *body);

// Marks the library as initialised (Chipmunk 7 needs no global set-up call).
void dromble_init();

// Step length assumed for joint corrections until a space states its own.
const double DROMBLE_DEFAULT_STEP = 0.016;

inline cpVect to_cp(const Vector2 &v) { return cpv(static_cast<cpFloat>(v.x), static_cast<cpFloat>(v.y)); }

inline Vector2 from_cp(cpVect v) { return Vector2(static_cast<float>(v.x), static_cast<float>(v.y)); }

inline bool is_finite(const Vector2 &v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Per-second decay factor equivalent to correcting the fraction `coef` of an
// error on every step of dt seconds.
inline double per_step_to_decay(double coef, double dt) { return std::pow(1.0 - coef, 1.0 / dt); }

#endif
