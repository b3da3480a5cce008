// Fragment capture and replay against drawing: replayed at offset (0, 0) the
// recorded fragments give exactly the pixels of drawing the polygons, and at
// a whole-pixel offset exactly the pixels of drawing them moved; a capture
// writes no pixel, and fails on what fragments cannot stand for.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "blend565.h"
#include "context.h"
#include "frame_fixture.h"

namespace {

// Every value of every channel, alpha and destination channel, through both
// forms of the blend (the channels are independent: three different
// sources run through the three channels at once).
TEST(FragmentBlend, BothFormsAgreeForEveryChannelValue)
{
    long differ = 0;
    for (uint32_t a = 0; a < 256; a++)
        for (uint32_t s = 0; s < 256; s++)
            for (uint32_t d = 0; d < 64; d++) {
                const uint32_t p = ((d & 31) << 11) | (d << 5) | (d & 31);
                const uint32_t r = s, g = 255 - s, b = (s * 7) & 255;
                differ += blend_alpha565(p, r, g, b, a) != blend_word565(p, alpha_word(r, g, b, a));
            }
    EXPECT_EQ(differ, 0);
    std::mt19937 rng(5);
    for (int i = 0; i < 200000; i++) {
        const uint32_t p = rng() & 0xFFFF, r = rng() & 255, g = rng() & 255, b = rng() & 255, a = rng() & 255;
        ASSERT_EQ(blend_alpha565(p, r, g, b, a), blend_word565(p, alpha_word(r, g, b, a)))
            << p << " " << r << " " << g << " " << b << " " << a;
    }
}

vertex at(double x, double y, double r = 1, double g = 1, double b = 1, double a = 1)
{
    vertex v{};
    v.x = fixed_from_double(x);
    v.y = fixed_from_double(y);
    v.r = fixed_from_double(r);
    v.g = fixed_from_double(g);
    v.b = fixed_from_double(b);
    v.a = fixed_from_double(a);
    return v;
}

using Polygon = std::vector<vertex>;

// A quad with texture coordinates 0..s across, clockwise on the screen.
Polygon quad(double x0, double y0, double x1, double y1, double r, double g, double b, double a, double s = 1)
{
    Polygon q = {at(x0, y1, r, g, b, a), at(x1, y1, r, g, b, a), at(x1, y0, r, g, b, a), at(x0, y0, r, g, b, a)};
    const double uv[4][2] = {{0, s}, {s, s}, {s, 0}, {0, 0}};
    for (int i = 0; i < 4; i++) {
        q[i].u = fixed_from_double(uv[i][0]);
        q[i].v = fixed_from_double(uv[i][1]);
    }
    return q;
}

// A slanted quad (edges with slopes, fractional corners).
Polygon slanted(double x, double y, double r, double g, double b, double a)
{
    Polygon q = {at(x + 3.3, y + 40.7, r, g, b, a), at(x + 61.9, y + 31.2, r, g, b, a),
                 at(x + 50.6, y + 2.4, r, g, b, a), at(x + 0.2, y + 9.9, r, g, b, a)};
    const double uv[4][2] = {{0, 1.7}, {2.1, 1.3}, {1.9, 0.1}, {0.2, 0.3}};
    for (int i = 0; i < 4; i++) {
        q[i].u = fixed_from_double(uv[i][0]);
        q[i].v = fixed_from_double(uv[i][1]);
    }
    return q;
}

Polygon moved(Polygon p, int dx, int dy)
{
    for (vertex &v : p) {
        v.x = static_cast<fixed>(static_cast<uint32_t>(v.x) + (static_cast<uint32_t>(dx) << 16));
        v.y = static_cast<fixed>(static_cast<uint32_t>(v.y) + (static_cast<uint32_t>(dy) << 16));
    }
    return p;
}

// A scene: drawing state plus polygons in draw order.
struct Scene {
    const char *name;
    std::function<void()> setup;  // state before the polygons (texture, blending, shading)
    std::vector<Polygon> polys;
};

class DrawFragments : public FrameTest {
protected:
    std::vector<uint16_t> backdrop;

    void SetUp() override
    {
        FrameTest::SetUp();
        // A grainy backdrop, so that every blend reads a different pixel.
        std::mt19937 rng(11);
        backdrop.resize(W * H);
        for (uint16_t &p : backdrop) p = static_cast<uint16_t>(rng());
    }
    void TearDown() override
    {
        vorn::wide_replay = true;
        FrameTest::TearDown();
    }
    void put_backdrop() { std::copy(backdrop.begin(), backdrop.end(), state.fb.color_buffer); }
    std::vector<uint16_t> frame() const { return {state.fb.color_buffer, state.fb.color_buffer + W * H}; }

    GLuint texture(int w, int h, uint32_t seed)
    {
        std::vector<uint32_t> img(static_cast<size_t>(w) * h);
        std::mt19937 rng(seed);
        for (uint32_t &t : img) t = rng();
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexImage2D(GL_TEXTURE_2D, 0, 4, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, img.data());
        return name;
    }

    // A fresh context in the scene's drawing state over the backdrop.
    void start_scene(const Scene &sc)
    {
        fglCreateContext();
        glViewport(0, 0, W, H);
        sc.setup();
        put_backdrop();
    }

    void draw(const std::vector<Polygon> &polys, int dx = 0, int dy = 0)
    {
        for (const Polygon &p : polys) {
            Polygon q = moved(p, dx, dy);
            gl_draw_polygon(q.data(), static_cast<int>(q.size()));
        }
    }

    // The scenes: the game's strokes (textured, blended, overlapping) and
    // the other kinds of polygon fragments stand for.
    std::vector<Scene> scenes()
    {
        auto blend_on = [] {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        };
        std::vector<Scene> s;
        s.push_back({"textured blended strokes, power-of-two texture",
                     [&, blend_on] {
                         glEnable(GL_TEXTURE_2D);
                         texture(64, 32, 1);
                         blend_on();
                     },
                     {quad(10, 10, 200, 30, 1, 0.8, 0.6, 1, 3), slanted(40, 5, 0.5, 1, 0.9, 1),
                      quad(-20, 20, 90, 90, 0.9, 0.9, 0.9, 0.7, 2), slanted(280, 200, 1, 1, 1, 1),
                      quad(150, -10, 330, 250, 0.3, 0.6, 1, 0.5, 5)}});
        s.push_back({"textured blended, other texture size",
                     [&, blend_on] {
                         glEnable(GL_TEXTURE_2D);
                         texture(24, 10, 2);
                         blend_on();
                     },
                     {slanted(0, 0, 1, 0.5, 0.25, 1), slanted(20, 10, 0.7, 0.7, 1, 0.6),
                      quad(100, 100, 319, 239, 1, 1, 1, 1, 4)}});
        s.push_back({"flat translucent, long and short spans",
                     blend_on,
                     {quad(5, 5, 300, 60, 0.2, 0.9, 0.4, 0.6), quad(30, 30, 40, 200, 1, 0.1, 0.1, 0.3),
                      slanted(100, 100, 0.5, 0.5, 1, 0.8)}});
        s.push_back({"smooth-shaded translucent",
                     [blend_on] {
                         glShadeModel(GL_SMOOTH);
                         blend_on();
                     },
                     {[] {
                          Polygon q = quad(20, 20, 260, 180, 1, 0, 0, 0.2);
                          q[1] = at(260, 180, 0, 1, 0, 0.9);
                          q[2] = at(260, 20, 0, 0, 1, 0.5);
                          return q;
                      }(),
                      slanted(150, 120, 1, 1, 0, 0.5)}});
        s.push_back({"unblended textured and flat",
                     [&] {
                         glEnable(GL_TEXTURE_2D);
                         texture(32, 32, 3);
                     },
                     {quad(0, 0, 100, 100, 1, 1, 1, 1, 2), slanted(60, 60, 0.5, 0.7, 0.9, 1)}});
        return s;
    }
};

// Both replay loops: eight fragments at a time (where the machine has the
// vectors for it) and one at a time.
const bool replay_loops[] = {true, false};

TEST_F(DrawFragments, ReplayAtOffsetZeroEqualsDrawing)
{
    for (const bool wide : replay_loops)
        for (const Scene &sc : scenes()) {
            SCOPED_TRACE(wide ? "wide replay" : "one at a time");
            vorn::wide_replay = wide;
            start_scene(sc);
            draw(sc.polys);
            const std::vector<uint16_t> drawn = frame();

            put_backdrop();
            fgl_fragments *list = fglCreateFragments();
            ASSERT_NE(list, nullptr);
            fglBeginCapture(list, 0);
            draw(sc.polys);
            ASSERT_EQ(fglEndCapture(), GL_TRUE) << sc.name;
            EXPECT_EQ(frame(), backdrop) << sc.name << ": the capture wrote pixels";
            EXPECT_GT(fglFragmentCount(list), 0u) << sc.name;
            fglReplayFragments(list, 0, 0);
            EXPECT_EQ(frame(), drawn) << sc.name;
            // A second replay over the same backdrop gives the same again.
            put_backdrop();
            fglReplayFragments(list, 0, 0);
            EXPECT_EQ(frame(), drawn) << sc.name;
            fglDestroyFragments(list);
            for (GLuint name = 1; name < 128; name++) glDeleteTextures(1, &name);
        }
}

// Captured with the window's columns from x0, replayed at dx = -x0 + m: the
// pixels of the polygons drawn moved by m columns and n rows; including
// columns that lie outside the frame buffer while capturing.
TEST_F(DrawFragments, ReplayAtAnOffsetEqualsDrawingMoved)
{
    const struct {
        int x0, mx, my;
    } cases[] = {{0, 0, 7},      {0, 37, 0},     {0, -45, -3}, {-100, 100, 0},
                 {200, -150, 5}, {320, -320, 0}, {-57, 0, 0},  {-300, 250, -2}};
    for (const bool wide : replay_loops)
        for (const Scene &sc : scenes()) {
            for (const auto &c : cases) {
                SCOPED_TRACE(wide ? "wide replay" : "one at a time");
                vorn::wide_replay = wide;
                start_scene(sc);
                draw(sc.polys, c.mx, c.my);
                const std::vector<uint16_t> drawn = frame();

                // The capture holds the columns x0 .. x0 + W - 1 of the
                // polygons where they are; replayed at (mx, my) they must give
                // the moved polygons' pixels wherever they reach.
                put_backdrop();
                fgl_fragments *list = fglCreateFragments();
                fglBeginCapture(list, c.x0);
                draw(sc.polys);
                ASSERT_EQ(fglEndCapture(), GL_TRUE);
                EXPECT_EQ(frame(), backdrop);
                fglReplayFragments(list, c.mx, c.my);
                const std::vector<uint16_t> replayed = frame();
                int compared = 0;
                for (int y = 0; y < H; y++) {
                    // rows moved in from outside the captured rows have no fragments
                    if (y - c.my < 0 || y - c.my >= H) continue;
                    for (int x = 0; x < W; x++) {
                        const int layer_x = x - c.mx;
                        if (layer_x < c.x0 || layer_x >= c.x0 + W) continue;
                        ASSERT_EQ(replayed[y * W + x], drawn[y * W + x])
                            << sc.name << " x0 " << c.x0 << " moved " << c.mx << "," << c.my << " at " << x << "," << y;
                        compared++;
                    }
                }
                EXPECT_GT(compared, 0);
                fglDestroyFragments(list);
                for (GLuint name = 1; name < 128; name++) glDeleteTextures(1, &name);
            }
        }
}

// The two replay loops give the same pixels for spans of every length at
// every place: many narrow translucent polygons of random widths (so spans
// end at every column and leave every remainder of eight), replayed at
// offsets that clip them at either side and push them against the last
// rows and columns of the frame buffer.
TEST_F(DrawFragments, WideReplayEqualsOneAtATime)
{
    glEnable(GL_TEXTURE_2D);
    texture(16, 16, 4);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    std::mt19937 rng(23);
    auto real = [&rng](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    std::vector<Polygon> polys;
    for (int i = 0; i < 400; i++) {
        const double x = real(-30, W + 10), y = real(-5, H + 2), w = real(0.5, 40), h = real(0.5, 6);
        polys.push_back(quad(x, y, x + w, y + h, real(0, 1), real(0, 1), real(0, 1), real(0, 1), real(0.1, 3)));
    }
    fgl_fragments *list = fglCreateFragments();
    fglBeginCapture(list, 0);
    draw(polys);
    ASSERT_EQ(fglEndCapture(), GL_TRUE);
    const int offsets[][2] = {{0, 0}, {1, 0}, {-1, 0}, {7, 3}, {-9, -2}, {13, 1}, {-130, 0}, {250, -4}, {3, 230}};
    for (const auto &o : offsets) {
        std::vector<uint16_t> one[2];
        for (int k = 0; k < 2; k++) {
            vorn::wide_replay = k == 0;
            put_backdrop();
            fglReplayFragments(list, o[0], o[1]);
            one[k] = frame();
        }
        EXPECT_NE(one[0], backdrop);
        int differ = 0;
        for (size_t i = 0; i < one[0].size(); i++) differ += one[0][i] != one[1][i];
        EXPECT_EQ(differ, 0) << "offset " << o[0] << "," << o[1];
    }
    fglDestroyFragments(list);
}

// A capture taken in pieces, put aside between them while other polygons
// are drawn onto the frame buffer, records what one capture of the same
// polygons records, and the drawing between the pieces lands on the frame
// buffer and not in the list.
TEST_F(DrawFragments, CaptureInPiecesEqualsOneCapture)
{
    for (const Scene &sc : scenes()) {
        SCOPED_TRACE(sc.name);
        start_scene(sc);
        fgl_fragments *whole = fglCreateFragments();
        fglBeginCapture(whole, -40);
        draw(sc.polys);
        ASSERT_EQ(fglEndCapture(), GL_TRUE);
        fglReplayFragments(whole, 40, 0);
        const std::vector<uint16_t> want = frame();

        put_backdrop();
        fgl_fragments *pieces = fglCreateFragments();
        fgl_fragments *other = fglCreateFragments();
        const Polygon between = quad(2, 2, 9, 9, 1, 1, 1, 1);
        size_t recorded = 0;
        for (size_t i = 0; i < sc.polys.size(); i++) {
            if (i == 0) {
                fglBeginCapture(pieces, -40);
            } else {
                fglResumeCapture(pieces);
            }
            draw({sc.polys[i]});
            EXPECT_GE(fglFragmentCount(pieces), recorded) << "polygon " << i;
            recorded = fglFragmentCount(pieces);
            fglSuspendCapture();
            // Drawn while the capture is put aside: onto the frame buffer;
            // another capture meanwhile leaves the pieces alone.
            std::vector<uint16_t> before = frame();
            draw({between});
            EXPECT_NE(frame(), before);
            std::copy(before.begin(), before.end(), state.fb.color_buffer);
            fglBeginCapture(other, 0);
            draw({between});
            EXPECT_EQ(fglEndCapture(), GL_TRUE);
        }
        EXPECT_EQ(frame(), backdrop);
        fglResumeCapture(pieces);
        ASSERT_EQ(fglEndCapture(), GL_TRUE);
        EXPECT_EQ(fglFragmentCount(pieces), fglFragmentCount(whole));
        fglReplayFragments(pieces, 40, 0);
        EXPECT_EQ(frame(), want);
        // Ended: nothing to take up again.
        fglResumeCapture(pieces);
        EXPECT_EQ(fglEndCapture(), GL_FALSE);
        fglDestroyFragments(whole);
        fglDestroyFragments(pieces);
        fglDestroyFragments(other);
        for (GLuint name = 1; name < 128; name++) glDeleteTextures(1, &name);
    }
    // A piece drawn after the frame buffer changed size fails the capture.
    glViewport(0, 0, W, H);
    fgl_fragments *list = fglCreateFragments();
    fglBeginCapture(list, 0);
    draw({quad(10, 10, 20, 20, 1, 1, 1, 1)});
    fglSuspendCapture();
    glViewport(0, 0, 100, 100);
    fglResumeCapture(list);
    draw({quad(10, 10, 20, 20, 1, 1, 1, 1)});
    EXPECT_EQ(fglEndCapture(), GL_FALSE);
    EXPECT_EQ(fglFragmentCount(list), 0u);
    fglDestroyFragments(list);
}

// What fragments cannot stand for fails the capture, and still writes no
// pixel; the list is empty afterwards and a new capture works again.
TEST_F(DrawFragments, UnsupportedDrawingFailsTheCapture)
{
    const struct {
        const char *name;
        std::function<void()> draw;
    } cases[] = {
        {"depth test",
         [] {
             glEnable(GL_DEPTH_TEST);
             Polygon q = quad(10, 10, 50, 50, 1, 1, 1, 1);
             gl_draw_polygon(q.data(), 4);
             glDisable(GL_DEPTH_TEST);
         }},
        {"other blend factors",
         [] {
             glEnable(GL_BLEND);
             glBlendFunc(GL_ONE, GL_ONE);
             Polygon q = quad(10, 10, 50, 50, 1, 1, 1, 1);
             gl_draw_polygon(q.data(), 4);
             glDisable(GL_BLEND);
         }},
        {"varying depth",
         [] {
             Polygon q = quad(10, 10, 50, 50, 1, 1, 1, 1);
             q[0].z = fixed_half;
             gl_draw_polygon(q.data(), 4);
         }},
        {"a point",
         [] {
             vertex v = at(20, 20);
             gl_draw_point(&v);
         }},
        {"a new frame-buffer size", [] { glViewport(0, 0, 100, 100); }},
    };
    for (const auto &c : cases) {
        fglCreateContext();
        glViewport(0, 0, W, H);
        put_backdrop();
        fgl_fragments *list = fglCreateFragments();
        fglBeginCapture(list, 0);
        Polygon ok = quad(100, 100, 150, 150, 1, 0.5, 0.5, 1);
        gl_draw_polygon(ok.data(), 4);
        c.draw();
        gl_draw_polygon(ok.data(), 4);
        EXPECT_EQ(fglEndCapture(), GL_FALSE) << c.name;
        EXPECT_EQ(fglFragmentCount(list), 0u) << c.name;
        if (state.fb.x == W && state.fb.y == H) {
            EXPECT_EQ(frame(), backdrop) << c.name;
        }
        glViewport(0, 0, W, H);
        fglBeginCapture(list, 0);
        gl_draw_polygon(ok.data(), 4);
        EXPECT_EQ(fglEndCapture(), GL_TRUE) << c.name;
        EXPECT_EQ(fglFragmentCount(list), 50u * 50u) << c.name;
        fglDestroyFragments(list);
    }
}

// The capture through the public calls (the vertex pipeline, quads), the
// list's bookkeeping, and calls out of order.
TEST_F(DrawFragments, PublicCallsAndBookkeeping)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-4.0f / 3.0f, 4.0f / 3.0f, -1.0f, 1.0f, -1.0f, 1.0f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(-0.3f, 0, 0);
    glEnable(GL_TEXTURE_2D);
    texture(256, 256, 9);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    auto strokes = [] {
        glBegin(GL_QUADS);
        glColor4f(0.9f, 0.8f, 0.3f, 1.0f);
        for (int i = 0; i < 30; i++) {
            const float x = -1.2f + 0.08f * static_cast<float>(i), y = 0.3f * static_cast<float>(i % 5) - 0.6f;
            glTexCoord2f(0, 0);
            glVertex2f(x, y);
            glTexCoord2f(0.5f, 0);
            glVertex2f(x + 0.3f, y + 0.05f);
            glTexCoord2f(0.5f, 0.2f);
            glVertex2f(x + 0.3f, y + 0.2f);
            glTexCoord2f(0, 0.2f);
            glVertex2f(x, y + 0.15f);
        }
        glEnd();
    };
    put_backdrop();
    strokes();
    const std::vector<uint16_t> drawn = frame();
    put_backdrop();

    EXPECT_EQ(fglEndCapture(), GL_FALSE);  // none open
    fgl_fragments *list = fglCreateFragments();
    fgl_fragments *other = fglCreateFragments();
    fglBeginCapture(other, 0);
    fglBeginCapture(list, 0);  // closes the capture into other, failed
    strokes();
    EXPECT_EQ(fglEndCapture(), GL_TRUE);
    EXPECT_EQ(fglFragmentCount(other), 0u);
    EXPECT_EQ(frame(), backdrop);
    const size_t n = fglFragmentCount(list);
    EXPECT_GT(n, 1000u);
    EXPECT_GE(fglFragmentBytes(list), n * 8);
    EXPECT_LT(fglFragmentBytes(list), n * 8 + 200000);
    fglReplayFragments(list, 0, 0);
    EXPECT_EQ(frame(), drawn);
    // Far off the frame buffer, and null: nothing happens.
    fglReplayFragments(list, 100000, 0);
    fglReplayFragments(list, 0, -100000);
    fglReplayFragments(nullptr, 0, 0);
    EXPECT_EQ(frame(), drawn);
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
    // Destroying the list being captured into closes the capture.
    fglBeginCapture(other, 0);
    fglDestroyFragments(other);
    EXPECT_EQ(fglEndCapture(), GL_FALSE);
    strokes();  // draws again
    EXPECT_NE(frame(), drawn);
    fglDestroyFragments(list);
    fglDestroyFragments(nullptr);
}

}  // namespace
