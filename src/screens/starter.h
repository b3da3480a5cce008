// The starter levels: eight levels of rising difficulty written into an
// empty levels folder on the first run, so "start game" has something to
// play and the slot dialog something to show.
#ifndef SCRAWLIX_STARTER_H
#define SCRAWLIX_STARTER_H

class Level;

const int starter_level_count = 8;

// Short name of starter level i (0-7), e.g. "a drop".
const char *starter_level_name(int i);

// Fills `level` (empty, with a physics space set) with starter level i.
void starter_level_build(int i, Level *level);

// True when `dir` holds no level file ("*.lvl") at all (also when it does
// not exist yet).
bool starter_levels_wanted(const char *dir);

// When starter_levels_wanted(dir): creates dir if needed and writes
// "level0.lvl" ... "level7.lvl" with their thumbnails (".lvl.png", drawn
// through the renderer as the editor draws them). Never touches a folder
// that holds a level. Returns the number of levels written; failures are
// reported on standard error and do not stop the game.
int starter_levels_install(const char *dir);

#endif
