// A small software mixer: a handful of voices playing 16-bit mono clips,
// summed in integers into 16-bit output with saturation. The game thread
// starts and changes voices; the audio thread mixes. The two meet in a
// single-producer single-consumer command ring, so neither ever waits for
// the other and the mixing allocates nothing.
#ifndef SCRAWLIX_MIXER_H
#define SCRAWLIX_MIXER_H

#include <atomic>
#include <cstdint>

// Full gain of a voice or of the master volume: 256 plays the clip as is.
constexpr int unity_gain = 256;

class Mixer {
public:
    static constexpr int voice_count = 6;
    // Voice 0 is kept for the one looping effect; started clips take the
    // others.
    static constexpr int loop_voice = 0;

    Mixer();

    // ---- game thread (one producer) ----

    // Plays `len` samples once on a free voice (the one nearest its end when
    // all are busy), at `gain` (0 .. unity_gain). The samples must outlive
    // the mixer's use of them. False when the command ring is full.
    bool play(const int16_t *samples, int len, int gain);
    // Loops the clip on the loop voice at `gain`; a gain change of a clip
    // already looping glides there within a few milliseconds. Gain 0 lets
    // the loop fade out and stop.
    bool loop(const int16_t *samples, int len, int gain);
    // Master volume, 0 .. unity_gain (0 is silence).
    bool set_master(int gain);

    // ---- audio thread (one consumer) ----

    // Takes the pending commands, then writes n mixed samples to out.
    void mix(int16_t *out, int n);

    // Voices sounding after the last mix (for tests).
    int active_voices() const { return active_; }
    // Commands given and not yet taken by a mix (either thread).
    int pending() const { return (int)(head_.load(std::memory_order_acquire) - tail_.load(std::memory_order_acquire)); }

private:
    enum Op : uint8_t { OP_PLAY, OP_LOOP, OP_MASTER };
    struct Command {
        Op op;
        int gain;
        const int16_t *samples;
        int len;
    };
    struct Voice {
        const int16_t *samples = nullptr;  // null: idle
        int len = 0;
        int pos = 0;
        int gain = 0;    // current, glides toward target on the loop voice
        int target = 0;  // 0 on the loop voice: fading out
        bool looping = false;
    };

    static constexpr unsigned ring_size = 32;  // a power of two
    bool push(const Command &c);
    void apply(const Command &c);

    Command ring_[ring_size];
    std::atomic<unsigned> head_{0};  // written by the producer
    std::atomic<unsigned> tail_{0};  // written by the consumer
    Voice voices_[voice_count];
    int master_ = unity_gain;
    int active_ = 0;
    int32_t acc_[64];  // one block of the sum
};

#endif
