// Presenting a frame: the pointer cross and the copy onto the screen surface.
#include "recorder.h"

#include <vorn/gl.h>

#include <cstring>
#include <set>
#include <utility>

namespace {

// Checks what glutSwapBuffers() and sdlglut_present() put on a surface, pixel by pixel. The first
// fixture fills the renderer's frame buffer with a pattern free of white, swaps, and compares the
// buffer with the screen; the cross is drawn into the frame buffer itself, so white pixels found
// there after a swap belong to it. A test that swaps repeatedly has to refill in between, or it
// would see the previous cross. The second fixture needs no window: it hands a made-up frame to
// sdlglut_present() with surfaces of its own and inspects their memory.
const uint16_t WHITE = 0xffff;

// Distinct non-white value for every pixel.
uint16_t pattern(int x, int y) { return static_cast<uint16_t>((x * 7 + y * 331) % 0xfff0 + 1); }

class PresentTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        fb = fglGetFrameBuffer();
        // Leaves SetUp() before fill() writes through a null pointer; the test body is then
        // skipped.
        ASSERT_NE(nullptr, fb);
        fill();
    }
    void fill()
    {
        // Buffer and size are read again on every call because a test changes the viewport between
        // fills. The viewport width is also the row length of the buffer.
        fb = fglGetFrameBuffer();
        GLint vp[4];
        glGetIntegerv(GL_VIEWPORT, vp);
        fb_w = vp[2];
        fb_h = vp[3];
        for (int y = 0; y < fb_h; y++) {
            for (int x = 0; x < fb_w; x++) {
                // The pattern runs from 1 to 0xfff0, so it never equals WHITE nor the black of an
                // empty surface.
                fb[y * fb_w + x] = pattern(x, y);
            }
        }
    }
    // The white pixels of the frame buffer.
    std::set<std::pair<int, int>> white_pixels() const
    {
        std::set<std::pair<int, int>> out;
        for (int y = 0; y < fb_h; y++) {
            for (int x = 0; x < fb_w; x++) {
                if (fb[y * fb_w + x] == WHITE) out.insert({x, y});
            }
        }
        return out;
    }
    // Screen pixels equal the frame buffer's over w x h.
    ::testing::AssertionResult screen_matches_frame(int w, int h) const
    {
        // Compares equal coordinates, so it only fits a frame shown unscaled from the top left
        // corner.
        for (int y = 0; y < h; y++) {
            for (int x = 0; x < w; x++) {
                if (sdlglut_test_screen_pixel(x, y) != fb[y * fb_w + x]) {
                    return ::testing::AssertionFailure() << "differs at " << x << "," << y;
                }
            }
        }
        return ::testing::AssertionSuccess();
    }
    uint16_t *fb = nullptr;
    int fb_w = 0, fb_h = 0;
};

TEST_F(PresentTest, CrossIsClippedAtTheWindowEdges)
{
    using P = std::set<std::pair<int, int>>;
    // An unclipped cross has 9 pixels: the centre and two on each side. At (318, 0) a right arm
    // running past column 319 would land on (0, 1), the next row in memory; comparing whole sets
    // catches such strays as well as missing pixels.
    const struct {
        int x, y;
        P white;
    } cases[] = {
        {0, 0, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {0, 2}}},
        {1, 1, {{1, 1}, {0, 1}, {2, 1}, {3, 1}, {1, 0}, {1, 2}, {1, 3}}},
        {100, 50, {{100, 50}, {98, 50}, {99, 50}, {101, 50}, {102, 50}, {100, 48}, {100, 49}, {100, 51}, {100, 52}}},
        {319, 239, {{319, 239}, {318, 239}, {317, 239}, {319, 238}, {319, 237}}},
        {318, 0, {{318, 0}, {316, 0}, {317, 0}, {319, 0}, {318, 1}, {318, 2}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
        fill();
        sdlglut_test_set_pointer(c.x, c.y);
        glutSwapBuffers();
        EXPECT_EQ(c.white, white_pixels());
        EXPECT_TRUE(screen_matches_frame(320, 240));
    }
}

TEST_F(PresentTest, NoCrossWithCursorNone)
{
    glutSetCursor(GLUT_CURSOR_NONE);
    sdlglut_test_set_pointer(0, 0);
    glutSwapBuffers();
    EXPECT_TRUE(white_pixels().empty());
    for (int y = 0; y < fb_h; y++) {
        for (int x = 0; x < fb_w; x++) {
            // Compared with the pattern rather than the frame buffer, so a change made to both
            // would show too.
            ASSERT_EQ(pattern(x, y), sdlglut_test_screen_pixel(x, y)) << x << "," << y;
        }
    }
}

TEST_F(PresentTest, AnyOtherCursorValueDrawsTheCross)
{
    for (int cursor : {0, 1, 9, 13, 100, 102}) {
        // Without this the cross of the previous round, at the same place, would satisfy the count
        // even if nothing were drawn.
        fill();
        glutSetCursor(cursor);
        sdlglut_test_set_pointer(10, 10);
        glutSwapBuffers();
        EXPECT_EQ(9u, white_pixels().size()) << cursor;
    }
}

TEST_F(PresentTest, ScreenSurfaceIsRgb565)
{
    SDL_Surface *s = sdlglut_test_surface();
    ASSERT_NE(nullptr, s);
    EXPECT_EQ(320, s->w);
    EXPECT_EQ(240, s->h);
    EXPECT_EQ(16, s->format->BitsPerPixel);
}

void viewport_reshape(int w, int h) { glViewport(0, 0, w, h); }

// A frame buffer of another size than the window (a screen set its own
// viewport) is shown whole, fitted into the window as the scaled window fits
// the frame; a pointer left outside the smaller frame draws nothing.
TEST_F(PresentTest, FrameOfAnotherSizeIsFittedIntoTheWindow)
{
    // Outside the 100x80 and 320x10 frames but inside the 640x480 one, where the cross is drawn
    // and shown like the rest of the frame.
    sdlglut_test_set_pointer(319, 239);
    for (auto size : {std::make_pair(100, 80), std::make_pair(640, 480), std::make_pair(320, 10)}) {
        SCOPED_TRACE(size.first);
        viewport_reshape(size.first, size.second);
        fill();
        ASSERT_EQ(size.first, fb_w);
        glutSwapBuffers();
        const ScaleRect r = scale_fit(fb_w, fb_h, 320, 240);
        // Samples every 7th row and 5th column. Each screen pixel takes one frame pixel, with the
        // division truncated: for the 640x480 frame shown at 320x240, screen pixel (5, 7) shows
        // frame pixel (10, 14).
        for (int y = r.y; y < r.y + r.h; y += 7) {
            for (int x = r.x; x < r.x + r.w; x += 5) {
                ASSERT_EQ(fb[((y - r.y) * fb_h / r.h) * fb_w + (x - r.x) * fb_w / r.w], sdlglut_test_screen_pixel(x, y))
                    << x << "," << y;
            }
        }
    }
    // Looks at the last frame only, since fill() has replaced the earlier ones.
    EXPECT_TRUE(white_pixels().empty()) << "pointer outside the 320x10 frame";
    viewport_reshape(320, 240);
}

// ---- the frame copy onto surfaces of other layouts ----

class PresentFormatTest : public ::testing::Test {
protected:
    // A tightly packed frame in row order: pixel i is column i % w of row i / w, with no padding
    // between rows.
    static std::vector<uint16_t> frame(int w, int h)
    {
        std::vector<uint16_t> f(static_cast<size_t>(w * h));
        for (int i = 0; i < w * h; i++) f[i] = pattern(i % w, i / w);
        return f;
    }
};

TEST_F(PresentFormatTest, WiderPitchIsCopiedRowByRow)
{
    // A row is 20 bytes of pixels and 12 of padding, 32 in all. Copying the frame as one block
    // would put the second row into the padding of the first.
    const int w = 10, h = 4, pitch = w * 2 + 12;
    std::vector<uint8_t> mem(static_cast<size_t>(pitch * h), 0xab);
    // SDL uses this memory without copying or freeing it, so the vector has to outlive the
    // surface.
    SDL_Surface *s = SDL_CreateRGBSurfaceFrom(mem.data(), w, h, 16, pitch, 0xf800, 0x07e0, 0x001f, 0);
    ASSERT_NE(nullptr, s);
    const auto f = frame(w, h);
    EXPECT_TRUE(sdlglut_present(s, f.data(), w, h));
    for (int y = 0; y < h; y++) {
        EXPECT_EQ(0, memcmp(&mem[y * pitch], &f[y * w], w * 2)) << "row " << y;
        for (int b = w * 2; b < pitch; b++) {
            EXPECT_EQ(0xab, mem[y * pitch + b]) << "padding of row " << y;
        }
    }
    SDL_FreeSurface(s);
}

TEST_F(PresentFormatTest, LargerFrameIsClippedToTheSurface)
{
    const int w = 6, h = 3;
    SDL_Surface *s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 16, 0xf800, 0x07e0, 0x001f, 0);
    ASSERT_NE(nullptr, s);
    // The frame's rows are 9 pixels long and the surface's 6, so each side must advance by its own
    // row length: (0, 1) is the frame's element 9, with the value 332.
    const auto f = frame(9, 5);
    EXPECT_TRUE(sdlglut_present(s, f.data(), 9, 5));
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            uint16_t v;
            memcpy(&v, static_cast<uint8_t *>(s->pixels) + y * s->pitch + x * 2, 2);
            EXPECT_EQ(pattern(x, y), v) << x << "," << y;
        }
    }
    SDL_FreeSurface(s);
}

// RGB565 pixels converted to other true-colour layouts.
TEST_F(PresentFormatTest, OtherPixelFormatsAreConverted)
{
    // Red, green, blue, white, black and a mid grey. The grey shows how the channels are widened:
    // 5-bit 16 becomes 0x84 and 6-bit 32 becomes 0x82, the top bits being repeated below, which
    // gives 0x848284. For 1555 green loses its lowest bit instead, giving 0x4210. Where there is
    // an alpha mask, its bits are expected set.
    const uint16_t src[6] = {0xf800, 0x07e0, 0x001f, 0xffff, 0x0000, 0x8410};
    const struct {
        const char *name;
        int bpp;
        Uint32 rmask, gmask, bmask, amask;
        uint32_t want[6];
    } cases[] = {
        {"XRGB8888", 32, 0xff0000, 0xff00, 0xff, 0, {0xff0000, 0x00ff00, 0x0000ff, 0xffffff, 0, 0x848284}},
        {"ARGB8888",
         32,
         0xff0000,
         0xff00,
         0xff,
         0xff000000u,
         {0xffff0000u, 0xff00ff00u, 0xff0000ffu, 0xffffffffu, 0xff000000u, 0xff848284u}},
        {"XBGR8888", 32, 0xff, 0xff00, 0xff0000, 0, {0x0000ff, 0x00ff00, 0xff0000, 0xffffff, 0, 0x848284}},
        {"RGB888", 24, 0xff0000, 0xff00, 0xff, 0, {0xff0000, 0x00ff00, 0x0000ff, 0xffffff, 0, 0x848284}},
        {"XRGB1555", 16, 0x7c00, 0x03e0, 0x001f, 0, {0x7c00, 0x03e0, 0x001f, 0x7fff, 0, 0x4210}},
        {"BGR565", 16, 0x001f, 0x07e0, 0xf800, 0, {0x001f, 0x07e0, 0xf800, 0xffff, 0, 0x8410}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SDL_Surface *s = SDL_CreateRGBSurface(SDL_SWSURFACE, 3, 2, c.bpp, c.rmask, c.gmask, c.bmask, c.amask);
        ASSERT_NE(nullptr, s);
        ASSERT_TRUE(sdlglut_present(s, src, 3, 2));
        for (int i = 0; i < 6; i++) {
            // Goes through the pitch because SDL may pad rows: three 24-bit pixels take 9 bytes,
            // which is not a multiple of four.
            const uint8_t *p = static_cast<uint8_t *>(s->pixels) + (i / 3) * s->pitch + (i % 3) * (c.bpp / 8);
            uint32_t v = 0;
            if (c.bpp == 24) {
                // No integer type is three bytes wide, so the value is put together with the
                // lowest byte first.
                v = p[0] | (p[1] << 8) | (static_cast<uint32_t>(p[2]) << 16);
            } else if (c.bpp == 16) {
                uint16_t v16;
                memcpy(&v16, p, 2);
                v = v16;
            } else {
                memcpy(&v, p, 4);
            }
            EXPECT_EQ(c.want[i], v) << "pixel " << i;
        }
        SDL_FreeSurface(s);
    }
}

TEST_F(PresentFormatTest, PaletteSurfaceIsRefused)
{
    SDL_Surface *s = SDL_CreateRGBSurface(SDL_SWSURFACE, 4, 2, 8, 0, 0, 0, 0);
    ASSERT_NE(nullptr, s);
    // A filler that the frame must not disturb: a refusal has to leave the surface as it was, and
    // the loop below checks the row padding too.
    memset(s->pixels, 0x5a, static_cast<size_t>(s->pitch) * static_cast<size_t>(s->h));
    const auto f = frame(4, 2);
    EXPECT_FALSE(sdlglut_present(s, f.data(), 4, 2));
    for (int i = 0; i < s->pitch * s->h; i++) {
        EXPECT_EQ(0x5a, static_cast<uint8_t *>(s->pixels)[i]);
    }
    SDL_FreeSurface(s);
}

}  // namespace
