// The mixer rendering into buffers, without a device: sums, gains,
// saturation, voices ending, looping, the master volume, and commands given
// by another thread while the mixing runs.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "mixer.h"

namespace {

std::vector<int16_t> flat(int len, int16_t v) { return std::vector<int16_t>((size_t)len, v); }

std::vector<int16_t> mix(Mixer &m, int n)
{
    std::vector<int16_t> out((size_t)n, 12345);
    m.mix(out.data(), n);
    return out;
}

TEST(MixerTest, SilentWithoutVoices)
{
    Mixer m;
    for (int16_t s : mix(m, 368)) {
        ASSERT_EQ(s, 0);
    }
    EXPECT_EQ(m.active_voices(), 0);
}

TEST(MixerTest, VoicesSumScaledByTheirGainAndTheMaster)
{
    struct Case {
        int16_t a, b;
        int gain_a, gain_b, master;
        int16_t want;
    };
    const Case cases[] = {
        {1000, 2000, 256, 256, 256, 3000},        // plain sum
        {1000, -3000, 256, 256, 256, -2000},      // signs
        {1000, 2000, 128, 256, 256, 2500},        // half of one
        {1000, 2000, 256, 256, 128, 1500},        // half master
        {1000, 2000, 256, 256, 0, 0},             // volume 0: silence
        {20000, 20000, 256, 256, 256, 32767},     // saturates up
        {-20000, -20000, 256, 256, 256, -32768},  // and down
        {30000, 30000, 64, 64, 256, 15000},       // gains before the sum
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " x " << c.gain_a << " + " << c.b << " x " << c.gain_b << ", master "
                                        << c.master);
        Mixer m;
        const std::vector<int16_t> a = flat(500, c.a), b = flat(500, c.b);
        m.set_master(c.master);
        m.play(a.data(), 500, c.gain_a);
        m.play(b.data(), 500, c.gain_b);
        const std::vector<int16_t> out = mix(m, 368);
        for (int16_t s : out) {
            ASSERT_EQ(s, c.want);
        }
    }
}

TEST(MixerTest, ThreeFullVoicesAndMoreSaturateWithoutWrapping)
{
    Mixer m;
    const std::vector<int16_t> loud = flat(1000, 32767), low = flat(1000, -32768);
    for (int i = 0; i < 5; i++) {
        m.play(loud.data(), 1000, 256);
    }
    for (int16_t s : mix(m, 100)) {
        ASSERT_EQ(s, 32767);
    }
    Mixer n;
    for (int i = 0; i < 5; i++) {
        n.play(low.data(), 1000, 256);
    }
    for (int16_t s : mix(n, 100)) {
        ASSERT_EQ(s, -32768);
    }
}

TEST(MixerTest, AVoiceEndsWithItsClip)
{
    Mixer m;
    const std::vector<int16_t> a = flat(100, 700), b = flat(300, 100);
    m.play(a.data(), 100, 256);
    m.play(b.data(), 300, 256);
    std::vector<int16_t> out = mix(m, 200);
    for (int i = 0; i < 200; i++) {
        ASSERT_EQ(out[(size_t)i], i < 100 ? 800 : 100) << i;
    }
    EXPECT_EQ(m.active_voices(), 1);
    out = mix(m, 200);
    for (int i = 0; i < 200; i++) {
        ASSERT_EQ(out[(size_t)i], i < 100 ? 100 : 0) << i;
    }
    EXPECT_EQ(m.active_voices(), 0);
}

TEST(MixerTest, AFullSetOfVoicesGivesUpTheOneNearestItsEnd)
{
    Mixer m;
    std::vector<std::vector<int16_t>> clips;
    clips.reserve(Mixer::voice_count);
    for (int i = 0; i < Mixer::voice_count; i++) {
        clips.push_back(flat(1000 + 100 * i, (int16_t)(1 << i)));
    }
    // Five voices take clips 0..4; clip 5 replaces clip 0, the shortest.
    for (int i = 0; i < Mixer::voice_count; i++) {
        m.play(clips[(size_t)i].data(), (int)clips[(size_t)i].size(), 256);
    }
    const std::vector<int16_t> out = mix(m, 10);
    EXPECT_EQ(out[0], 2 + 4 + 8 + 16 + 32);
    EXPECT_EQ(m.active_voices(), Mixer::voice_count - 1);
}

TEST(MixerTest, TheLoopWrapsGlidesToItsLevelAndFadesOut)
{
    Mixer m;
    std::vector<int16_t> clip(50);
    for (int i = 0; i < 50; i++) {
        clip[(size_t)i] = (int16_t)(i * 100);
    }
    m.loop(clip.data(), 50, 256);
    std::vector<int16_t> out = mix(m, 4096);
    // Settled at full level after the glide: the clip again and again.
    for (int i = 3072; i < 4096; i++) {
        ASSERT_EQ(out[(size_t)i], (i % 50) * 100) << i;
    }
    // The glide starts from silence and never jumps.
    EXPECT_EQ(out[0], 0);
    EXPECT_LT(out[1], 100);
    // Level 0: fades out within a few blocks and the voice stops.
    m.loop(clip.data(), 50, 0);
    out = mix(m, 4096);
    EXPECT_GT(out[10], 0);
    for (int i = 3072; i < 4096; i++) {
        ASSERT_EQ(out[(size_t)i], 0) << i;
    }
    EXPECT_EQ(m.active_voices(), 0);
    // A loop asked for at level 0 never starts.
    m.loop(clip.data(), 50, 0);
    mix(m, 64);
    EXPECT_EQ(m.active_voices(), 0);
}

TEST(MixerTest, NothingToPlayIsIgnored)
{
    Mixer m;
    EXPECT_TRUE(m.play(nullptr, 100, 256));
    const std::vector<int16_t> a = flat(10, 5);
    EXPECT_TRUE(m.play(a.data(), 0, 256));
    EXPECT_TRUE(m.play(a.data(), -5, 256));
    mix(m, 16);
    EXPECT_EQ(m.active_voices(), 0);
}

TEST(MixerTest, AFullCommandRingRefusesInsteadOfOverwriting)
{
    Mixer m;
    const std::vector<int16_t> a = flat(10, 1);
    int taken = 0;
    while (m.play(a.data(), 10, 256) && taken < 1000) {
        taken++;
    }
    EXPECT_GT(taken, 8);
    EXPECT_LT(taken, 1000);
    mix(m, 16);
    EXPECT_EQ(m.pending(), 0);
    EXPECT_TRUE(m.play(a.data(), 10, 256));
}

// The game thread starts voices while the audio thread mixes: every clip
// started is heard whole, once, and nothing else is.
TEST(MixerTest, VoicesStartedWhileAnotherThreadMixes)
{
    Mixer m;
    const std::vector<int16_t> clip = flat(50, 100);
    std::atomic<bool> done{false};
    std::atomic<bool> bad{false};
    int64_t heard = 0;
    std::thread audio([&] {
        std::vector<int16_t> out(368);
        for (;;) {
            const bool last = done.load();
            m.mix(out.data(), (int)out.size());
            for (int16_t s : out) {
                if (s != 0 && s != 100) {
                    bad = true;
                }
                heard += s;
            }
            if (last && m.pending() == 0 && m.active_voices() == 0) {
                break;
            }
            std::this_thread::yield();
        }
    });
    const int starts = 2000;
    for (int i = 0; i < starts; i++) {
        // One command at a time: each clip (50 samples) is over within the
        // mix that takes it, so none is cut short by another.
        while (m.pending() > 0) {
            std::this_thread::yield();
        }
        ASSERT_TRUE(m.play(clip.data(), 50, 256));
    }
    done = true;
    audio.join();
    EXPECT_FALSE(bad);
    EXPECT_EQ(heard, (int64_t)starts * 50 * 100);
}

}  // namespace
