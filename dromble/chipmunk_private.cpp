// The only source that writes fields of Chipmunk's private structures: the
// few values Chipmunk 7 gives no setter for. Each field has one function here,
// and the build stops on any other library version, whose struct layout may
// differ (a stale layout would write into the wrong field).
#include "dromble_internal.h"

#include <chipmunk/chipmunk_structs.h>

static_assert(CP_VERSION_MAJOR == 7 && CP_VERSION_MINOR == 0 && CP_VERSION_RELEASE == 3,
              "dromble writes cpBody::f, cpBody::t and cpConstraint::a/b as laid out in Chipmunk 7.0.3; "
              "check chipmunk_structs.h of this version and update chipmunk_private.cpp");

void body_put_force(cpBody *body, cpVect force) { body->f = force; }

void body_put_torque(cpBody *body, cpFloat torque) { body->t = torque; }

void constraint_put_body_a(cpConstraint *constraint, cpBody *body) { constraint->a = body; }

void constraint_put_body_b(cpConstraint *constraint, cpBody *body) { constraint->b = body; }
