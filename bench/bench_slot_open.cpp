// Cost of opening the level slot dialog: the scan of the eight slots with
// their levels and thumbnails, as every opening does it.
//
//   bench_slot_open [Google Benchmark options]
//   bench_slot_open --open N normal|oversized
//       opens the dialog N times in measured_openings() - for
//       valgrind --tool=callgrind --collect-atstart=no
//       --toggle-collect=measured_openings to count instructions per opening.
//
// "normal": eight slots with levels and 256 x 256 thumbnails, as the editor
// writes them. "oversized": the same levels with 4096 x 4096 thumbnails,
// which the dialog refuses before decoding.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <qimra/image.h>
#include <vorn/gl.h>

#include "constants.h"
#include "filedialog.h"
#include "parts.h"
#include "ragdoll.h"
#include "backdrop.h"
#include "shell_state.h"
#include "sdlglut.h"
#include "sdlglut_testing.h"
#include "startup.h"
#include "text.h"

namespace fs = std::filesystem;

namespace {

std::string workdir;

fs::path source_dir() { return fs::absolute(fs::path(__FILE__)).parent_path().parent_path(); }

// A small level: one collidable stroke of 40 points and the markers.
std::string level_bytes()
{
    std::string b;
    auto u32 = [&b](uint32_t u) {
        for (int i = 0; i < 4; i++) {
            b.push_back((char)(u >> (8 * i)));
        }
    };
    auto f32 = [&u32](float f) {
        uint32_t u;
        memcpy(&u, &f, 4);
        u32(u);
    };
    u32(1);
    u32(2);
    u32(1);
    u32(40);
    for (int i = 0; i < 40; i++) {
        f32(-1.3f + 2.6f * (float)i / 39.0f);
        f32(-0.5f);
    }
    u32(0);
    u32(0);
    for (int i = 0; i < 4; i++) {
        f32(0);
    }
    return b;
}

bool write_slots(int side)
{
    std::vector<uint32_t> thumb((size_t)side * (size_t)side);
    for (int i = 0; i < 8; i++) {
        std::string name = "levels/level" + std::to_string(i) + ".lvl";
        std::ofstream(name, std::ios::binary) << level_bytes();
        for (size_t p = 0; p < thumb.size(); p++) {
            thumb[p] = 0xFF000000u | (uint32_t)((p * 7 + (size_t)i * 40) & 0xFF) << 16;
        }
        if (save_image((name + ".png").c_str(), thumb.data(), side, side, QIMRA_FMT_PNG) != 0) {
            return false;
        }
    }
    return true;
}

bool start_up()
{
    char tmpl[] = "/tmp/bench_slot_open.XXXXXX";
    if (!mkdtemp(tmpl)) {
        return false;
    }
    workdir = tmpl;
    fs::create_symlink(source_dir() / "data", fs::path(workdir) / "data");
    fs::create_directory(fs::path(workdir) / "levels");
    atexit([] {
        std::error_code ec;
        fs::remove_all(workdir, ec);
    });
    // The game's start-up sequence, in a 320 x 240 window of the dummy
    // driver.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    StartupOptions options;
    options.dir = workdir;
    options.scale = 1;
    if (::start_up(options) != STARTUP_OK || !sdlglut_test_open()) {
        return false;
    }
    glutReshapeFunc(reshape);
    return true;
}

__attribute__((noinline)) void measured_openings(int n)
{
    for (int i = 0; i < n; i++) {
        fdlg_start();
        fdlg_stop();
    }
}

void BM_SlotDialogOpeningEightThumbnails(benchmark::State &state)
{
    if (!write_slots(256)) {
        state.SkipWithError("cannot write the slots");
        return;
    }
    for (auto _ : state) {
        measured_openings(1);
    }
}

void BM_SlotDialogOpeningEightOversizedThumbnails(benchmark::State &state)
{
    if (!write_slots(4096)) {
        state.SkipWithError("cannot write the slots");
        return;
    }
    for (auto _ : state) {
        measured_openings(1);
    }
}

BENCHMARK(BM_SlotDialogOpeningEightThumbnails)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SlotDialogOpeningEightOversizedThumbnails)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv)
{
    if (!start_up()) {
        fprintf(stderr, "bench_slot_open: start-up failed (is data/ built?)\n");
        return 1;
    }
    if (argc == 4 && strcmp(argv[1], "--open") == 0) {
        int n = atoi(argv[2]);
        if (!write_slots(strcmp(argv[3], "oversized") == 0 ? 4096 : 256)) {
            return 1;
        }
        measured_openings(n);
        printf("%d openings, %s thumbnails\n", n, argv[3]);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
