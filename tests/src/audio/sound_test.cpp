// The effects' files (made by soundgen into data/), the WAV reader on good
// and broken files, and the sound layer without a device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "sound.h"
#include "sound_testing.h"
#include "wav.h"

namespace {

std::vector<unsigned char> wav_bytes(const std::vector<int16_t> &s, int rate = sound_rate, int channels = 1,
                                     int bits = 16, int format = 1)
{
    std::vector<unsigned char> b;
    auto put = [&b](uint32_t v, int n) {
        for (int i = 0; i < n; i++) {
            b.push_back((unsigned char)(v >> (8 * i)));
        }
    };
    auto tag = [&b](const char *t) { b.insert(b.end(), t, t + 4); };
    tag("RIFF");
    put(36 + 2 * (uint32_t)s.size(), 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    put((uint32_t)format, 2);
    put((uint32_t)channels, 2);
    put((uint32_t)rate, 4);
    put((uint32_t)(rate * 2), 4);
    put(2, 2);
    put((uint32_t)bits, 2);
    tag("data");
    put(2 * (uint32_t)s.size(), 4);
    for (int16_t v : s) {
        put((uint16_t)v, 2);
    }
    return b;
}

TEST(WavTest, ReadsWhatItWrites)
{
    const std::vector<int16_t> s = {0, 1, -1, 32767, -32768, 1234};
    std::vector<int16_t> got;
    std::string why;
    ASSERT_TRUE(parse_wav(wav_bytes(s), &got, &why)) << why;
    EXPECT_EQ(got, s);
}

TEST(WavTest, RefusesOtherFormatsAndBrokenFiles)
{
    const std::vector<int16_t> s(100, 7);
    const std::vector<unsigned char> good = wav_bytes(s);
    struct Case {
        const char *what;
        std::vector<unsigned char> bytes;
    };
    std::vector<Case> cases = {
        {"empty", {}},
        {"44100 Hz", wav_bytes(s, 44100)},
        {"stereo", wav_bytes(s, sound_rate, 2)},
        {"8-bit", wav_bytes(s, sound_rate, 1, 8)},
        {"float", wav_bytes(s, sound_rate, 1, 16, 3)},
        {"no RIFF", std::vector<unsigned char>(good.begin() + 4, good.end())},
    };
    // Cut anywhere, and a data chunk claiming more than there is.
    for (size_t n : {size_t(11), size_t(20), size_t(40), size_t(44), good.size() - 1}) {
        cases.push_back({"cut", std::vector<unsigned char>(good.begin(), good.begin() + (long)n)});
    }
    std::vector<unsigned char> huge = good;
    huge[40] = huge[41] = huge[42] = huge[43] = 0xff;
    cases.push_back({"huge chunk", huge});
    for (const Case &c : cases) {
        std::vector<int16_t> got;
        std::string why;
        EXPECT_FALSE(parse_wav(c.bytes, &got, &why)) << c.what << " (" << c.bytes.size() << " bytes)";
        EXPECT_FALSE(why.empty()) << c.what;
    }
}

// Every effect is in data/, short, soft at both ends (no click; the chalk
// loop excepted) and well below full scale.
// A sound file is read only when it is a regular file, and nothing waits on
// what stands at its name: a FIFO or a directory is refused at once, and
// the reason follows the name in the message.
TEST(WavTest, OnlyRegularFilesAreRead)
{
    const std::string fifo = "wav_fifo.wav", dir = "wav_dir.wav";
    unlink(fifo.c_str());
    rmdir(dir.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
    for (const std::string &name : {fifo, dir}) {
        std::vector<int16_t> got;
        std::string why;
        alarm(20);  // a hang ends the test here
        EXPECT_FALSE(load_wav(name.c_str(), &got, &why)) << name;
        alarm(0);
        EXPECT_EQ(why, "is not a regular file") << name;
    }
    std::vector<int16_t> got;
    std::string why;
    EXPECT_FALSE(load_wav("no_such_sound.wav", &got, &why));
    EXPECT_EQ(why.rfind("cannot be opened: ", 0), 0u) << why;
    unlink(fifo.c_str());
    rmdir(dir.c_str());
}

TEST(EffectsTest, EveryEffectIsThereQuietAndSoftEdged)
{
    for (int i = 0; i < (int)Sound::Count; i++) {
        const std::string name = std::string(SCRAWLIX_DATA_DIR "/") + sound_file_name((Sound)i);
        SCOPED_TRACE(name);
        std::vector<int16_t> s;
        std::string why;
        ASSERT_TRUE(load_wav(name.c_str(), &s, &why)) << why << " (build the artwork first)";
        EXPECT_GT(s.size(), 500u);
        EXPECT_LT(s.size(), (size_t)sound_rate);  // under a second
        int peak = 0;
        for (int16_t v : s) {
            peak = std::max(peak, std::abs((int)v));
        }
        EXPECT_GT(peak, 2000);
        EXPECT_LE(peak, 16000);
        if ((Sound)i != Sound::ChalkScratch) {
            EXPECT_LT(std::abs((int)s.front()), 300);
            EXPECT_LT(std::abs((int)s.back()), 300);
        }
    }
}

// Without a device (no data/ here either) the game asks for effects all the
// same: nothing happens but the seam's record, and one line on stderr.
TEST(SoundLayerTest, WithoutFilesOrDeviceEverythingIsSilentAndHarmless)
{
    char tmpl[] = "/tmp/sound_nodata.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(chdir(tmpl), 0);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(sound_open());
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(chdir(old), 0);
    rmdir(tmpl);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;

    sound_test_record(true);
    play_sound(Sound::Landing, 300);
    play_sound(Sound::Step);
    play_sound((Sound)99);
    sound_chalk(100);
    sound_chalk(100);  // no change: not asked again
    sound_chalk(0);
    play_sound(Sound::ChalkScratch, 50);  // the chalk loop, as sound_chalk
    const std::vector<SoundTestEvent> &e = sound_test_events();
    ASSERT_EQ(e.size(), 5u);
    EXPECT_EQ(e[0].sound, Sound::Landing);
    EXPECT_EQ(e[0].level, 256);  // clamped
    EXPECT_EQ(e[1].sound, Sound::Step);
    EXPECT_EQ(e[2].sound, Sound::ChalkScratch);
    EXPECT_EQ(e[3].level, 0);
    EXPECT_EQ(e[4].level, 50);
    EXPECT_EQ(sound_test_count(Sound::ChalkScratch), 2);
    sound_chalk(0);
    sound_test_record(false);
}

TEST(SoundLayerTest, VolumeStaysWithinItsRange)
{
    const int v = sound_volume();
    for (int want : {-3, 0, 4, 10, 11, 1000}) {
        set_sound_volume(want);
        EXPECT_EQ(sound_volume(), std::max(0, std::min(want, sound_volume_max)));
    }
    set_sound_volume(v);
}

}  // namespace
