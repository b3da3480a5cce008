// The screen-state table's part of the test harness (sdlglut_testing.h). Part
// of the scrawlix_testing library, which the game never links.
#include "sdlglut_testing.h"

#include "parts_internal.h"

using parts_table::st;

void parts_test_use_table(const Part *t)
{
    st.table = t ? t : st.installed;
    st.prev = -1;
}

int parts_test_current() { return current_state(); }
