#include "screens_fixture.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

#include <vorn/gl.h>

#include "constants.h"
#include "editor.h"
#include "level.h"
#include "message.h"
#include "parts.h"
#include "session.h"
#include "backdrop.h"
#include "shell_state.h"
#include "sdlglut.h"
#include "sdlglut_testing.h"
#include "startup.h"

namespace fs = std::filesystem;

std::string ScreensTest::workdir;

namespace {

// Start-up of the program as the entry point runs it, once per process.
void start_up_once(std::string *dir)
{
    static bool done = false;
    if (done) {
        return;
    }
    done = true;

    char tmpl[] = "screens_work.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    *dir = fs::absolute(tmpl).string();
    fs::create_symlink(fs::path(SCRAWLIX_DATA_DIR), fs::path(*dir) / "data");
    fs::create_directory(fs::path(*dir) / "levels");
    // The folder goes when the process ends.
    // Death tests fork children that exit; only the owner removes it.
    static std::string cleanup_dir = *dir;
    static pid_t owner = getpid();
    atexit([] {
        if (getpid() == owner) {
            std::error_code ec;
            fs::remove_all(cleanup_dir, ec);
        }
    });

    // The game's start-up sequence, in a 320 x 240 window of the dummy
    // driver (each test fills levels/ itself).
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    StartupOptions options;
    options.dir = *dir;
    options.scale = 1;
    ASSERT_EQ(start_up(options), STARTUP_OK) << "no artwork in " SCRAWLIX_DATA_DIR " (build first)?";
    ASSERT_TRUE(sdlglut_test_open());
}

}  // namespace

void ScreensTest::SetUpTestSuite() { start_up_once(&workdir); }

void ScreensTest::SetUp()
{
    ASSERT_FALSE(workdir.empty());
    ASSERT_EQ(chdir(workdir.c_str()), 0);
    ASSERT_TRUE(sdlglut_test_open());
    glutReshapeFunc(reshape);
    parts_test_use_table(nullptr);
    clear_levels();
    // Nothing left to play from an earlier test.
    session.play_path.clear();
    session.play_campaign = -1;
}

void ScreensTest::TearDown()
{
    // Leave no screen running: its stop takes the ragdoll out of its space
    // and releases what its start made.
    if (parts_test_current() >= 0 && parts_test_current() != 0) {
        switch_state(SCREEN_MENU);
    }
    // Flush what the last switch queued.
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
    }
}

int ScreensTest::changed_pixels(int x0, int y0, int x1, int y1)
{
    // The backdrop alone, drawn into the renderer's frame buffer (the screen
    // surface keeps the presented frame).
    glClear(GL_COLOR_BUFFER_BIT);
    draw_backdrop();
    const uint16_t *fb = (const uint16_t *)fglGetFrameBuffer();
    int n = 0;
    for (int y = y0; y < y1; y++) {
        for (int x = x0; x < x1; x++) {
            if (sdlglut_test_screen_pixel(x, y) != fb[y * 320 + x]) {
                n++;
            }
        }
    }
    return n;
}

int ScreensTest::pass(unsigned int ms)
{
    int n = sdlglut_test_pass_after(ms);
    // Without an idle callback a pass takes one event: take the rest too
    // (the screen's redisplays included), as the main loop would.
    while (!sdlglut_test_callbacks().idle && sdlglut_test_pass() > 0) {
        n++;
    }
    return n;
}

void ScreensTest::run_for(unsigned int total_ms, unsigned int ms)
{
    for (unsigned int t = 0; t < total_ms; t += ms) {
        pass(ms);
    }
}

void ScreensTest::key_down(int sym)
{
    ASSERT_TRUE(sdlglut_test_push_key(sym, true));
    pass();
}

void ScreensTest::key_up(int sym)
{
    ASSERT_TRUE(sdlglut_test_push_key(sym, false));
    pass();
}

void ScreensTest::key(int sym)
{
    key_down(sym);
    key_up(sym);
}

void ScreensTest::joy(int button)
{
    ASSERT_TRUE(sdlglut_test_push_joy_button(button, true));
    pass();
    ASSERT_TRUE(sdlglut_test_push_joy_button(button, false));
    pass();
}

void ScreensTest::type(const char *s)
{
    for (; *s; s++) {
        key((unsigned char)*s);
    }
}

void ScreensTest::move_to(int x, int y)
{
    ASSERT_TRUE(sdlglut_test_push_mouse_motion(x, y));
    pass();
}

void ScreensTest::drag(const std::vector<Px> &pts, int sdl_button)
{
    ASSERT_FALSE(pts.empty());
    move_to(pts[0].x, pts[0].y);
    ASSERT_TRUE(sdlglut_test_push_mouse_button(sdl_button, true));
    pass();
    for (size_t i = 1; i < pts.size(); i++) {
        move_to(pts[i].x, pts[i].y);
    }
    ASSERT_TRUE(sdlglut_test_push_mouse_button(sdl_button, false));
    pass();
}

void ScreensTest::click(int x, int y, int sdl_button) { drag({{x, y}}, sdl_button); }

std::string ScreensTest::message()
{
    const char *m = message_text();
    return m ? m : "";
}

Px ScreensTest::world_to_window(const Vector2 &w, float pan)
{
    double x = ((double)w.x - pan + aspect) / (2.0 * aspect) * width;
    double y = (1.0 - (double)w.y) / 2.0 * height;
    return {(int)std::lround(x), (int)std::lround(y)};
}

std::vector<unsigned char> ScreensTest::read_file(const std::string &name)
{
    std::ifstream in(name, std::ios::binary);
    if (!in) {
        return {};
    }
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

bool ScreensTest::write_file(const std::string &name, const std::vector<unsigned char> &bytes)
{
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), (std::streamsize)bytes.size());
    return (bool)out;
}

bool ScreensTest::file_exists(const std::string &name) { return fs::exists(name); }

void ScreensTest::clear_levels()
{
    std::error_code ec;
    for (const auto &e : fs::directory_iterator("levels", ec)) {
        fs::remove_all(e.path(), ec);
    }
    ASSERT_FALSE(ec && ec != std::errc::no_such_file_or_directory) << "clearing levels/: " << ec.message();
}

void ScreensTest::enter_clean_editor()
{
    switch_state(SCREEN_EDITOR);
    sdlglut_test_begin_loop();
    pass();
    if (editor_placing_start() || editor_placing_end()) {
        key(SDLK_ESCAPE);
    }
    // clearing asks for a second press when there is something to clear
    key('c');
    key('c');
    editor_forget_undo();
    key('2');
    if (!editor_collidable()) {
        key(SDLK_TAB);
    }
    if (editor_help_shown()) {
        key('h');
    }
    if (editor_dims_decorative()) {
        key('d');
    }
    ASSERT_EQ(parts_test_current(), 2);
    ASSERT_EQ(editor_level()->get_line_count(), 0);
}

void ScreensTest::save_to_slot(int slot)
{
    key('s');
    ASSERT_EQ(parts_test_current(), 4);
    for (int i = 0; i < slot; i++) {
        key(SDLK_DOWN);
    }
    key(SDLK_RETURN);
    if (parts_test_current() == 4) {
        key(SDLK_RETURN);  // a used slot: the second press overwrites it
    }
    ASSERT_EQ(parts_test_current(), 2);
}

namespace {

void put_u32(std::vector<unsigned char> &b, uint32_t u)
{
    for (int i = 0; i < 4; i++) {
        b.push_back((unsigned char)(u >> (8 * i)));
    }
}

}  // namespace

void LevelBytes::i32(int32_t v) { put_u32(b, (uint32_t)v); }

void LevelBytes::f32(float v)
{
    uint32_t u;
    memcpy(&u, &v, 4);
    put_u32(b, u);
}

void LevelBytes::stroke(int col, bool colid, const std::vector<Vector2> &pts)
{
    i32(col);
    i32(colid ? 1 : 0);
    i32((int32_t)pts.size());
    for (const Vector2 &p : pts) {
        f32(p.x);
        f32(p.y);
    }
}

void LevelBytes::markers(bool start_set, bool end_set, const Vector2 &start, const Vector2 &end)
{
    i32(start_set ? 1 : 0);
    i32(end_set ? 1 : 0);
    f32(start.x);
    f32(start.y);
    f32(end.x);
    f32(end.y);
}
