// Game screen (screen state 3): one attempt at one level.
#ifndef SCRAWLIX_GAME_H_
#define SCRAWLIX_GAME_H_

bool game_init();
void game_start();
void game_stop();

#endif
