// The physics wrapper: spaces, bodies, shapes and constraints over Chipmunk.
#ifndef DROMBLE_DROMBLE_H
#define DROMBLE_DROMBLE_H

#include <dromble/body.h>
#include <dromble/constraint.h>
#include <dromble/moment.h>
#include <dromble/shape.h>
#include <dromble/simspace.h>

// False until the first wrapper object is constructed; set once, never cleared.
extern bool dromble_was_initialized;

#endif
