// Cost of showing the 320 x 240 frame in a scaled window: the nearest-
// neighbour copy of scale.h at each integer scale, and the per-pixel
// reference for comparison.
//
//   bench_present                                 Google Benchmark run
//   bench_present --scale=K --frames=N [--reference]
//                                                 N copies at scale K and exits
//                                                 (for instruction counts,
//                                                 bench/callgrind_present.sh)
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "scale.h"

namespace {

constexpr int W = 320, H = 240;

// Holds the 16-bit source frame and the window bytes it is copied into. The window is an exact
// k-fold multiple without row padding: for k = 2, pitch is 320 * 2 * 2 = 1280 bytes and the window
// takes 1280 * 480 = 614400 bytes.
struct Target {
    std::vector<uint16_t> frame;
    std::vector<uint8_t> window;
    int pitch;
    ScaleRect r;
    explicit Target(int k) : frame(static_cast<size_t>(W) * H), pitch(W * k * 2), r(scale_fit(W, H, W * k, H * k))
    {
        // The fixed seed gives each run the same pixels; the upper half of the state is taken
        // because the low bits of such a generator repeat after short periods.
        uint32_t seed = 1;
        for (uint16_t &p : frame) {
            seed = seed * 1664525u + 1013904223u;
            p = static_cast<uint16_t>(seed >> 16);
        }
        window.resize(static_cast<size_t>(pitch) * H * k);
    }
    void copy(bool reference)
    {
        if (reference) {
            scale_blit_reference(window.data(), pitch, r, frame.data(), W, H);
        } else {
            scale_blit(window.data(), pitch, r, frame.data(), W, H);
        }
    }
};

void run(benchmark::State &st, int k, bool reference)
{
    // Allocated and filled ahead of the loop, so that only the copies are timed.
    Target t(k);
    for (auto _ : st) {
        t.copy(reference);
        // These two make the compiler assume the window's bytes are read, so it cannot drop the
        // copies.
        benchmark::DoNotOptimize(t.window.data());
        benchmark::ClobberMemory();
    }
}

}  // namespace

int main(int argc, char **argv)
{
    // Zero, which atoi also gives for text without a number, selects the Google Benchmark run; a
    // negative frame count means one copy.
    int scale = 0;
    long frames = -1;
    bool reference = false;
    for (int i = 1; i < argc; i++) {
        if (std::strncmp(argv[i], "--scale=", 8) == 0) scale = std::atoi(argv[i] + 8);
        if (std::strncmp(argv[i], "--frames=", 9) == 0) frames = std::strtol(argv[i] + 9, nullptr, 10);
        if (std::strcmp(argv[i], "--reference") == 0) reference = true;
    }
    if (scale > 0) {
        Target t(scale);
        for (long f = 0; f < (frames < 0 ? 1 : frames); f++) t.copy(reference);
        // Using a byte of the result keeps the copies from being optimised away.
        std::printf("%u\n", static_cast<unsigned>(t.window[t.window.size() / 2]));
        return 0;
    }
    for (int k = 1; k <= 4; k++) {
        benchmark::RegisterBenchmark(("present/x" + std::to_string(k)).c_str(), run, k, false)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("present_reference/x" + std::to_string(k)).c_str(), run, k, true)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
