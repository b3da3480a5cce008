// The player's settings between runs (settings.h): read at start-up into
// the options, the sound and the progress, written back when they change.
#ifndef SCRAWLIX_SETTINGS_KEEP_H
#define SCRAWLIX_SETTINGS_KEEP_H

// Reads the settings file and applies it. A damaged file, or one of a newer
// version, is set aside (the player is told once, on the menu, and on
// stderr) and play goes on with the defaults.
void settings_keep_load();

// Writes the current settings when they differ from those last read or
// written (not over a file that could not be set aside).
void settings_keep_save();

// The progress through the built-in levels, kept in the same file: the
// best time (ms) of the level with campaign key `key`, or -1 while it has
// not been finished.
long progress_best(const char *key);
// A finish of that level in ms: the level's best time when it is its first
// finish or faster than the best, then written to the file at once (as
// settings_keep_save). True when it is a new best time (a first finish too).
bool progress_record(const char *key, unsigned int ms);

// True while the message the load posted is showing (the menu draws it).
bool settings_notice_showing();

#endif
