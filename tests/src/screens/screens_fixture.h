// Shared fixture of the screen tests: the program's start-up (without the main
// loop) in a scratch working folder that has data/ and levels/, and helpers
// that drive the real screens through injected SDL events.
#ifndef SCRAWLIX_TESTS_SCREENS_FIXTURE_H
#define SCRAWLIX_TESTS_SCREENS_FIXTURE_H

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include <math/vector.h>

// A window pixel position.
struct Px {
    int x, y;
};

class ScreensTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // One main-loop pass after the clock moved by ms.
    static int pass(unsigned int ms = 20);
    // Runs passes of ms each for a total of at least total_ms.
    static void run_for(unsigned int total_ms, unsigned int ms = 20);
    // Key press and release (SDL key symbol), each followed by a pass.
    static void key(int sym);
    static void key_down(int sym);
    static void key_up(int sym);
    // GP2X button press and release, each followed by a pass.
    static void joy(int button);
    // Types the characters of s as keys.
    static void type(const char *s);
    // Pointer to (x, y) in window pixels.
    static void move_to(int x, int y);
    // Left-button drag through the points (window pixels).
    static void drag(const std::vector<Px> &pts, int sdl_button = 1);
    static void click(int x, int y, int sdl_button = 1);

    // Pixels of the presented frame inside [x0, x1) x [y0, y1) that differ
    // from the bare backdrop.
    static int changed_pixels(int x0, int y0, int x1, int y1);
    // The current message text ("" when none was posted).
    static std::string message();
    // Window pixel of a world point in the editor's view with pan 0.
    static Px world_to_window(const Vector2 &w, float pan = 0);
    // Reads a whole file; empty when it cannot be read.
    static std::vector<unsigned char> read_file(const std::string &name);
    static bool write_file(const std::string &name, const std::vector<unsigned char> &bytes);
    static bool file_exists(const std::string &name);
    // Removes every file in levels/.
    static void clear_levels();

    // Enters the editor from the menu and empties its level (colour 1,
    // collidable strokes, no help overlay, no markers being placed).
    static void enter_clean_editor();
    // From the editor: the save key, slot index `slot` in the dialog, Enter.
    static void save_to_slot(int slot);

    static std::string workdir;
};

// Level file bytes, built field by field.
struct LevelBytes {
    std::vector<unsigned char> b;

    void i32(int32_t v);
    void f32(float v);
    // A stroke record: colour, collidable flag, points.
    void stroke(int col, bool colid, const std::vector<Vector2> &pts);
    // The trailer: flags and marker positions.
    void markers(bool start_set, bool end_set, const Vector2 &start, const Vector2 &end);
};

#endif
