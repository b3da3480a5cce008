// The scaled window: the frame shown at an integer scale or letterboxed in
// full screen and in windows resized from outside, the pointer mapped back
// to frame pixels, the full-screen keys, unchanged frames left alone, and
// the frame pacing of the main loop.
#include "recorder.h"

#include <vorn/gl.h>

#include <cstring>

namespace {

using Log = std::vector<std::string>;

uint16_t pattern(int x, int y) { return static_cast<uint16_t>((x * 7 + y * 331) % 0xfff0 + 1); }

class ScaleWindowTest : public ShellTest {
protected:
    void TearDown() override { sdlglut_test_set_desktop(0, 0); }

    static void fill_frame()
    {
        uint16_t *fb = fglGetFrameBuffer();
        for (int y = 0; y < 240; y++) {
            for (int x = 0; x < 320; x++) fb[y * 320 + x] = pattern(x, y);
        }
    }
    static void scribble_surface(uint16_t v)
    {
        SDL_Surface *s = sdlglut_test_surface();
        for (int y = 0; y < s->h; y++) {
            uint16_t *row = reinterpret_cast<uint16_t *>(static_cast<uint8_t *>(s->pixels) + y * s->pitch);
            for (int x = 0; x < s->w; x++) row[x] = v;
        }
    }
    // The surface shows the frame scaled into r and black elsewhere.
    static ::testing::AssertionResult shows_frame_in(const ScaleRect &r)
    {
        SDL_Surface *s = sdlglut_test_surface();
        const uint16_t *fb = fglGetFrameBuffer();
        for (int y = 0; y < s->h; y++) {
            for (int x = 0; x < s->w; x++) {
                const bool in = x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
                const uint16_t want =
                    in ? fb[((y - r.y) * 240 / r.h) * 320 + (x - r.x) * 320 / r.w] : static_cast<uint16_t>(0);
                if (sdlglut_test_screen_pixel(x, y) != want) {
                    return ::testing::AssertionFailure() << "differs at " << x << "," << y;
                }
            }
        }
        return ::testing::AssertionSuccess();
    }
    static void expect_frame_size_unchanged()
    {
        EXPECT_EQ(320, glutGet(GLUT_WINDOW_WIDTH));
        EXPECT_EQ(240, glutGet(GLUT_WINDOW_HEIGHT));
        GLint vp[4];
        glGetIntegerv(GL_VIEWPORT, vp);
        EXPECT_EQ(320, vp[2]);
        EXPECT_EQ(240, vp[3]);
    }
};

TEST_F(ScaleWindowTest, IntegerScalesShowEveryFramePixelAsASquare)
{
    glutSetCursor(GLUT_CURSOR_NONE);
    for (int k : {2, 3, 1}) {
        SCOPED_TRACE(k);
        ASSERT_TRUE(sdlglut_test_set_mode(k, false));
        SDL_Surface *s = sdlglut_test_surface();
        EXPECT_EQ(320 * k, s->w);
        EXPECT_EQ(240 * k, s->h);
        const ScaleRect r = sdlglut_test_layout();
        EXPECT_EQ(k, r.scale);
        fill_frame();
        glutSwapBuffers();
        EXPECT_TRUE(shows_frame_in(r));
        expect_frame_size_unchanged();
    }
}

TEST_F(ScaleWindowTest, DefaultScaleFitsTheDesktop)
{
    sdlglut_test_set_desktop(1366, 768);
    ASSERT_TRUE(sdlglut_test_set_mode(0, false));
    EXPECT_EQ(640, sdlglut_test_surface()->w);
    EXPECT_EQ(480, sdlglut_test_surface()->h);
    // Unknown desktop: the frame's own size.
    sdlglut_test_set_desktop(0, 0);
    ASSERT_TRUE(sdlglut_test_set_mode(0, false));
    EXPECT_EQ(320, sdlglut_test_surface()->w);
}

TEST_F(ScaleWindowTest, FullScreenIsLetterboxedAndCentred)
{
    sdlglut_test_set_desktop(1000, 700);
    ASSERT_TRUE(sdlglut_test_set_mode(1, true));
    SDL_Surface *s = sdlglut_test_surface();
    EXPECT_EQ(1000, s->w);
    EXPECT_EQ(700, s->h);
    const ScaleRect r = sdlglut_test_layout();
    EXPECT_EQ(2, r.scale);
    EXPECT_EQ(180, r.x);
    EXPECT_EQ(110, r.y);
    scribble_surface(0x5555);  // the bars must be cleared, whatever was there
    glutSetCursor(GLUT_CURSOR_NONE);
    fill_frame();
    glutSwapBuffers();
    EXPECT_TRUE(shows_frame_in(r));
    expect_frame_size_unchanged();
}

// The pointer reaches the callbacks in frame pixels: the frame pixel drawn
// under it, or the nearest edge when it is over a bar.
TEST_F(ScaleWindowTest, PointerIsMappedToFramePixels)
{
    sdlglut_test_set_desktop(1000, 700);
    ASSERT_TRUE(sdlglut_test_set_mode(1, true));  // scale 2 at (180, 110)
    rec::register_input();
    const struct {
        int wx, wy, fx, fy;
    } cases[] = {
        {180, 110, 0, 0},     {181, 111, 0, 0}, {182, 113, 1, 1},     {819, 589, 319, 239},
        {500, 400, 160, 145}, {0, 0, 0, 0},     {999, 699, 319, 239}, {100, 300, 0, 95},
    };
    for (const auto &c : cases) {
        rec::log().clear();
        sdlglut_test_push_mouse_motion(c.wx, c.wy);
        sdlglut_test_pass();
        EXPECT_EQ(Log{"pasv" + rec::xy(c.fx, c.fy)}, log()) << c.wx << "," << c.wy;
    }
    rec::log().clear();
    sdlglut_test_push_mouse_button(SDL_BUTTON_LEFT, true);
    sdlglut_test_pass();
    sdlglut_test_push_key(SDLK_a, true);
    sdlglut_test_pass();
    EXPECT_EQ((Log{"mouse 0 down 0,95", "key 97 down 0,95"}), log());
}

// A window resized from outside keeps showing the whole frame, scaled and
// centred, at every size (shrunk below 320 x 240 too) and back; the frame,
// the renderer and the reshape callback see nothing of it.
TEST_F(ScaleWindowTest, ResizedWindowShowsTheWholeFrame)
{
    glutReshapeFunc(rec::reshape);
    glutDisplayFunc(rec::display);
    glutSetCursor(GLUT_CURSOR_NONE);
    const struct {
        int w, h;
        ScaleRect r;
    } sizes[] = {
        {700, 500, {30, 10, 640, 480, 2}},
        {200, 100, {32, 0, 133, 100, 0}},
        {1300, 250, {490, 5, 320, 240, 1}},
        {320, 240, {0, 0, 320, 240, 1}},
    };
    for (const auto &c : sizes) {
        SCOPED_TRACE(c.w);
        rec::log().clear();
        sdlglut_test_push_resize(c.w, c.h);
        EXPECT_EQ(1, sdlglut_test_pass());
        sdlglut_test_pass();  // the redisplay the resize posted
        EXPECT_EQ(Log{"display"}, log());
        SDL_Surface *s = sdlglut_test_surface();
        EXPECT_EQ(c.w, s->w);
        EXPECT_EQ(c.h, s->h);
        const ScaleRect r = sdlglut_test_layout();
        EXPECT_EQ(c.r.x, r.x);
        EXPECT_EQ(c.r.y, r.y);
        EXPECT_EQ(c.r.w, r.w);
        EXPECT_EQ(c.r.h, r.h);
        EXPECT_EQ(c.r.scale, r.scale);
        scribble_surface(0x5555);
        fill_frame();
        glutSwapBuffers();
        EXPECT_TRUE(shows_frame_in(r));
        expect_frame_size_unchanged();
    }
}

// F11 and Alt+Enter switch full screen on and off; neither they nor their
// release reach a screen. Enter without Alt is an ordinary key.
TEST_F(ScaleWindowTest, FullScreenKeysToggleAndReachNoScreen)
{
    sdlglut_test_set_desktop(800, 600);
    rec::register_input();
    auto push_key = [](int sym, bool down, int mod) {
        SDL_Event ev;
        memset(&ev, 0, sizeof ev);
        ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        ev.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        ev.key.keysym.sym = static_cast<SDLKey>(sym);
        ev.key.keysym.mod = static_cast<SDLMod>(mod);
        sdlglut_test_push_event(ev);
        while (sdlglut_test_pass() > 0) {
        }
    };
    push_key(SDLK_F11, true, 0);
    EXPECT_TRUE(sdlglut_test_surface()->flags & SDL_FULLSCREEN);
    EXPECT_EQ(800, sdlglut_test_surface()->w);
    push_key(SDLK_F11, false, 0);
    push_key(SDLK_RETURN, true, KMOD_LALT);
    EXPECT_FALSE(sdlglut_test_surface()->flags & SDL_FULLSCREEN);
    EXPECT_EQ(320, sdlglut_test_surface()->w);
    push_key(SDLK_RETURN, false, KMOD_LALT);
    push_key(SDLK_KP_ENTER, true, KMOD_RALT);
    EXPECT_TRUE(sdlglut_test_surface()->flags & SDL_FULLSCREEN);
    push_key(SDLK_KP_ENTER, false, 0);
    // Only redisplays so far.
    for (const std::string &line : log()) EXPECT_EQ("display", line);
    rec::log().clear();
    push_key(SDLK_RETURN, true, 0);
    push_key(SDLK_RETURN, false, 0);
    EXPECT_EQ((Log{"key 13 down 0,0", "key 13 up 0,0"}), log());
    EXPECT_TRUE(sdlglut_test_surface()->flags & SDL_FULLSCREEN);
}

// A frame equal to the one on screen is not copied again (nor flipped).
int presents = 0;
void count_present() { presents++; }

// An unchanged frame is not presented again; a frame with one pixel changed
// is. At scale 1 the window's surface itself is what the frame is compared
// with, so a surface written over from outside gets the frame back; scaled,
// a copy of the frame is kept and the surface is not looked at.
TEST_F(ScaleWindowTest, UnchangedFrameIsNotPresentedAgain)
{
    glutSetCursor(GLUT_CURSOR_NONE);
    sdlglut_test_on_swap(count_present);
    for (int k : {1, 2}) {
        SCOPED_TRACE(k);
        ASSERT_TRUE(sdlglut_test_set_mode(k, false));
        fill_frame();
        presents = 0;
        glutSwapBuffers();
        EXPECT_EQ(1, presents);
        EXPECT_EQ(pattern(5, 5), sdlglut_test_screen_pixel(5 * k, 5 * k));
        glutSwapBuffers();
        EXPECT_EQ(1, presents) << "the same frame was presented again";
        scribble_surface(0x5555);
        glutSwapBuffers();
        if (k == 1) {
            EXPECT_EQ(2, presents) << "the screen no longer showed the frame";
            EXPECT_EQ(pattern(5, 5), sdlglut_test_screen_pixel(5, 5));
        } else {
            EXPECT_EQ(1, presents) << "the same frame was presented again";
            EXPECT_EQ(0x5555, sdlglut_test_screen_pixel(5 * k, 5 * k));
        }
        const int before = presents;
        fglGetFrameBuffer()[7 * 320 + 9] ^= 1;
        glutSwapBuffers();
        EXPECT_EQ(before + 1, presents);
        EXPECT_EQ(pattern(5, 5), sdlglut_test_screen_pixel(5 * k, 5 * k));
        EXPECT_EQ(pattern(9, 7) ^ 1, sdlglut_test_screen_pixel(9 * k, 7 * k));
    }
    sdlglut_test_on_swap(nullptr);
}

TEST(FramePacing, AtMostSixtyPassesASecond)
{
    SdlglutPace p = {1000, 0};
    // Early: wait until due, without moving the due time.
    EXPECT_EQ(10u, sdlglut_frame_wait(990, &p));
    EXPECT_EQ(1000u, p.due);
    // Due: run, next due 16 2/3 ms on; a frame that overran a little keeps
    // the rhythm.
    unsigned int now = 1000;
    unsigned int frames = 0;
    for (unsigned int t = 1000; t < 2000; t++) {
        if (sdlglut_frame_wait(t, &p) == 0) frames++;
        now = t;
    }
    (void)now;
    EXPECT_EQ(60u, frames);
    // Far behind: start afresh instead of a burst.
    p = {1000, 0};
    EXPECT_EQ(0u, sdlglut_frame_wait(5000, &p));
    EXPECT_GT(sdlglut_frame_wait(5001, &p), 0u);
    // The tick counter wraps after 49 days.
    p = {0xfffffff8u, 0};
    EXPECT_EQ(8u, sdlglut_frame_wait(0xfffffff0u, &p));
    EXPECT_EQ(0u, sdlglut_frame_wait(0xfffffff8u, &p));
    EXPECT_EQ(16u, sdlglut_frame_wait(0xfffffff8u, &p));
}

}  // namespace
