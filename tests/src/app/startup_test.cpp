// Start-up glue: projection, image-to-texture, backdrop; and the start-up
// sequence of the built program, run as a child process.
#include "gl_context.h"
#include "backdrop.h"
#include "shell_state.h"
#include "emulator.h"
#include "sdlglut_testing.h"
#include "startup.h"
#include "texture.h"

#include <qimra/image.h>
#include <vorn/gl.h>

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

const std::string source_dir = SCRAWLIX_SOURCE_DIR;

TEST(Reshape, SetsSizeAspectViewportAndProjection)
{
    use_frame_buffer(100, 100);
    glMatrixMode(GL_MODELVIEW);
    reshape(320, 240);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 240);
    EXPECT_EQ(aspect, 4.0f / 3.0f);

    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    EXPECT_EQ(vp[2], 320);
    EXPECT_EQ(vp[3], 240);

    // x in [-4/3, 4/3] and y in [-1, 1], row-major.
    float m[16];
    glGetFloatv(GL_PROJECTION_MATRIX, m);
    const float expect[16] = {0.75f, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(m[i], expect[i], 2.0f / 65536.0f) << "element " << i;

    // The projection stays the current matrix.
    glLoadIdentity();
    glGetFloatv(GL_PROJECTION_MATRIX, m);
    EXPECT_EQ(m[0], 1.0f);
    glMatrixMode(GL_MODELVIEW);
}

// Writes a w x h PNG whose pixel (x, y) has red x, green y, blue 7.
std::string write_test_png(const std::string &name, int w, int h)
{
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[static_cast<size_t>(y) * w + x] =
                0xFF000000u | (static_cast<uint32_t>(x & 0xFF) << 16) | (static_cast<uint32_t>(y & 0xFF) << 8) | 7u;
    EXPECT_EQ(save_image(name.c_str(), px.data(), w, h, QIMRA_FMT_PNG), 0) << name;
    return name;
}

uint16_t rgb565(int r, int g, int b)
{
    return static_cast<uint16_t>(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | ((b & 0xF8) >> 3));
}

TEST(Backdrop, SmallImageCoversTheTopLeftOnly)
{
    ASSERT_TRUE(load_backdrop(write_test_png("backdrop_small.png", 10, 6).c_str()));
    use_frame_buffer(320, 240);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    draw_backdrop();
    const std::vector<uint16_t> f = frame_pixels(320, 240);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            const uint16_t want = (x < 10 && y < 6) ? rgb565(x, y, 7) : 0x001F;
            ASSERT_EQ(f[static_cast<size_t>(y) * 320 + x], want) << x << "," << y;
        }
}

TEST(Backdrop, LargeImageIsCutAtTheEdges)
{
    ASSERT_TRUE(load_backdrop(write_test_png("backdrop_large.png", 400, 300).c_str()));
    use_frame_buffer(320, 240);
    draw_backdrop();
    const std::vector<uint16_t> f = frame_pixels(320, 240);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) ASSERT_EQ(f[static_cast<size_t>(y) * 320 + x], rgb565(x, y, 7)) << x << "," << y;
}

TEST(Backdrop, AFrameBufferSmallerThanTheBackdropIsNotOverrun)
{
    ASSERT_TRUE(load_backdrop(write_test_png("backdrop_screen.png", 320, 240).c_str()));
    use_frame_buffer(40, 30);
    draw_backdrop();
    const std::vector<uint16_t> f = frame_pixels(40, 30);
    EXPECT_EQ(f[0], rgb565(0, 0, 7));
    EXPECT_EQ(f[29 * 40 + 39], rgb565(39, 29, 7));
    use_frame_buffer(320, 240);
}

TEST(Backdrop, AMissingFileKeepsThePreviousBackdrop)
{
    ASSERT_TRUE(load_backdrop(write_test_png("backdrop_keep.png", 8, 8).c_str()));
    EXPECT_FALSE(load_backdrop("no/such/backdrop.jpg"));
    use_frame_buffer(320, 240);
    draw_backdrop();
    EXPECT_EQ(frame_pixels(320, 240)[3 * 320 + 5], rgb565(5, 3, 7));
}

TEST(LoadTexture, LoadsAnImageIntoANewTexture)
{
    use_frame_buffer(320, 240);
    const unsigned int tex = load_texture(write_test_png("texture.png", 16, 8).c_str());
    ASSERT_NE(tex, 0u);
    EXPECT_TRUE(glIsTexture(tex));
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
    glDeleteTextures(1, &tex);
}

TEST(LoadTexture, FailureLeavesNoTextureBehind)
{
    use_frame_buffer(320, 240);
    GLuint probe = 0;
    glGenTextures(1, &probe);
    ASSERT_NE(probe, 0u);
    glDeleteTextures(1, &probe);

    EXPECT_EQ(load_texture("no/such/image.png"), 0u);
    std::ofstream("garbage.jpg") << "this is not an image";
    EXPECT_EQ(load_texture("garbage.jpg"), 0u);

    // The lowest free name is still the one that was free before.
    GLuint again = 0;
    glGenTextures(1, &again);
    EXPECT_EQ(again, probe);
    glDeleteTextures(1, &again);
}

// ---------------------------------------------------------------- start-up

#ifdef SCRAWLIX_EXE

struct RunResult {
    int status;  // exit status, or -1 when the child did not exit normally
    std::string err;
};

// Runs the program in dir with the given video driver and returns its exit
// status and standard error.
RunResult run_program(const std::string &dir, const char *driver)
{
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) return {-1, "getcwd failed"};
    const std::string err_file = std::string(cwd) + "/" + dir + ".stderr";
    // A start-up that should fail but goes on into the main loop would run
    // for ever: timeout ends it (status 124).
    const std::string cmd = "cd '" + dir + "' && SDL_VIDEODRIVER=" + driver + " SDL_AUDIODRIVER=dummy timeout 60 " +
                            SCRAWLIX_EMULATOR_SHELL "'" SCRAWLIX_EXE "' </dev/null >/dev/null 2>'" + err_file + "'";
    const int rc = std::system(cmd.c_str());
    RunResult r{-1, {}};
    if (rc != -1 && WIFEXITED(rc)) r.status = WEXITSTATUS(rc);
    std::ifstream in(err_file);
    r.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return r;
}

bool copy_file(const std::string &from, const std::string &to)
{
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary);
    out << in.rdbuf();
    return in.good() && out.good();
}

// A scratch project folder with data/ holding the three start-up files,
// except that `missing` is left out, `broken` is replaced by junk and `cut`
// keeps only the first third of its bytes.
std::string scratch_folder(const std::string &name, const std::string &missing, const std::string &broken,
                           const std::string &cut = "")
{
    std::string dir = "startup_" + name;
    std::system(("rm -rf '" + dir + "'").c_str());
    mkdir(dir.c_str(), 0755);
    mkdir((dir + "/data").c_str(), 0755);
    mkdir((dir + "/levels").c_str(), 0755);
    for (const char *f : {"blackboard_pow2.jpg", "blackboard.jpg", "crayle.ttf"}) {
        if (missing == f) continue;
        const std::string to = dir + "/data/" + f;
        if (broken == f) {
            std::ofstream(to) << "not what the name says";
        } else if (cut == f) {
            std::ifstream in(source_dir + "/data/" + f, std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_GT(bytes.size(), 3000u);
            std::ofstream(to, std::ios::binary) << bytes.substr(0, bytes.size() / 3);
        } else {
            EXPECT_TRUE(copy_file(source_dir + "/data/" + f, to)) << f;
        }
    }
    return dir;
}

struct StartupCase {
    const char *name;
    const char *missing;
    const char *broken;
    const char *message;   // expected on standard error (a substring)
    const char *cut = "";  // a file cut short
};

void PrintTo(const StartupCase &c, std::ostream *os) { *os << c.name; }

class Startup : public ::testing::TestWithParam<StartupCase> {};

TEST_P(Startup, FailingLoadEndsWithStatusOne)
{
    const StartupCase &c = GetParam();
    const std::string dir = scratch_folder(c.name, c.missing, c.broken, c.cut);
    const RunResult r = run_program(dir, "dummy");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
}

const StartupCase startup_cases[] = {
    {"no_texture", "blackboard_pow2.jpg", "", "data/blackboard_pow2.jpg"},
    {"no_backdrop", "blackboard.jpg", "", "data/blackboard.jpg"},
    {"no_font", "crayle.ttf", "", "failed to load font: data/crayle.ttf"},
    {"broken_texture", "", "blackboard_pow2.jpg", ""},
    {"broken_backdrop", "", "blackboard.jpg", ""},
    {"broken_font", "", "crayle.ttf", "failed to load font: data/crayle.ttf"},
    // FreeType opens a cut-off font; without a check the game ran without
    // any text and said nothing
    {"truncated_font", "", "", "failed to load font: data/crayle.ttf", "crayle.ttf"},
};

INSTANTIATE_TEST_SUITE_P(EachStartupFile, Startup, ::testing::ValuesIn(startup_cases),
                         [](const ::testing::TestParamInfo<StartupCase> &i) { return std::string(i.param.name); });

// Files the child's levels/ holds: none unless a test put some there.
int expected_level_files = 0;

// After a full start-up the main loop has shown the menu on the blackboard.
void check_started()
{
    char *title = nullptr, *icon = nullptr;
    SDL_WM_GetCaption(&title, &icon);
    // Start-up wrote nothing into levels/ (a first run leaves it empty: the
    // slots are the player's).
    int files = 0;
    if (DIR *d = opendir("levels")) {
        while (const dirent *e = readdir(d)) {
            files += std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0;
        }
        closedir(d);
    }
    bool ok = width == 320 && height == 240 && aspect == 4.0f / 3.0f && rag != nullptr && crayle_font == 127 &&
              glIsEnabled(GL_CULL_FACE) && title && std::string(title) == "Scrawlix" && files == expected_level_files;
    int xsz = 0, ysz = 0;
    uint32_t *board = static_cast<uint32_t *>(load_image("data/blackboard.jpg", &xsz, &ysz));
    const uint16_t *fb = fglGetFrameBuffer();
    int same = 0, differ = 0;
    if (board && fb && xsz == 320 && ysz == 240) {
        for (int i = 0; i < 320 * 240; ++i) {
            const uint32_t p = board[i];
            const uint16_t want =
                rgb565(static_cast<int>(p >> 16) & 0xFF, static_cast<int>(p >> 8) & 0xFF, static_cast<int>(p) & 0xFF);
            (fb[i] == want ? same : differ)++;
        }
    }
    free_image(board);
    // Mostly backdrop, with the menu's text drawn over part of it.
    std::fprintf(stderr, "started %s backdrop=%s text=%s\n", ok ? "ok" : "WRONG",
                 same > 320 * 240 * 3 / 4 ? "yes" : "no", differ > 500 ? "yes" : "no");
    std::exit(0);
}

// The program's start-up, in the death test's child process.
void start_in(const std::string &dir)
{
    if (chdir(dir.c_str()) != 0) std::exit(3);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    sdlglut_test_on_main_loop(check_started);
    char name[] = "scrawlix";
    char *argv[] = {name, nullptr};
    std::exit(10 + scrawlix_main(1, argv));
}

TEST(StartupFull, ShowsTheMenuOnTheBlackboard)
{
    const std::string dir = scratch_folder("full", "", "");
    EXPECT_EXIT(start_in(dir), ::testing::ExitedWithCode(0), "started ok backdrop=yes text=yes");
}

// A folder that holds levels is never touched at start-up: the same files,
// the same bytes, not even written again (the times stay as they were).
TEST(StartupFull, LeavesALevelsFolderAsItWas)
{
    const std::string dir = scratch_folder("full_mine", "", "");
    const std::vector<std::pair<std::string, std::string>> files = {
        {"level5.lvl", "my level"}, {"level5.lvl.png", "its picture"}, {"notes.txt", "x"}};
    for (const auto &f : files) {
        const std::string name = dir + "/levels/" + f.first;
        std::ofstream(name, std::ios::binary) << f.second;
        const struct timeval old_times[2] = {{1000000000, 0}, {1000000000, 0}};
        ASSERT_EQ(utimes(name.c_str(), old_times), 0);
    }
    expected_level_files = (int)files.size();
    EXPECT_EXIT(start_in(dir), ::testing::ExitedWithCode(0), "started ok backdrop=yes text=yes");
    expected_level_files = 0;
    for (const auto &f : files) {
        const std::string name = dir + "/levels/" + f.first;
        std::ifstream in(name, std::ios::binary);
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), f.second);
        struct stat st {};
        ASSERT_EQ(stat(name.c_str(), &st), 0);
        EXPECT_EQ(st.st_mtime, 1000000000) << f.first << " written at start-up";
    }
}

// The sound after the window: with SDL's dummy audio driver, without the
// effects' files or without any audio driver, the game starts all the same
// and says at most one line about it.
void start_with_audio(const std::string &dir, const char *driver)
{
    setenv("SDL_AUDIODRIVER", driver, 1);
    start_in(dir);
}

TEST(StartupSound, NoDeviceOrNoEffectsIsOneLineAndTheGameStarts)
{
    // With every data file, so that nothing else is said on stderr.
    std::string dir = scratch_folder("sound_dummy", "", "");
    for (const char *f :
         {"crayle.png", "falloff3.png", "snd_chalk.wav", "snd_move.wav", "snd_take.wav", "snd_question.wav",
          "snd_landing.wav", "snd_step.wav", "snd_fellout.wav", "snd_cheer.wav", "snd_undo.wav"}) {
        ASSERT_TRUE(copy_file(source_dir + "/data/" + f, dir + "/data/" + f)) << f;
    }
    EXPECT_EXIT(start_with_audio(dir, "dummy"), ::testing::ExitedWithCode(0), "^started ok backdrop=yes text=yes");
    EXPECT_EXIT(start_with_audio(dir, "no_such_audio_driver"), ::testing::ExitedWithCode(0),
                "^scrawlix: no sound: [^\n]*\nstarted ok backdrop=yes text=yes");
    dir = scratch_folder("sound_no_files", "", "");
    for (const char *f : {"crayle.png", "falloff3.png"}) {
        ASSERT_TRUE(copy_file(source_dir + "/data/" + f, dir + "/data/" + f)) << f;
    }
    EXPECT_EXIT(start_with_audio(dir, "dummy"), ::testing::ExitedWithCode(0),
                "^scrawlix: no sound: data/snd_chalk.wav cannot be read\nstarted ok backdrop=yes text=yes");
}

TEST(StartupVideo, NoVideoModeEndsAtOnceWithStatusOne)
{
    const std::string dir = scratch_folder("no_video", "", "");
    const RunResult r = run_program(dir, "no_such_video_driver");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("set video mode failed"), std::string::npos) << r.err;
}

#endif

}  // namespace
