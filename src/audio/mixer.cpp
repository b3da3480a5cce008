/*
 * Turns queued commands into mixed audio. Calls to play, loop and set_master clamp the gain and
 * pass a Command through push into the ring; mix drains the ring through apply, then sums the
 * voices block by block into acc_. Voices and master_ are changed only inside mix, so they need no
 * lock: the ring indices are the sole state both threads write or wait on.
 */
#include "mixer.h"

#include <algorithm>

namespace {

int clamp_gain(int g) { return std::clamp(g, 0, unity_gain); }

// The loop voice's gain moves by an eighth of the remaining way per block
// of 64 samples (about 3 ms): no click when the chalk speeds up or stops.
int glide(int gain, int target)
{
    const int d = target - gain;
    if (d == 0) {
        return gain;
    }
    int step = d / 8;
    // Below a distance of 8 the division gives 0, so a step of 1 makes sure the target is reached
    // exactly. From 0 to 256 the gain goes 32, 60, 84 and so on.
    if (step == 0) {
        step = d > 0 ? 1 : -1;
    }
    return gain + step;
}

}  // namespace

Mixer::Mixer() = default;

bool Mixer::push(const Command &c)
{
    const unsigned head = head_.load(std::memory_order_relaxed);
    const unsigned tail = tail_.load(std::memory_order_acquire);
    // The indices run on freely and are reduced only when used; unsigned subtraction stays right
    // when they wrap. Head 34 and tail 2 give 32: full.
    if (head - tail >= ring_size) {
        return false;
    }
    ring_[head % ring_size] = c;
    // The release store comes after the slot is written, so the consumer cannot see the new head
    // before the command.
    head_.store(head + 1, std::memory_order_release);
    return true;
}

bool Mixer::play(const int16_t *samples, int len, int gain)
{
    if (!samples || len <= 0) {
        return true;
    }
    return push(Command{OP_PLAY, clamp_gain(gain), samples, len});
}

bool Mixer::loop(const int16_t *samples, int len, int gain)
{
    // Besides having nothing to play, an empty looping clip would keep mix in its inner loop
    // forever, as each run would be 0 samples.
    if (!samples || len <= 0) {
        return true;
    }
    return push(Command{OP_LOOP, clamp_gain(gain), samples, len});
}

bool Mixer::set_master(int gain) { return push(Command{OP_MASTER, clamp_gain(gain), nullptr, 0}); }

void Mixer::apply(const Command &c)
{
    switch (c.op) {
    case OP_MASTER: master_ = c.gain; break;
    case OP_LOOP: {
        Voice &v = voices_[loop_voice];
        if (v.samples != c.samples || !v.looping) {
            // Fading out a clip that is not looping changes nothing, and leaves another looping
            // clip alone.
            if (c.gain == 0) {
                break;
            }
            v = Voice();
            v.samples = c.samples;
            v.len = c.len;
            v.looping = true;
        }
        v.target = c.gain;
        break;
    }
    case OP_PLAY: {
        // A free voice, else the one with the least left to play.
        int best = 1;
        int best_left = 0x7fffffff;
        for (int i = 1; i < voice_count; i++) {
            const Voice &v = voices_[i];
            // An idle voice counts as -1 and so beats a busy one, which has at least 1 sample
            // left.
            const int left = v.samples ? v.len - v.pos : -1;
            if (left < best_left) {
                best_left = left;
                best = i;
            }
        }
        Voice &v = voices_[best];
        v = Voice();
        v.samples = c.samples;
        v.len = c.len;
        v.gain = v.target = c.gain;
        break;
    }
    }
}

void Mixer::mix(int16_t *out, int n)
{
    const unsigned head = head_.load(std::memory_order_acquire);
    unsigned tail = tail_.load(std::memory_order_relaxed);
    while (tail != head) {
        apply(ring_[tail % ring_size]);
        tail++;
    }
    // Stored after the commands are applied, since push may overwrite the slots from here on.
    tail_.store(tail, std::memory_order_release);

    const int block_max = (int)(sizeof acc_ / sizeof acc_[0]);
    while (n > 0) {
        const int block = std::min(n, block_max);
        std::fill(acc_, acc_ + block, 0);
        for (Voice &v : voices_) {
            if (!v.samples) {
                continue;
            }
            if (v.looping) {
                v.gain = glide(v.gain, v.target);
                if (v.gain == 0 && v.target == 0) {
                    v.samples = nullptr;
                    continue;
                }
            }
            // Voice gain times master volume: 0 .. 256.
            const int32_t g = (v.gain * master_) >> 8;
            int i = 0;
            // A looping clip can wrap inside a block: with 100 samples, the second block takes 36,
            // then 28 from the start.
            while (i < block) {
                const int run = std::min(block - i, v.len - v.pos);
                const int16_t *s = v.samples + v.pos;
                for (int k = 0; k < run; k++) {
                    acc_[i + k] += s[k] * g;
                }
                i += run;
                v.pos += run;
                if (v.pos >= v.len) {
                    if (!v.looping) {
                        v.samples = nullptr;
                        break;
                    }
                    v.pos = 0;
                }
            }
        }
        for (int i = 0; i < block; i++) {
            // The sum still carries the factor 256; six full voices reach about 50 million, well
            // within 32 bits. Two samples of 20000 at full gain give 40000, cut to 32767.
            const int32_t s = acc_[i] >> 8;
            out[i] = (int16_t)(s > 32767 ? 32767 : s < -32768 ? -32768 : s);
        }
        out += block;
        n -= block;
    }
    int active = 0;
    for (const Voice &v : voices_) {
        active += v.samples != nullptr;
    }
    active_ = active;
}
