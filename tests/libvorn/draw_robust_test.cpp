// Vertices anywhere: far off screen, huge, negative, NaN. Nothing may be
// written outside the colour, depth or edge buffers (the sanitizer build
// checks every access), and drawing without a frame buffer does nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "context.h"

namespace {

// Feeds extreme and random vertices, states and sizes to the renderer, both directly through
// gl_draw_polygon and gl_draw_point and through the glBegin pipeline. Most checks are indirect: a
// run passes by finishing without a crash or sanitizer report, and only a few counters, pixels and
// the GL error are compared. SetUp gives each test a context with a 64 x 40 viewport, and TearDown
// deletes the textures before destroying that context, so a test that destroys it must create
// another.
class DrawRobust : public ::testing::Test {
protected:
    // The fixed seed gives the same sequence in each run, so a failure can be repeated. Adding or
    // removing a draw from rng shifts all the values after it.
    std::mt19937 rng{777};

    void SetUp() override
    {
        fglCreateContext();
        glViewport(0, 0, 64, 40);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    void TearDown() override
    {
        for (GLuint name = 1; name < 128; name++) glDeleteTextures(1, &name);
        fglDestroyContext();
    }
    // A third of the values are special, a third are raw 32-bit patterns, and a third lie from -60
    // up to 140 pixels, around the frame. 0x7FFF7FFF is the largest value that survives adding
    // 0x8000 in 32 bits and 0x7FFF8000 the first that does not; 40 << 16 and 64 << 16 are the
    // first row and column past the frame.
    fixed any_fixed()
    {
        static const fixed special[] = {0,           1,       -1,       0x7FFFFFFF, INT32_MIN, 0x7FFF8000, 0x7FFF7FFF,
                                        -0x7FFF8000, 0x10000, -0x10000, 0x8000,     -0x8000,   40 << 16,   64 << 16};
        if (rng() % 3 == 0) return special[rng() % (sizeof(special) / sizeof(special[0]))];
        if (rng() % 2 == 0) return static_cast<fixed>(rng());
        return static_cast<fixed>(static_cast<int>(rng() % (200 << 16)) - (60 << 16));
    }
    // Mixes values that do not fit in signed 16.16, such as NaN, infinity, 1e30 and -32768.5, with
    // 32767.9, which just does, and with ordinary values from -3 to 3.
    float any_float()
    {
        static const float special[] = {std::numeric_limits<float>::quiet_NaN(),
                                        std::numeric_limits<float>::infinity(),
                                        -std::numeric_limits<float>::infinity(),
                                        1e30f,
                                        -1e30f,
                                        32767.9f,
                                        -32768.5f,
                                        0.0f,
                                        1.0f,
                                        -1.0f,
                                        std::numeric_limits<float>::denorm_min()};
        if (rng() % 3 == 0) return special[rng() % (sizeof(special) / sizeof(special[0]))];
        return std::uniform_real_distribution<float>(-3.0f, 3.0f)(rng);
    }
    void any_texture()
    {
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        // Sides run from 0 to 8, so empty images and sizes that are not powers of two occur. The
        // extra element keeps img non-empty when w * h is 0, and one time in four no image is
        // uploaded at all.
        const int w = static_cast<int>(rng() % 9), h = static_cast<int>(rng() % 9);
        std::vector<uint32_t> img(static_cast<size_t>(w) * h + 1, 0xFF80FF80u);
        if (rng() % 4) glTexImage2D(GL_TEXTURE_2D, 0, 4, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, img.data());
    }
};

TEST_F(DrawRobust, ExtremeRawVerticesStayInsideTheBuffers)
{
    any_texture();
    std::vector<vertex> pts(8);
    for (int it = 0; it < 3000; it++) {
        // Writing the state word directly reaches flag combinations without going through
        // glEnable. Bit 0 selects interpolated colours, and the next line clears it about half the
        // time.
        state.s = static_cast<uint32_t>(rng()) | 1u;
        if (rng() % 2) state.s &= ~1u;
        state.src_blend = 500 + rng() % 10;
        state.dst_blend = 500 + rng() % 10;
        state.front_face = rng() % 2 ? GL_CCW : GL_CW;
        state.point_sz = any_fixed();
        // Counts from 1 to 8 include single points and two-vertex outlines that enclose no area; 8
        // is also the size of pts.
        const int count = 1 + static_cast<int>(rng() % 8);
        for (int i = 0; i < count; i++) {
            vertex &v = pts[i];
            v.x = any_fixed();
            v.y = any_fixed();
            v.z = any_fixed();
            v.r = any_fixed();
            v.g = any_fixed();
            v.b = any_fixed();
            v.a = any_fixed();
            v.u = any_fixed();
            v.v = any_fixed();
        }
        gl_draw_polygon(pts.data(), count);
        gl_draw_point(&pts[0]);
    }
    SUCCEED();
}

TEST_F(DrawRobust, ExtremeFloatVerticesThroughThePipeline)
{
    any_texture();
    const GLenum modes[] = {GL_POINTS, GL_TRIANGLES, GL_QUADS, GL_POLYGON, GL_LINE_LOOP};
    // The settings change at different intervals of it, which varies their combinations while
    // keeping each iteration's setup reproducible.
    for (int it = 0; it < 400; it++) {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        if (it % 3 == 1) gluPerspective(60, 1.6f, 0.1f, 10);
        if (it % 3 == 2) glOrtho(-1.3f, 1.3f, -1, 1, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        if (it % 5 == 0) glScalef(any_float(), any_float(), any_float());
        glShadeModel(it % 2 ? GL_SMOOTH : GL_FLAT);
        if (it % 4 == 0)
            glEnable(GL_TEXTURE_2D);
        else
            glDisable(GL_TEXTURE_2D);
        if (it % 3 == 0)
            glEnable(GL_BLEND);
        else
            glDisable(GL_BLEND);
        if (it % 7 == 0)
            glEnable(GL_DEPTH_TEST);
        else
            glDisable(GL_DEPTH_TEST);
        if (it % 6 == 0)
            glEnable(GL_LIGHTING);
        else
            glDisable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        glPointSize(any_float());
        glBegin(modes[it % 5]);
        // Nine vertices make three whole triangles, but two quads with one vertex left over, so an
        // incomplete primitive is covered too.
        for (int i = 0; i < 9; i++) {
            glColor4f(any_float(), any_float(), any_float(), any_float());
            glNormal3f(any_float(), any_float(), any_float());
            glTexCoord2f(any_float(), any_float());
            glVertex3f(any_float(), any_float(), any_float());
        }
        glEnd();
    }
    // Odd input must not set an error either, not even the zero, negative and NaN sizes handed to
    // glPointSize.
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

TEST_F(DrawRobust, OverlongPolygonsKeepToTheVertexArray)
{
    for (GLenum mode : {GL_POLYGON, GL_LINE_STRIP, GL_TRIANGLE_FAN}) {
        glBegin(mode);
        for (int i = 0; i < 1000; i++) glVertex2f(std::sin(i * 0.1f), std::cos(i * 0.1f));
        // Checked before glEnd, while the primitive is still open: the count must have stopped at
        // the limit although 1000 vertices were sent.
        EXPECT_EQ(state.cur_vert, MAX_PRIM_VERTICES);
        glEnd();
    }
    // Vertices outside any primitive are not guarded by the library's callers;
    // they must still stay in the array.
    for (int i = 0; i < 200; i++) glVertex2f(0, 0);
    EXPECT_LE(state.cur_vert, MAX_PRIM_VERTICES);
}

TEST_F(DrawRobust, NoFrameBufferMeansNothingIsDrawn)
{
    // An empty viewport leaves no pixels to draw on, so both the direct calls and the pipeline
    // must return without touching memory.
    glViewport(0, 0, 0, 0);
    vertex quad[4] = {};
    quad[1].x = quad[2].x = 10 << 16;
    quad[2].y = quad[3].y = 10 << 16;
    gl_draw_polygon(quad, 4);
    gl_draw_point(quad);
    glBegin(GL_QUADS);
    glVertex2f(-1, -1);
    glVertex2f(1, -1);
    glVertex2f(1, 1);
    glVertex2f(-1, 1);
    glEnd();
    uint32_t out[4] = {1, 2, 3, 4};
    glReadPixels(0, 0, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, out);
    // Nothing can be read from an empty frame, so the caller's array must keep its old contents.
    EXPECT_EQ(out[0], 1u);
    fglDestroyContext();
    // These calls run with no context at all. The context created afterwards serves the remaining
    // calls and gives TearDown one to destroy.
    gl_draw_polygon(quad, 4);
    gl_draw_point(quad);
    fglCreateContext();
    gl_draw_polygon(quad, 4);  // a fresh context has no frame buffer yet
    gl_draw_polygon(nullptr, 4);
    gl_draw_polygon(quad, 0);
    gl_draw_point(nullptr);
    SUCCEED();
}

TEST_F(DrawRobust, ResizedFrameBuffersAreUsedAtTheirNewSize)
{
    vertex quad[4] = {};
    for (vertex &v : quad) v.r = v.g = v.b = v.a = fixed_one;
    // The quad spans 0 to 500 in both directions with the front-facing winding, so it covers each
    // of the sizes below completely.
    quad[0].y = quad[1].y = 500 << 16;
    quad[1].x = quad[2].x = 500 << 16;
    // Sizes go both up and down, so a buffer or edge table kept from an earlier size would show.
    // The height is one more than the width, which exposes any mix-up of the two.
    for (int size : {1, 3, 17, 64, 2}) {
        glViewport(0, 0, size, size + 1);
        glClear(GL_COLOR_BUFFER_BIT);
        gl_draw_polygon(quad, 4);
        int lit = 0;
        for (int i = 0; i < size * (size + 1); i++) lit += state.fb.color_buffer[i] == 0xFFFF;
        EXPECT_EQ(lit, size * (size + 1)) << size;
    }
}

}  // namespace
