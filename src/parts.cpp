// The table of screen states (see parts.h).
#include "parts.h"

#include "constants.h"
#include "sdlglut.h"
#include "sdlglut_testing.h"

namespace {

const int num_parts = SCREEN_COUNT;

// The table installed by use_parts (none before), and the one in use (a test
// may substitute its own); the state last entered through switch_state, -1
// for none.
const Part *installed = nullptr;
const Part *table = nullptr;
int prev = -1;

bool in_range(int p)
{
    return static_cast<unsigned int>(p) < static_cast<unsigned int>(num_parts);
}

}  // namespace

void use_parts(const Part *t)
{
    installed = table = t;
    prev = -1;
}

bool init_parts()
{
    if(!table) {
        return false;
    }
    for(const Part *row = table; row->init || row->start || row->stop; row++) {
        if(row->init && !row->init()) {
            return false;
        }
    }
    return true;
}

bool switch_state(int p)
{
    if(!table || !in_range(p)) {
        return false;
    }
    if(in_range(prev) && table[prev].stop) {
        table[prev].stop();
    }
    if(table[p].start) {
        table[p].start();
    }
    glutPostRedisplay();
    prev = p;
    return true;
}

void parts_test_use_table(const Part *t)
{
    table = t ? t : installed;
    prev = -1;
}

int parts_test_current()
{
    return prev;
}
