/*
 * Connects game events to the mixer and the mixer to SDL's audio callback. sound_open loads every
 * clip before it opens the device, because the callback reads the clips through plain pointers.
 * play_sound and sound_chalk clamp the level, tell the event hook, then queue a command if the
 * device state allows it. Volume, on/off and mute are never applied to single effects: they meet
 * in audible and reach the mixer as one master gain.
 */
#include "sound.h"
#include "sound_internal.h"

#include "data_dir.h"
#include "mixer.h"
#include "wav.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace sound_layer {
void (*event_hook)(Sound s, int level) = nullptr;
}  // namespace sound_layer

namespace {

const char *const file_names[] = {
    "snd_chalk.wav", "snd_move.wav",    "snd_take.wav",  "snd_question.wav", "snd_landing.wav",
    "snd_step.wav",  "snd_fellout.wav", "snd_cheer.wav", "snd_undo.wav",
};
static_assert(sizeof file_names / sizeof file_names[0] == (size_t)Sound::Count, "a file for every effect");

// Master gain of each volume step: even steps to the ear (about 2.6 dB each
// from 1 up), 10 at full level.
const int volume_gain[sound_volume_max + 1] = {0, 17, 24, 34, 48, 65, 86, 112, 148, 196, 256};

Mixer mixer;
std::vector<int16_t> clips[(int)Sound::Count];
bool device_open;
int volume = 7;
bool on = true;
bool muted;
int chalk_level;

// The one line said when there will be no sound: on stderr, or in the
// browser on its console's plain log (its stderr is the console's error
// channel, and a page without audio is no error).
void say_silent(const std::string &why)
{
#ifdef __EMSCRIPTEN__
    printf("scrawlix: no sound: %s\n", why.c_str());
#else
    fprintf(stderr, "scrawlix: no sound: %s\n", why.c_str());
#endif
}

// SDL counts bytes and the mixer samples of two bytes: 1024 bytes are 512 samples.
void callback(void *, Uint8 *stream, int len) { mixer.mix(reinterpret_cast<int16_t *>(stream), len / 2); }

bool audible() { return device_open && on && !muted && volume > 0; }

void update_master()
{
    // Without a device no callback drains the command ring, so nothing is queued; sound_open sends
    // the current setting once there is one. Volume 7 gives gain 112.
    if (device_open) {
        mixer.set_master(audible() ? volume_gain[volume] : 0);
    }
}

}  // namespace

const char *sound_file_name(Sound s)
{
    const int i = (int)s;
    return i >= 0 && i < (int)Sound::Count ? file_names[i] : "";
}

bool sound_open()
{
    if (device_open) {
        return true;
    }
    // A clip that fails to load ends the attempt before SDL audio is started, so there is nothing
    // to undo.
    for (int i = 0; i < (int)Sound::Count; i++) {
        std::string name = data_path(file_names[i]);
        std::string why;
        if (!load_wav(name.c_str(), &clips[i], &why)) {
            name += " ";
            name += why;
            say_silent(name);
            return false;
        }
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        say_silent(SDL_GetError());
        return false;
    }
    SDL_AudioSpec want;
    memset(&want, 0, sizeof want);
    want.freq = sound_rate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = callback;
    // No `obtained`: SDL converts to what the device takes.
    if (SDL_OpenAudio(&want, nullptr) != 0) {
        say_silent(SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    device_open = true;
    // Queued while the device is still paused, so the first callback already mixes at the player's
    // volume.
    update_master();
    SDL_PauseAudio(0);
    return true;
}

void sound_close()
{
    if (!device_open) {
        return;
    }
    SDL_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    device_open = false;
}

void play_sound(Sound s, int level)
{
    const int i = (int)s;
    if (i < 0 || i >= (int)Sound::Count) {
        return;
    }
    // The chalk takes its own path, which clamps and calls the hook itself; returning here keeps
    // the hook to one call.
    if (s == Sound::ChalkScratch) {
        sound_chalk(level);
        return;
    }
    level = std::clamp(level, 0, unity_gain);
    if (sound_layer::event_hook) {
        sound_layer::event_hook(s, level);
    }
    if (!audible() || level == 0) {
        return;
    }
    // The mixer keeps this pointer rather than a copy, so a clip must not be resized while it may
    // be playing.
    const std::vector<int16_t> &c = clips[i];
    mixer.play(c.data(), (int)c.size(), level);
}

void sound_chalk(int level)
{
    level = std::clamp(level, 0, unity_gain);
    // Repeating a level queues nothing, which spares the small command ring when this is called
    // often.
    if (level == chalk_level) {
        return;
    }
    chalk_level = level;
    if (sound_layer::event_hook) {
        sound_layer::event_hook(Sound::ChalkScratch, level);
    }
    if (device_open) {
        const std::vector<int16_t> &c = clips[(int)Sound::ChalkScratch];
        // When sound is off the loop gets gain 0, so it fades out and frees its voice instead of
        // running on unheard.
        mixer.loop(c.data(), (int)c.size(), audible() ? level : 0);
    }
}

void set_sound_volume(int v)
{
    // The clamp also keeps the index into volume_gain within the table.
    volume = std::clamp(v, 0, sound_volume_max);
    update_master();
}

int sound_volume() { return volume; }

void set_sound_on(bool o)
{
    on = o;
    update_master();
}

bool sound_on() { return on; }

void set_sound_muted(bool m)
{
    muted = m;
    update_master();
}
