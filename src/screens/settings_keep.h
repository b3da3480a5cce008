// The player's settings between runs (settings.h): read at start-up into
// the options and the sound, written back when they change.
#ifndef SCRAWLIX_SETTINGS_KEEP_H
#define SCRAWLIX_SETTINGS_KEEP_H

// Reads the settings file and applies it. A damaged file, or one of a newer
// version, is set aside (the player is told once, on the menu, and on
// stderr) and play goes on with the defaults.
void settings_keep_load();

// Writes the current settings when they differ from those last read or
// written (not over a file that could not be set aside).
void settings_keep_save();

// True while the message the load posted is showing (the menu draws it).
bool settings_notice_showing();

#endif
