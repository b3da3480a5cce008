// Test seam of the sound layer: the effects the game asked for, in order,
// whether or not a device plays them. Part of the scrawlix_testing library,
// which the game never links.
//
//   sound_test_record(true);     // start a fresh list
//   ... drive the screens ...
//   EXPECT_EQ(sound_test_count(Sound::Landing), 1);
#ifndef SCRAWLIX_SOUND_TESTING_H
#define SCRAWLIX_SOUND_TESTING_H

#include <vector>

#include "sound.h"

struct SoundTestEvent {
    Sound sound;
    int level;  // 0 .. 256; for the chalk loop its new level (0: stopped)
};

// Starts recording into an empty list (true) or stops recording (false).
void sound_test_record(bool on);
// What was recorded since.
const std::vector<SoundTestEvent> &sound_test_events();
// The recorded effects of one kind (for the chalk loop: its starts, level
// changes from 0 to above 0).
int sound_test_count(Sound s);

#endif
