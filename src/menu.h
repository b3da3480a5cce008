// Main menu: the first screen and the hub of the program (screen state 0).
#ifndef SCRAWLIX_MENU_H_
#define SCRAWLIX_MENU_H_

bool menu_init();
void menu_start();
void menu_stop();

// Starts a menu-style frame: clears it, draws the backdrop and prints the
// title centred near the top at size 1.5 (leaving the text size at 1).
void draw_menu_frame(const char *title);

#endif
