// The sound layer's part of the test seam (sound_testing.h).
#include "sound_testing.h"

#include "sound_internal.h"

namespace {

std::vector<SoundTestEvent> events;

void record(Sound s, int level) { events.push_back(SoundTestEvent{s, level}); }

}  // namespace

void sound_test_record(bool on)
{
    // Clears on stopping too, so read the events before calling with false.
    events.clear();
    sound_layer::event_hook = on ? record : nullptr;
}

const std::vector<SoundTestEvent> &sound_test_events() { return events; }

int sound_test_count(Sound s)
{
    int n = 0;
    int prev_chalk = 0;
    for (const SoundTestEvent &e : events) {
        if (e.sound != s) {
            continue;
        }
        if (s == Sound::ChalkScratch) {
            // A start is a step from zero to above zero: levels 0, 90, 200, 0, 50 count 2, since
            // 200 only changes a running loop.
            n += prev_chalk == 0 && e.level > 0;
            prev_chalk = e.level;
        } else {
            n++;
        }
    }
    return n;
}
