// Level select (screen state 5): the built-in levels chapter by chapter and
// the player's eight slots ("your levels"), each with its thumbnail; picks
// the level the game plays (session.play_path, session.play_campaign).
//
// Pages of up to eight levels in two rows of four: one page (or more) per
// chapter, then the slots. The arrows (the GP2X stick) move between columns
// and rows, on to the next or previous page at the edges; Enter (B) plays
// the selected level; Esc (X) goes back to the menu; a click on a level
// selects it and plays it.
#ifndef SCRAWLIX_LEVEL_SELECT_H_
#define SCRAWLIX_LEVEL_SELECT_H_

bool lsel_init();
void lsel_start();
void lsel_stop();

// Inspection, for tests and benchmarks: the page shown and its count, the
// selected cell on it (0-7: row * 4 + column), and what that cell holds:
// a built-in level's campaign index (else -1) or a slot (else -1).
int lsel_page();
int lsel_page_count();
int lsel_cell();
int lsel_selected_campaign();
int lsel_selected_slot();
// The window pixel at the middle of cell c's thumbnail.
void lsel_cell_centre(int c, int *x, int *y);
// Page pictures drawn (not restored) since the start of the program.
unsigned long lsel_pictures_drawn();
// Thumbnails not decoded yet.
int lsel_thumbnails_pending();

#endif
