// The game screen: its entries in the screen-state table.
#ifndef SCRAWLIX_GAME_H
#define SCRAWLIX_GAME_H

bool game_init();
void game_start();
void game_stop();

#endif
