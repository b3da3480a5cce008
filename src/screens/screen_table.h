// The program's six screens as a table of screen states (see parts.h).
#ifndef SCRAWLIX_SCREEN_TABLE_H
#define SCRAWLIX_SCREEN_TABLE_H

struct Part;

// Rows 0 main menu, 1 options, 2 level editor, 3 game, 4 level slot dialog,
// 5 level select, then the null end row; for use_parts.
const Part *screen_parts();

#endif
