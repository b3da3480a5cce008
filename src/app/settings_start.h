// The settings and the sound at start-up, after the window and the screens.
#ifndef SCRAWLIX_SETTINGS_START_H
#define SCRAWLIX_SETTINGS_START_H

// Reads the settings (name, colour, volume) and opens the audio device; with
// `mute` (--mute) nothing is heard this run.
void start_settings_and_sound(bool mute);

#endif
