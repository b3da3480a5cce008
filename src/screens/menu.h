// Main menu: the first screen and the hub of the program (screen state 0).
#ifndef SCRAWLIX_MENU_H_
#define SCRAWLIX_MENU_H_

bool menu_init();
void menu_start();
void menu_stop();

#endif
