// Frame cost of the real screens, drawn headless through the window layer's
// test harness: the editor with a 40-stroke level and the ragdoll preview,
// the game with the ragdoll falling and the timer running, the game while the
// ragdoll walks, the slot dialog with eight thumbnails, the menu, and the
// level select (at rest, its selection moving every frame, and its opening
// with its first frame: select_first, measured with --frames 1).
//
//   bench_screens [Google Benchmark options]
//   bench_screens --frames N KIND
//       draws N frames of one screen in measured_frames() - for
//       valgrind --tool=callgrind --collect-atstart=no
//       '--toggle-collect=*measured_frames*' to count instructions per
//       frame (bench/callgrind_screens.sh), or bench/arm_frames.sh under
//       qemu-arm. editor_pan is the editor panned by a middle-button drag
//       every frame, editor_draw the editor while a stroke is drawn,
//       editor_dimmed the editor with the decorative strokes dimmed (key d).
//   bench_screens --list
//       prints the frame kinds, one a line.
//
// Runs from any folder: it works in a scratch folder with data/ linked from
// the source tree and its own levels/.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include <qimra/image.h>
#include <vorn/gl.h>

#include "constants.h"
#include "editor.h"
#include "filedialog.h"
#include "game.h"
#include "level.h"
#include "level_select.h"
#include "parts.h"
#include "ragdoll.h"
#include "backdrop.h"
#include "shell_state.h"
#include "screen_table.h"
#include "sdlglut.h"
#include "sdlglut_testing.h"
#include "level_renderer.h"
#include "startup.h"
#include "text.h"

namespace fs = std::filesystem;

namespace {

std::string workdir;

void put_u32(std::string &b, uint32_t u)
{
    for (int i = 0; i < 4; i++) {
        b.push_back((char)(u >> (8 * i)));
    }
}

void put_f32(std::string &b, float f)
{
    uint32_t u;
    memcpy(&u, &f, 4);
    put_u32(b, u);
}

// A level of n wavy strokes across the view (about 40 points each), a floor,
// the start on the left and the goal far to the right.
std::string make_level(int n)
{
    std::string b;
    put_u32(b, (uint32_t)n + 1);
    for (int s = 0; s < n; s++) {
        put_u32(b, (uint32_t)(s % 8));
        put_u32(b, s % 2 ? 1u : 0u);
        const int pts = 40;
        put_u32(b, pts);
        float y0 = 0.9f - 1.3f * (float)s / (float)n;
        for (int i = 0; i < pts; i++) {
            float x = -1.3f + 2.6f * (float)i / (pts - 1);
            put_f32(b, x);
            put_f32(b, y0 + 0.04f * std::sin(x * 7.0f + (float)s));
        }
    }
    // The floor.
    put_u32(b, 1);
    put_u32(b, 1);
    put_u32(b, 2);
    put_f32(b, -1.3f);
    put_f32(b, -0.8f);
    put_f32(b, 6.0f);
    put_f32(b, -0.8f);
    put_u32(b, 1);
    put_u32(b, 1);
    put_f32(b, -0.5f);
    put_f32(b, -0.7f);
    put_f32(b, 5.5f);
    put_f32(b, -0.7f);
    return b;
}

void write(const std::string &name, const std::string &bytes) { std::ofstream(name, std::ios::binary) << bytes; }

bool start_up()
{
    char tmpl[] = "/tmp/bench_screens.XXXXXX";
    if (!mkdtemp(tmpl)) {
        return false;
    }
    workdir = tmpl;
    fs::create_symlink(fs::path(SCRAWLIX_DATA_DIR), fs::path(workdir) / "data");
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

    // Eight slots with levels and thumbnails (slot 0: the 40-stroke level).
    std::vector<uint32_t> thumb(256 * 256);
    for (int i = 0; i < 8; i++) {
        std::string name = "levels/level" + std::to_string(i) + ".lvl";
        write(name, make_level(i == 0 ? 40 : 5 + i));
        for (int p = 0; p < 256 * 256; p++) {
            thumb[p] = 0xFF000000u | (uint32_t)((p * 7 + i * 40) & 0xFF) << 16 | (uint32_t)(p >> 8) << 8;
        }
        if (save_image((name + ".png").c_str(), thumb.data(), 256, 256, QIMRA_FMT_PNG) != 0) {
            return false;
        }
    }
    return true;
}

void key(int sym)
{
    sdlglut_test_push_key(sym, true);
    sdlglut_test_push_key(sym, false);
    sdlglut_test_pass_after(20);
}

enum Screen {
    SCR_EDITOR,
    SCR_EDITOR_PAN,
    SCR_EDITOR_DRAW,
    SCR_EDITOR_DIMMED,
    SCR_GAME,
    SCR_GAME_WALK,
    SCR_GAME_LOOK,
    SCR_DIALOG,
    SCR_MENU,
    SCR_SELECT,
    SCR_SELECT_MOVE,
    SCR_SELECT_FIRST
};

// The frame kinds of --frames and --list.
const struct {
    const char *name;
    Screen screen;
} frame_kinds[] = {
    {"editor", SCR_EDITOR},
    {"editor_pan", SCR_EDITOR_PAN},
    {"editor_draw", SCR_EDITOR_DRAW},
    {"editor_dimmed", SCR_EDITOR_DIMMED},
    {"game", SCR_GAME},
    {"game_walk", SCR_GAME_WALK},
    {"game_look", SCR_GAME_LOOK},
    {"dialog", SCR_DIALOG},
    {"menu", SCR_MENU},
    {"select", SCR_SELECT},
    {"select_move", SCR_SELECT_MOVE},
    {"select_first", SCR_SELECT_FIRST},
};

// Work of frame i before its display callback (the editor's panning drag);
// null for none.
void (*before_frame)(int i);

// The pointer of the editor's panning drag: a triangle wave of 120 window
// pixels, 3 pixels a frame (the view moves 2.25 pixels a frame).
void pan_step(int i)
{
    int phase = (i * 3) % 240;
    int x = 100 + (phase < 120 ? phase : 240 - phase);
    sdlglut_test_callbacks().motion(x, 120);
}

// The pointer of a stroke being drawn with the left button: a zigzag, 6
// pixels a frame across.
void draw_step(int i)
{
    const int phase = (i * 3) % 200;
    sdlglut_test_callbacks().motion(60 + 2 * (phase < 100 ? phase : 200 - phase), 90 + i % 7);
}

// The level select's selection moving every frame: right, then left.
void select_step(int i) { sdlglut_test_callbacks().special(i % 2 ? SDLK_LEFT : SDLK_RIGHT, 0, 0); }

// The level select opened from the menu in the first measured frame: its
// start (the slots looked at, every thumbnail decoded on a first opening)
// and its first frame (every page drawn and kept).
void select_open(int i)
{
    if (i == 0) {
        switch_state(SCREEN_LEVEL_SELECT);
    }
}

// Brings up a screen in the state to measure.
void enter(Screen s)
{
    before_frame = nullptr;
    parts_test_use_table(nullptr);
    switch_state(SCREEN_MENU);
    if (s == SCR_SELECT_FIRST) {
        // Nothing of the level select decoded or drawn before.
        before_frame = select_open;
        return;
    }
    // The editor loads slot 0 (the 40-stroke level) through the dialog;
    // that also makes slot 0 the game's level.
    switch_state(SCREEN_EDITOR);
    key('l');
    key(SDLK_RETURN);
    key(' ');  // ragdoll preview
    switch (s) {
    case SCR_EDITOR:
    case SCR_EDITOR_PAN:
    case SCR_EDITOR_DRAW: break;
    case SCR_EDITOR_DIMMED: key('d'); break;
    case SCR_GAME:
    case SCR_GAME_WALK:
        switch_state(SCREEN_GAME);
        // The look at the goal (far right) skipped: the level starts now.
        sdlglut_test_push_key(SDLK_LSHIFT, true);
        sdlglut_test_push_key(SDLK_LSHIFT, false);
        sdlglut_test_pass_after(20);
        break;
    case SCR_GAME_LOOK:
        // The look at the goal from its start: the view travelling there
        // over the level's recorded tiles.
        switch_state(SCREEN_GAME);
        return;
    case SCR_DIALOG: key('l'); break;
    case SCR_MENU: switch_state(SCREEN_MENU); break;
    case SCR_SELECT:
    case SCR_SELECT_MOVE:
    case SCR_SELECT_FIRST: switch_state(SCREEN_LEVEL_SELECT); break;
    }
    // Let the messages of the way here run out.
    for (int i = 0; i < 160; i++) {
        sdlglut_test_pass_after(20);
    }
    if (s == SCR_EDITOR_PAN) {
        // Middle button down at the drag's first pointer position.
        sdlglut_test_callbacks().mouse(1, 0, 100, 120);
        before_frame = pan_step;
    }
    if (s == SCR_EDITOR_DRAW) {
        // Left button down at the stroke's first pointer position.
        sdlglut_test_callbacks().mouse(0, 0, 60, 90);
        before_frame = draw_step;
    }
    if (s == SCR_SELECT_MOVE) {
        before_frame = select_step;
    }
    if (s == SCR_GAME_WALK) {
        // Right held down: the ragdoll walks towards the goal.
        sdlglut_test_push_key(SDLK_RIGHT, true);
        sdlglut_test_pass_after(20);
    }
}

// One frame: the clock moves 20 ms and the display callback draws.
__attribute__((noinline)) void measured_frames(int n)
{
    for (int i = 0; i < n; i++) {
        sdlglut_test_advance_clock(20);
        if (before_frame) {
            before_frame(i);  // may enter another screen
        }
        sdlglut_test_callbacks().display();
    }
}

void run_screen(benchmark::State &state, Screen s)
{
    enter(s);
    void (*disp)() = sdlglut_test_callbacks().display;
    int i = 0;
    for (auto _ : state) {
        sdlglut_test_advance_clock(20);
        if (before_frame) {
            before_frame(i++);
        }
        disp();
    }
    // In the game the goal must not have ended the attempt meanwhile.
    if ((s == SCR_GAME || s == SCR_GAME_WALK) && game_goal_reached()) {
        state.SkipWithError("the ragdoll reached the goal");
    }
    if (s == SCR_GAME_WALK && !game_walking()) {
        state.SkipWithError("the ragdoll does not walk");
    }
    if (s == SCR_GAME_WALK) {
        sdlglut_test_push_key(SDLK_RIGHT, false);
        sdlglut_test_pass_after(20);
    }
    if (s == SCR_EDITOR_DRAW) {
        sdlglut_test_callbacks().mouse(0, 1, 60, 90);
    }
    switch_state(SCREEN_MENU);
}

void BM_EditorFrame40Strokes(benchmark::State &state) { run_screen(state, SCR_EDITOR); }

void BM_EditorFramePanning(benchmark::State &state) { run_screen(state, SCR_EDITOR_PAN); }

void BM_EditorFrameDrawingAStroke(benchmark::State &state) { run_screen(state, SCR_EDITOR_DRAW); }

void BM_EditorFrameDimmed(benchmark::State &state) { run_screen(state, SCR_EDITOR_DIMMED); }

void BM_GameFrameRagdollAndTimer(benchmark::State &state) { run_screen(state, SCR_GAME); }

void BM_GameFrameRagdollWalking(benchmark::State &state) { run_screen(state, SCR_GAME_WALK); }

void BM_SlotDialogFrameEightThumbnails(benchmark::State &state) { run_screen(state, SCR_DIALOG); }

void BM_MenuFrame(benchmark::State &state) { run_screen(state, SCR_MENU); }

void BM_LevelSelectFrame(benchmark::State &state) { run_screen(state, SCR_SELECT); }

void BM_LevelSelectFrameMoving(benchmark::State &state) { run_screen(state, SCR_SELECT_MOVE); }

// The game's frames cover level time, so each run is a fixed number of them.
BENCHMARK(BM_EditorFrame40Strokes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EditorFramePanning)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EditorFrameDimmed)->Unit(benchmark::kMicrosecond);
// A stroke grows with every frame: a fixed number of them.
BENCHMARK(BM_EditorFrameDrawingAStroke)->Unit(benchmark::kMicrosecond)->Iterations(300);
BENCHMARK(BM_GameFrameRagdollAndTimer)->Unit(benchmark::kMicrosecond)->Iterations(1500);
BENCHMARK(BM_GameFrameRagdollWalking)->Unit(benchmark::kMicrosecond)->Iterations(1500);
BENCHMARK(BM_SlotDialogFrameEightThumbnails)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MenuFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LevelSelectFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LevelSelectFrameMoving)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && strcmp(argv[1], "--list") == 0) {
        for (const auto &k : frame_kinds) {
            printf("%s\n", k.name);
        }
        return 0;
    }
    if (!start_up()) {
        fprintf(stderr, "bench_screens: start-up failed (is data/ built?)\n");
        return 1;
    }
    if (argc == 4 && strcmp(argv[1], "--frames") == 0) {
        int n = atoi(argv[2]);
        const auto *kind = std::find_if(std::begin(frame_kinds), std::end(frame_kinds),
                                        [&](const auto &k) { return strcmp(k.name, argv[3]) == 0; });
        if (kind == std::end(frame_kinds)) {
            fprintf(stderr, "bench_screens: no frame kind %s (see --list)\n", argv[3]);
            return 2;
        }
        enter(kind->screen);
        measured_frames(n);
        if (kind->screen == SCR_GAME_WALK && !game_walking()) {
            fprintf(stderr, "bench_screens: the ragdoll stopped walking\n");
            return 1;
        }
        printf("%d frames of %s; static layer %lu bytes\n", n, argv[3],
               editor_level_renderer().bytes() + game_level_renderer().bytes());
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
