/*
 * Loads the settings, applies the mute flag, then opens the sound unless muted.
 */
#include "settings_start.h"

#include "settings_keep.h"
#include "sound.h"

void start_settings_and_sound(bool mute)
{
    settings_keep_load();
    set_sound_muted(mute);
    if (!mute) {
        sound_open();
    }
}
