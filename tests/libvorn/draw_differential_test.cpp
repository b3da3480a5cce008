// Randomised polygons through the renderer and through the plain reference
// algorithm (draw_reference.h): every colour pixel and depth value must match.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "context.h"
#include "draw_reference.h"

namespace {

class DrawDifferential : public ::testing::Test {
protected:
    // The fixed seed makes a failing iteration repeatable. The helpers draw from this one
    // generator, so adding, removing or reordering a draw changes everything generated after it.
    std::mt19937 rng{12345};

    // Both ends are included, so pick(0, 99) has 100 outcomes and chance(30) is true for 0 to 29.
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    bool chance(int percent) { return pick(0, 99) < percent; }
    fixed frac(double lo, double hi) { return fixed_from_double(std::uniform_real_distribution<double>(lo, hi)(rng)); }

    void SetUp() override { fglCreateContext(); }
    void TearDown() override
    {
        for (GLuint name = 1; name < 128; name++) glDeleteTextures(1, &name);
        fglDestroyContext();
    }

    void make_frame(int w, int h)
    {
        glViewport(0, 0, w, h);
        ASSERT_NE(fglGetFrameBuffer(), nullptr);
        ref_target.w = w;
        ref_target.h = h;
        ref_target.color.resize(static_cast<size_t>(w) * h);
        ref_target.depth.resize(static_cast<size_t>(w) * h);
        // Both frames start with the same random contents, so a pixel that only one side writes
        // shows up as a difference. Index i must mean the same pixel in both, with rows stored w
        // apart and no padding.
        for (size_t i = 0; i < ref_target.color.size(); i++) {
            state.fb.color_buffer[i] = static_cast<uint16_t>(pick(0, 0xFFFF));
            state.fb.depth_buffer[i] =
                chance(50) ? static_cast<uint32_t>(pick(0, 0x20000)) : static_cast<uint32_t>(rng());
            ref_target.color[i] = state.fb.color_buffer[i];
            ref_target.depth[i] = state.fb.depth_buffer[i];
        }
    }

    // A handful of textures of assorted sizes, one without an image.
    void make_textures()
    {
        GLuint names[11];
        glGenTextures(11, names);
        const int sizes[11][2] = {{64, 64}, {1, 1},    {8, 32},    {3, 5},     {16, 2},   {0, 0},
                                  {512, 4}, {2, 2048}, {16384, 1}, {32768, 1}, {1, 65536}};
        for (int i = 0; i < 11; i++) {
            glBindTexture(GL_TEXTURE_2D, names[i]);
            // Binding without uploading leaves an object with no image, so drawing with an
            // incomplete texture is covered too.
            if (i == 5) continue;  // stays without an image
            const int w = sizes[i][0], h = sizes[i][1];
            std::vector<uint32_t> img(static_cast<size_t>(w) * h);
            for (uint32_t &p : img) p = static_cast<uint32_t>(rng());
            glTexImage2D(GL_TEXTURE_2D, 0, 4, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, img.data());
            // A refused size would otherwise go unnoticed and quietly turn into one more texture
            // without an image.
            ASSERT_EQ(glGetError(), GL_NO_ERROR);
        }
    }

    // Writes the context's fields directly instead of going through the GL calls, which allows
    // combinations to be set at no cost between polygons.
    void random_state()
    {
        // The GL constants serve as bit numbers in the state word, so the ones used here must stay
        // below 32.
        uint32_t s = 0;
        if (chance(60)) s |= 1u << GL_SMOOTH;
        if (chance(60)) s |= 1u << GL_TEXTURE_2D;
        if (chance(30)) s |= 1u << GL_DEPTH_TEST;
        if (chance(60)) s |= 1u << GL_DEPTH_WRITEMASK;
        if (chance(40)) s |= 1u << GL_CULL_FACE;
        if (chance(70)) s |= 1u << GL_BLEND;
        state.s = s;
        state.front_face = chance(70) ? static_cast<int>(GL_CCW) : static_cast<int>(GL_CW);
        // Four in ten polygons use ordinary alpha blending, one in ten plain replacement, and half
        // an independent pick of both factors, which includes unusual pairs.
        const int mode = pick(0, 9);
        if (mode < 4) {
            state.src_blend = GL_SRC_ALPHA;
            state.dst_blend = GL_ONE_MINUS_SRC_ALPHA;
        } else if (mode < 5) {
            state.src_blend = GL_ONE;
            state.dst_blend = GL_ZERO;
        } else {
            state.src_blend = static_cast<unsigned>(pick(500, 509));
            state.dst_blend = static_cast<unsigned>(pick(500, 509));
        }
        state.btex = static_cast<unsigned>(pick(0, 12));  // 12 names no object
    }

    fixed coord(int extent)
    {
        const int kind = pick(0, 19);
        if (kind == 0) return static_cast<fixed>(rng());             // anything at all
        if (kind == 1) return frac(-40000.0, 40000.0);               // far off, wraps
        if (kind == 2) return fixed_from_int(pick(-3, extent + 3));  // whole pixels
        // The usual case, 17 in 20: up to a fifth of the frame outside on either side, for example
        // -64 to 384 for a width of 320, so that edges get clipped.
        return frac(-0.2 * extent, 1.2 * extent);
    }

    void random_polygon(std::vector<vertex> &pts, int w, int h)
    {
        const int count = pick(3, 7);
        // The vector is reused between iterations. assign() resets each vertex as well as the
        // count.
        pts.assign(count, vertex{});
        const bool same_color = chance(40), same_z = chance(50), same_uv = chance(10);
        // Colours run past the 0 to 1 range on both sides, so the handling of values outside it is
        // compared too.
        const fixed cr = frac(-0.3, 1.3), cg = frac(-0.3, 1.3), cb = frac(-0.3, 1.3), ca = frac(-0.3, 1.3),
                    cz = frac(-1.3, 1.3);
        // Only chosen when the colours differ; -1 means no channel is singled out.
        const int one_channel = !same_color && chance(30) ? pick(0, 3) : -1;
        const bool convex = chance(70);
        const double cx = std::uniform_real_distribution<double>(-0.2 * w, 1.2 * w)(rng);
        const double cy = std::uniform_real_distribution<double>(-0.2 * h, 1.2 * h)(rng);
        const double rad = std::uniform_real_distribution<double>(0.3, 0.8 * w)(rng);
        const bool clockwise = chance(40);
        for (int i = 0; i < count; i++) {
            vertex &p = pts[i];
            if (convex) {
                // Points evenly spaced on a circle give a convex polygon; negating the angle
                // reverses its winding, which matters when culling is on. The product is a double
                // before the division, so i / count does not truncate.
                double ang = 6.283185307179586 * i / count;
                ang = clockwise ? -ang : ang;
                // Device counter-clockwise (y up) is clockwise on screen (y down).
                p.x = fixed_from_double(cx + rad * std::cos(ang));
                p.y = fixed_from_double(cy - rad * std::sin(ang));
            } else {
                // Independent points may give concave, self-crossing or degenerate shapes.
                p.x = coord(w);
                p.y = coord(h);
            }
            p.r = same_color ? cr : frac(-0.3, 1.3);
            p.g = same_color ? cg : frac(-0.3, 1.3);
            p.b = same_color ? cb : frac(-0.3, 1.3);
            p.a = same_color ? ca : frac(-0.3, 1.3);
            // Sometimes a single channel varies while the others stay equal.
            if (one_channel >= 0) {
                p.r = one_channel == 0 ? frac(-0.3, 1.3) : cr;
                p.g = one_channel == 1 ? frac(-0.3, 1.3) : cg;
                p.b = one_channel == 2 ? frac(-0.3, 1.3) : cb;
                p.a = one_channel == 3 ? frac(-0.3, 1.3) : ca;
            }
            p.z = same_z ? cz : frac(-1.5, 1.5);
            // Applied per vertex after same_z, so one wild depth can break an otherwise flat
            // polygon.
            if (chance(3)) p.z = static_cast<fixed>(rng());
            p.u = same_uv ? 0x12345 : frac(-3.0, 3.0);
            p.v = same_uv ? -0x6789 : frac(-3.0, 3.0);
        }
    }

    void expect_same(int iteration)
    {
        const size_t n = ref_target.color.size();
        // Mismatches are counted over the whole frame before failing; first == n means none has
        // been found yet.
        size_t bad_color = 0, bad_depth = 0, first = n;
        for (size_t i = 0; i < n; i++) {
            if (state.fb.color_buffer[i] != ref_target.color[i]) {
                bad_color++;
                if (first == n) first = i;
            }
            if (state.fb.depth_buffer[i] != ref_target.depth[i]) {
                bad_depth++;
                if (first == n) first = i;
            }
        }
        ASSERT_EQ(bad_color + bad_depth, 0u)
            << "iteration " << iteration << ": " << bad_color << " colour and " << bad_depth
            << " depth values differ, first at pixel " << first << " (state word 0x" << std::hex << state.s << std::dec
            << ", blend " << state.src_blend << "/" << state.dst_blend << ", texture " << state.btex << ")";
    }

    void run(int w, int h, int iterations)
    {
        make_frame(w, h);
        make_textures();
        std::vector<vertex> pts;
        // The frames are not reset between polygons. Since they matched after the previous one, a
        // difference must come from the polygon just drawn.
        for (int it = 0; it < iterations; it++) {
            random_state();
            random_polygon(pts, w, h);
            gl_draw_polygon(pts.data(), static_cast<int>(pts.size()));
            ref::draw_polygon(ref_target, pts.data(), static_cast<int>(pts.size()));
            expect_same(it);
            // A failed ASSERT only returns from expect_same(). Without this check the loop would
            // go on and report the same stale difference again and again.
            if (HasFatalFailure()) return;
        }
    }

    ref::target ref_target;
};

// The comparison visits each pixel after each polygon, so the iteration count drops as the frame
// grows: 3072 pixels here against 76800 at 320 x 240.
TEST_F(DrawDifferential, SmallFrameManyPolygons) { run(64, 48, 4000); }

TEST_F(DrawDifferential, GameSizedFrame) { run(320, 240, 600); }

TEST_F(DrawDifferential, OddSizedFrame) { run(37, 91, 1500); }

}  // namespace
