// The table of screen states (see parts.h).
#include "parts.h"

#include "editor.h"
#include "filedialog.h"
#include "game.h"
#include "menu.h"
#include "options.h"
#include "sdlglut.h"
#include "sdlglut_testing.h"

namespace {

const int num_parts = 5;

const Part parts[num_parts + 1] = {
    {menu_init, menu_start, menu_stop},
    {options_init, options_start, options_stop},
    {editor_init, editor_start, editor_stop},
    {game_init, game_start, game_stop},
    {fdlg_init, fdlg_start, fdlg_stop},
    {nullptr, nullptr, nullptr},
};

// The table in use (a test may substitute its own) and the state last
// entered through switch_state, -1 for none.
const Part *table = parts;
int prev = -1;

bool in_range(int p)
{
    return static_cast<unsigned int>(p) < static_cast<unsigned int>(num_parts);
}

}  // namespace

bool init_parts()
{
    for(const Part *row = table; row->init || row->start || row->stop; row++) {
        if(row->init && !row->init()) {
            return false;
        }
    }
    return true;
}

bool switch_state(int p)
{
    if(!in_range(p)) {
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
    table = t ? t : parts;
    prev = -1;
}

int parts_test_current()
{
    return prev;
}
