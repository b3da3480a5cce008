// Options screen (screen state 1): player name and player colour, kept for
// the run only.
#ifndef SCRAWLIX_OPTIONS_H_
#define SCRAWLIX_OPTIONS_H_

bool options_init();
void options_start();
void options_stop();

// The name printed in the game's top line (at most 15 characters).
const char *get_player_name();
// Palette index of the ragdoll's colour, 0-7.
int get_player_color();

#endif
