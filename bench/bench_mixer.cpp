// Mixing one frame of audio (22050 / 60 = 368 samples) with three voices
// playing: two effects and the chalk loop, the game's busiest moment.
//
//   bench_mixer                 Google Benchmark
//   bench_mixer --frames=N      mixes N frames and exits (for callgrind:
//                               bench/callgrind_mixer.sh)
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "mixer.h"

namespace {

const int frame_samples = 22050 / 60;

// Three long clips of noise-like samples (long enough never to end).
struct Scene {
    std::vector<int16_t> clip[3];
    Mixer mixer;
    std::vector<int16_t> out = std::vector<int16_t>(frame_samples);

    Scene()
    {
        uint32_t x = 1;
        for (auto &c : clip) {
            c.resize(22050 * 60);
            for (int16_t &s : c) {
                x = x * 1103515245u + 12345u;
                s = (int16_t)((x >> 16) & 0x3fff) - 0x2000;
            }
        }
        mixer.set_master(196);
        mixer.loop(clip[0].data(), (int)clip[0].size(), 180);
        mixer.play(clip[1].data(), (int)clip[1].size(), 256);
        mixer.play(clip[2].data(), (int)clip[2].size(), 128);
        frame();  // the commands taken, the loop's glide begun
    }

    void frame() { mixer.mix(out.data(), frame_samples); }
};

void BM_MixFrameThreeVoices(benchmark::State &state)
{
    Scene scene;
    for (auto _ : state) {
        scene.frame();
        benchmark::DoNotOptimize(scene.out.data());
    }
}
BENCHMARK(BM_MixFrameThreeVoices);

}  // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; i++) {
        if (std::strncmp(argv[i], "--frames=", 9) == 0) {
            const long frames = std::strtol(argv[i] + 9, nullptr, 10);
            Scene scene;
            long sum = 0;
            for (long f = 0; f < frames; f++) {
                scene.frame();
                sum += scene.out[0];
            }
            return sum == 12345 ? 1 : 0;  // keeps the mixing
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
