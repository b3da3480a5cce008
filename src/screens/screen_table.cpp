// The program's six screens as a table of screen states.
#include "screen_table.h"

#include "editor.h"
#include "filedialog.h"
#include "game.h"
#include "level_select.h"
#include "menu.h"
#include "options.h"
#include "parts.h"

namespace {

const Part parts[] = {
    {menu_init, menu_start, menu_stop},
    {options_init, options_start, options_stop},
    {editor_init, editor_start, editor_stop},
    {game_init, game_start, game_stop},
    {fdlg_init, fdlg_start, fdlg_stop},
    {lsel_init, lsel_start, lsel_stop},
    {nullptr, nullptr, nullptr},
};

}  // namespace

const Part *screen_parts() { return parts; }
