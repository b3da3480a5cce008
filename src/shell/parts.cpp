// The table of screen states (see parts.h).
#include "parts.h"

#include "constants.h"
#include "parts_internal.h"
#include "sdlglut.h"

parts_table::State parts_table::st;

using parts_table::st;

namespace {

const int num_parts = SCREEN_COUNT;

// The cast turns a negative p into a huge value, so one comparison rejects both -1 and 6.
bool in_range(int p) { return static_cast<unsigned int>(p) < static_cast<unsigned int>(num_parts); }

}  // namespace

void use_parts(const Part *t)
{
    st.installed = st.table = t;
    // With no state current, the next switch_state runs neither the leaving hook nor a stop.
    st.prev = -1;
}

void on_leaving_state(void (*hook)()) { st.leaving = hook; }

bool init_parts()
{
    if (!st.table) {
        return false;
    }
    // A row without init is skipped, but needs a start or stop, or it would end the loop.
    for (const Part *row = st.table; row->init || row->start || row->stop; row++) {
        if (row->init && !row->init()) {
            return false;
        }
    }
    return true;
}

bool switch_state(int p)
{
    if (!st.table || !in_range(p)) {
        return false;
    }
    if (in_range(st.prev)) {
        if (st.leaving) {
            st.leaving();
        }
        if (st.table[st.prev].stop) {
            st.table[st.prev].stop();
        }
    }
    if (st.table[p].start) {
        st.table[p].start();
    }
    glutPostRedisplay();
    // Set after start returns, so during start current_state still gives the previous state.
    st.prev = p;
    return true;
}

int current_state() { return st.prev; }
