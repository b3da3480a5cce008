// Frame-by-frame cost of the sessions a player has, through the real screens
// in the dummy video driver with injected events: every frame that reaches
// the screen is one measurement, from one presentation to the next (what the
// player sees frozen meanwhile). A frame is marked when it reaches the
// screen, or at the end of a main-loop pass that presented nothing new (an
// unchanged frame is not copied to the screen again).
//
//   bench_frames SEQUENCE     runs one session (see --list) and marks the
//                             start and every presented frame
//   bench_frames --list       prints the sessions, one a line
//   bench_frames --make-data DIR
//                             writes the benchmark's levels (strokes40.lvl,
//                             wide.lvl) into DIR; bench/data/ holds them
//
// A mark is made in two ways, so that one build serves both counters: under
// callgrind it dumps the counts (CALLGRIND_DUMP_STATS: each dump holds the
// instructions since the previous one; bench/callgrind_frames.sh), and it
// makes a write() to descriptor -1 with the length FRAME_MARK, which fails
// at once and which the qemu plugin bench/qemu_count.c (marks=FILE) notes
// with the instruction count so far (bench/arm_frames.sh --frames).
//
// Runs from any folder: it works in a scratch folder with data/ linked from
// the source tree and its own levels/.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <sys/syscall.h>
#include <unistd.h>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define FRAME_DUMP() CALLGRIND_DUMP_STATS
#else
#define FRAME_DUMP()                                                                                                   \
    do {                                                                                                               \
    } while (0)
#endif

#include <qimra/image.h>

#include "constants.h"
#include "editor.h"
#include "game.h"
#include "level.h"
#include "menu.h"
#include "session.h"
#include "sdlglut.h"
#include "sdlglut_testing.h"
#include "shell_state.h"
#include "startup.h"

namespace fs = std::filesystem;

namespace {

// The length of the marking write(), as bench/qemu_count.c expects it.
const unsigned long FRAME_MARK = 0x5CF3A1u;

bool marking = false;
// A frame reached the screen since the last pass began.
bool swapped = false;

__attribute__((noinline)) void mark()
{
    FRAME_DUMP();
    long r = syscall(SYS_write, -1, nullptr, FRAME_MARK);
    (void)r;
}

void on_swap()
{
    swapped = true;
    if (marking) {
        mark();
    }
}

// One main-loop pass (the clock 20 ms on), marked at its end unless a frame
// reached the screen in it.
void pass()
{
    swapped = false;
    sdlglut_test_pass_after(20);
    if (marking && !swapped) {
        mark();
    }
}

// ---- the benchmark's levels ----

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

struct Stroke {
    int color;
    bool colid;
    std::vector<float> xy;
};

std::string level_bytes(const std::vector<Stroke> &strokes, float sx, float sy, float ex, float ey)
{
    std::string b;
    put_u32(b, (uint32_t)strokes.size());
    for (const Stroke &s : strokes) {
        put_u32(b, (uint32_t)s.color);
        put_u32(b, s.colid ? 1u : 0u);
        put_u32(b, (uint32_t)(s.xy.size() / 2));
        for (float v : s.xy) {
            put_f32(b, v);
        }
    }
    put_u32(b, 1);
    put_u32(b, 1);
    put_f32(b, sx);
    put_f32(b, sy);
    put_f32(b, ex);
    put_f32(b, ey);
    return b;
}

// A wavy stroke of `pts` points from x0 to x1 around height y.
Stroke wave(int color, bool colid, float x0, float x1, float y, float amp, float phase, int pts)
{
    Stroke s{color, colid, {}};
    for (int i = 0; i < pts; i++) {
        float x = x0 + (x1 - x0) * (float)i / (float)(pts - 1);
        s.xy.push_back(x);
        s.xy.push_back(y + amp * std::sin(x * 7.0f + phase));
    }
    return s;
}

// 40 wavy strokes across one screen (40 points each, every other one
// collidable) above a floor; start on the left, goal on the right.
std::string level_40_strokes()
{
    std::vector<Stroke> strokes;
    const int n = 40;
    strokes.reserve(n + 1);
    for (int s = 0; s < n; s++) {
        strokes.push_back(wave(s % 8, s % 2 != 0, -1.3f, 1.3f, 0.9f - 1.3f * (float)s / (float)n, 0.04f, (float)s, 40));
    }
    strokes.push_back({1, true, {-1.3f, -0.8f, 6.0f, -0.8f}});
    return level_bytes(strokes, -0.5f, -0.7f, 5.5f, -0.7f);
}

// About seven screens wide: a gently rolling floor of 14 collidable strokes
// end to end, and 91 shorter strokes (40 points each) above the ragdoll's
// head spread over the width right of the start, every third one
// collidable: 105 strokes.
std::string level_wide()
{
    std::vector<Stroke> strokes;
    const float left = -1.3f, screen = 2.6f;
    const int floor_parts = 14;
    for (int i = 0; i < floor_parts; i++) {
        float x0 = left + screen * 7.0f * (float)i / floor_parts;
        float x1 = left + screen * 7.0f * (float)(i + 1) / floor_parts;
        Stroke s{1, true, {}};
        const int pts = 40;
        for (int k = 0; k < pts; k++) {
            float x = x0 + (x1 - x0) * (float)k / (float)(pts - 1);
            s.xy.push_back(x);
            s.xy.push_back(-0.8f + 0.01f * std::sin(x * 2.0f));
        }
        strokes.push_back(s);
    }
    const int upper = 91;
    for (int i = 0; i < upper; i++) {
        const int row = i / 13;  // whole rows of 13
        float x0 = (screen * 7.0f - 2.8f) * (float)(i % 13) / 13.0f + 0.05f * (float)row;
        float y = 0.85f - 0.12f * (float)row - 0.02f * (float)(i % 3);
        strokes.push_back(wave(i % 8, i % 3 == 0, x0, x0 + 1.2f, y, 0.05f, (float)i, 40));
    }
    return level_bytes(strokes, -0.5f, -0.7f, left + screen * 7.0f - 0.4f, -0.7f);
}

bool write_file(const fs::path &name, const std::string &bytes)
{
    std::ofstream f(name, std::ios::binary);
    f << bytes;
    return bool(f);
}

// ---- the sessions ----

// The project folder: this file lies in its bench/ folder.
fs::path source_dir() { return fs::absolute(fs::path(__FILE__)).parent_path().parent_path(); }

std::string workdir;

// Slots 0 (the 40-stroke level) and 1 (the wide one) and six small levels,
// each with a thumbnail.
bool make_levels()
{
    fs::path levels = fs::path(workdir) / "levels";
    fs::create_directory(levels);
    std::vector<uint32_t> thumb(256 * 256);
    for (int i = 0; i < 8; i++) {
        fs::path name = levels / ("level" + std::to_string(i) + ".lvl");
        if (i < 2) {
            std::error_code ec;
            fs::copy_file(source_dir() / "bench" / "data" / (i == 0 ? "strokes40.lvl" : "wide.lvl"), name, ec);
            if (ec) {
                fprintf(stderr, "bench_frames: no %s\n", name.c_str());
                return false;
            }
        } else {
            std::vector<Stroke> strokes{wave(i, true, -1.0f, 1.0f, -0.5f, 0.05f, (float)i, 10 + i)};
            if (!write_file(name, level_bytes(strokes, -0.5f, 0.0f, 0.8f, -0.3f))) {
                return false;
            }
        }
        for (int p = 0; p < 256 * 256; p++) {
            thumb[p] = 0xFF000000u | (uint32_t)((p * 7 + i * 40) & 0xFF) << 16 | (uint32_t)(p >> 8) << 8;
        }
        if (save_image((name.string() + ".png").c_str(), thumb.data(), 256, 256, QIMRA_FMT_PNG) != 0) {
            return false;
        }
    }
    return true;
}

// The game's start-up in a scratch folder (later runs: the slots are there
// already), up to the main loop's first menu frame; `measured`: that is
// the one frame marked.
bool start(bool with_levels, bool measured)
{
    char tmpl[] = "/tmp/bench_frames.XXXXXX";
    if (!mkdtemp(tmpl)) {
        return false;
    }
    workdir = tmpl;
    atexit([] {
        std::error_code ec;
        fs::remove_all(workdir, ec);
    });
    fs::create_symlink(fs::path(SCRAWLIX_DATA_DIR), fs::path(workdir) / "data");
    if (with_levels && !make_levels()) {
        return false;
    }
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    StartupOptions options;
    options.dir = workdir;
    options.scale = 1;
    marking = measured;
    if (measured) {
        mark();
    }
    if (::start_up(options) != STARTUP_OK || !sdlglut_test_open()) {
        return false;
    }
    sdlglut_test_on_swap(on_swap);
    glutReshapeFunc(reshape);
    menu_start();
    swapped = false;
    sdlglut_test_begin_loop();
    if (measured && !swapped) {
        mark();
    }
    marking = false;
    return true;
}

void frames(int n)
{
    for (int i = 0; i < n; i++) {
        pass();
    }
}

void key(int sym)
{
    sdlglut_test_push_key(sym, true);
    sdlglut_test_push_key(sym, false);
}

bool fail(const char *why)
{
    fprintf(stderr, "bench_frames: %s\n", why);
    return false;
}

// From the menu through the level select (opened at slot `slot`, as after
// the editor chose it) into the game with that slot's level: 400 frames
// from the key that enters the game.
bool enter_game(int slot)
{
    session.chosen_slot = slot;
    key(' ');
    frames(10);
    if (parts_test_current() != SCREEN_LEVEL_SELECT) {
        return fail("the level select did not open");
    }
    marking = true;
    mark();
    key(SDLK_RETURN);
    frames(400);
    marking = false;
    return parts_test_current() == SCREEN_GAME && game_level()->get_line_count() > 0 ? true
                                                                                     : fail("the game did not start");
}

// From the menu into the editor, then slot `slot` loaded through the slot
// dialog; the marks start with the key that loads.
bool editor_load(int slot, bool mark_load)
{
    key(SDLK_DOWN);
    frames(5);
    key(' ');
    frames(20);
    if (parts_test_current() != SCREEN_EDITOR) {
        return fail("the editor did not open");
    }
    key('l');
    frames(20);
    for (int i = 0; i < slot; i++) {
        key(SDLK_DOWN);
        frames(3);
    }
    if (mark_load) {
        marking = true;
        mark();
    }
    key(SDLK_RETURN);
    frames(200);
    marking = false;
    return parts_test_current() == SCREEN_EDITOR && editor_level()->get_line_count() > 0
               ? true
               : fail("the editor did not load the level");
}

// The slot dialog opened from the editor three times, 60 frames each.
bool slot_dialog()
{
    key(SDLK_DOWN);
    frames(5);
    key(' ');
    frames(20);
    marking = true;
    mark();
    for (int i = 0; i < 3; i++) {
        key('l');
        frames(60);
        if (parts_test_current() != SCREEN_SLOT_DIALOG) {
            return fail("the slot dialog did not open");
        }
        key(SDLK_ESCAPE);
        frames(30);
    }
    marking = false;
    return true;
}

// The ragdoll walks right across the wide level for 2900 frames (58 s).
bool walk()
{
    // Into the wide level through the level select, which opens at the
    // slot chosen last; the first arrow key ends the opening look.
    session.chosen_slot = 1;
    key(' ');
    frames(10);
    key(SDLK_RETURN);
    frames(150);
    if (parts_test_current() != SCREEN_GAME || !game_level()) {
        return fail("the game did not start");
    }
    const float x0 = game_level()->get_char_pos().x;
    marking = true;
    mark();
    sdlglut_test_push_key(SDLK_RIGHT, true);
    frames(2900);
    marking = false;
    const float x1 = game_level()->get_char_pos().x;
    fprintf(stderr, "bench_frames: the ragdoll walked %.2f screens\n", (double)((x1 - x0) / 2.6f));
    return x1 - x0 > 2.6f * 5.0f ? true : fail("the ragdoll did not walk five screens");
}

// Three strokes drawn in the editor over the 40-stroke level, 40 frames
// each.
bool strokes()
{
    if (!editor_load(0, false)) {
        return false;
    }
    marking = true;
    mark();
    for (int s = 0; s < 3; s++) {
        sdlglut_test_push_mouse_motion(40 + 30 * s, 60);
        frames(3);
        sdlglut_test_push_mouse_button(1, true);
        for (int i = 0; i < 40; i++) {
            sdlglut_test_push_mouse_motion(40 + 30 * s + 5 * i, 60 + (i % 9) * 3);
            frames(1);
        }
        sdlglut_test_push_mouse_button(1, false);
        frames(20);
    }
    marking = false;
    return editor_level()->get_line_count() >= 43 ? true : fail("the strokes were not drawn");
}

const struct {
    const char *name;
    bool (*run)();
} sequences[] = {
    {"game40", [] { return enter_game(0); }},
    {"game_wide", [] { return enter_game(1); }},
    {"editor40", [] { return editor_load(0, true); }},
    {"editor_wide", [] { return editor_load(1, true); }},
    {"dialog", slot_dialog},
    {"walk", walk},
    {"stroke", strokes},
    {"startup", [] { return true; }},
    {"startup_first", [] { return true; }},
};

}  // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && strcmp(argv[1], "--list") == 0) {
        for (const auto &s : sequences) {
            printf("%s\n", s.name);
        }
        return 0;
    }
    if (argc == 3 && strcmp(argv[1], "--make-data") == 0) {
        fs::path dir(argv[2]);
        return write_file(dir / "strokes40.lvl", level_40_strokes()) && write_file(dir / "wide.lvl", level_wide()) ? 0
                                                                                                                   : 1;
    }
    const auto *seq = argc == 2 ? std::find_if(std::begin(sequences), std::end(sequences),
                                               [&](const auto &s) { return strcmp(s.name, argv[1]) == 0; })
                                : std::end(sequences);
    if (seq == std::end(sequences)) {
        fprintf(stderr, "usage: bench_frames SEQUENCE | --list | --make-data DIR\n");
        return 2;
    }
    // Start-up to the first menu frame is the one frame measured there.
    if (!start(strcmp(seq->name, "startup_first") != 0, strncmp(seq->name, "startup", 7) == 0)) {
        fprintf(stderr, "bench_frames: start-up failed (is data/ built?)\n");
        return 1;
    }
    return seq->run() ? 0 : 1;
}
