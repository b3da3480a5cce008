// The frame shared by the menu-style screens (main menu, options).
#ifndef SCRAWLIX_MENU_FRAME_H_
#define SCRAWLIX_MENU_FRAME_H_

// Starts a menu-style frame: clears it, draws the backdrop and prints the
// title centred near the top at size 1.5 (leaving the text size at 1).
void draw_menu_frame(const char *title);

#endif
