// Options screen (screen state 1): player name, player colour and the sound
// volume, kept between runs in the settings file (settings_keep.h).
#ifndef SCRAWLIX_OPTIONS_H_
#define SCRAWLIX_OPTIONS_H_

bool options_init();
void options_start();
void options_stop();

// The name printed in the game's top line (at most 15 characters).
const char *get_player_name();
// Palette index of the ragdoll's colour, 0-7.
int get_player_color();

// Name (cut to 15 characters) and colour as read from the settings.
void options_set_player(const char *name, int color);

// One volume step up (+1, turning sound on when it is off) or down (-1),
// with a tick at the new volume; the settings are saved. The GP2X's volume
// buttons in the menu, the options and the game.
void options_volume_step(int d);

#endif
