// The game's sound effects: one call per game event. The effects are
// data/snd_*.wav, made at build time by tools/soundgen. Playing is silent,
// and costs next to nothing, when no audio device could be opened, when
// sound is off or at volume 0.
#ifndef SCRAWLIX_SOUND_H
#define SCRAWLIX_SOUND_H

enum class Sound {
    ChalkScratch,  // a loop while a stroke is drawn (sound_chalk)
    MenuMove,      // the selection moved in a menu or dialog
    MenuTake,      // an entry taken, a choice confirmed
    Question,      // a question asked ("press again to ...")
    Landing,       // the figure hits the ground
    Step,          // a footstep while walking
    FellOut,       // the figure fell out of the level
    Cheer,         // "well done!"
    Undo,          // a stroke taken back
    Count
};

// The effect's file name in data/ ("snd_landing.wav", ...).
const char *sound_file_name(Sound s);

// Opens the audio device (22050 Hz, 16-bit, mono; call after the window)
// and loads the effects from data/. Without a device, or with an effect
// missing, the game goes on silently (one line on stderr). False when no
// sound will be heard.
bool sound_open();
void sound_close();

// Plays an effect once at `level` (0 .. 256 of its full level; 256 by
// default), scaled by the player's volume.
void play_sound(Sound s, int level = 256);

// The chalk scratch: loops while level > 0 (0 .. 256, following the
// pointer's speed); level 0 fades it out.
void sound_chalk(int level);

// The player's volume, 0 .. sound_volume_max, and sound on or off
// (both kept in the settings); and --mute, off for this run only.
constexpr int sound_volume_max = 10;
void set_sound_volume(int volume);
int sound_volume();
void set_sound_on(bool on);
bool sound_on();
void set_sound_muted(bool muted);

#endif
