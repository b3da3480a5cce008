// The screen-state table's internals. Private to parts.cpp and the test seam
// (the scrawlix_testing library); the build's include check keeps every other
// file from including it.
#ifndef SCRAWLIX_PARTS_INTERNAL_H
#define SCRAWLIX_PARTS_INTERNAL_H

#include "parts.h"

namespace parts_table {

struct State {
    // The table installed by use_parts (none before), and the one in use (a
    // test may substitute its own).
    const Part *installed = nullptr;
    const Part *table = nullptr;
    // The state last entered through switch_state, -1 for none.
    int prev = -1;
    // Run before the current state's stop (on_leaving_state).
    void (*leaving)() = nullptr;
};

extern State st;

}  // namespace parts_table

#endif
