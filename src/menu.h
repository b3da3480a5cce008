// The main menu: its entries in the screen-state table.
#ifndef SCRAWLIX_MENU_H
#define SCRAWLIX_MENU_H

bool menu_init();
void menu_start();
void menu_stop();

#endif
