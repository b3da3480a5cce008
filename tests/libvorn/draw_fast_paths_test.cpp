// The rasterizer's fast paths (specialised span loops, edge set-up) against
// its plain reference path: the same randomised polygons drawn through both
// onto the same frame must leave identical colour and depth buffers after
// every polygon. Most polygons are of the game's kind (flat colour,
// power-of-two texture, alpha blending, no depth test), the rest anything.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "context.h"

namespace {

struct TextureSize {
    int w, h;
};

// Powers of two of every shape the fast loop handles (up to 2^14 a side,
// rows of up to 2^28 texels), and a few that take the general addressing.
const TextureSize texture_sizes[] = {{1, 1},     {2, 8},    {64, 64}, {256, 256}, {512, 512}, {16384, 4},
                                     {4, 16384}, {8, 1024}, {128, 2}, {3, 5},     {48, 16},   {1, 1000}};
constexpr int texture_count = sizeof(texture_sizes) / sizeof(texture_sizes[0]);

class DrawFastPaths : public ::testing::TestWithParam<raster_path_kind> {
protected:
    std::mt19937 rng{4711};

    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    bool chance(int percent) { return pick(0, 99) < percent; }
    double real(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); }
    fixed frac(double lo, double hi) { return fixed_from_double(real(lo, hi)); }

    void SetUp() override { fglCreateContext(); }
    void TearDown() override
    {
        vorn::raster_path = RASTER_FAST;
        for (GLuint name = 1; name < 128; name++) glDeleteTextures(1, &name);
        fglDestroyContext();
    }

    void make_textures()
    {
        GLuint names[texture_count];
        glGenTextures(texture_count, names);
        for (int i = 0; i < texture_count; i++) {
            glBindTexture(GL_TEXTURE_2D, names[i]);
            const int w = texture_sizes[i].w, h = texture_sizes[i].h;
            std::vector<uint32_t> img(static_cast<size_t>(w) * h);
            const int style = i % 3;
            for (uint32_t &p : img) {
                p = static_cast<uint32_t>(rng());
                // Opaque, clear, and grey texels with varying alpha (chalk).
                if (style == 0 && chance(30)) p |= 0xFF000000u;
                if (style == 0 && chance(20)) p &= 0x00FFFFFFu;
                if (style == 1) p = (p & 0xFF000000u) | ((p & 0xFFu) * 0x010101u);
            }
            glTexImage2D(GL_TEXTURE_2D, 0, 4, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, img.data());
            ASSERT_EQ(glGetError(), GL_NO_ERROR);
        }
    }

    // The game's state most of the time, any state otherwise.
    void random_state(bool game)
    {
        uint32_t s = 0;
        if (game) {
            s = (1u << GL_TEXTURE_2D) | (1u << GL_BLEND);
            if (chance(50)) s |= 1u << GL_SMOOTH;  // flat colour all the same
            if (chance(20)) s |= 1u << GL_DEPTH_WRITEMASK;
            state.src_blend = GL_SRC_ALPHA;
            state.dst_blend = GL_ONE_MINUS_SRC_ALPHA;
        } else {
            if (chance(60)) s |= 1u << GL_SMOOTH;
            if (chance(60)) s |= 1u << GL_TEXTURE_2D;
            if (chance(30)) s |= 1u << GL_DEPTH_TEST;
            if (chance(60)) s |= 1u << GL_DEPTH_WRITEMASK;
            if (chance(70)) s |= 1u << GL_BLEND;
            const bool alpha = chance(60);
            state.src_blend = alpha ? GL_SRC_ALPHA : static_cast<unsigned>(pick(500, 509));
            state.dst_blend = alpha ? GL_ONE_MINUS_SRC_ALPHA : static_cast<unsigned>(pick(500, 509));
        }
        if (chance(30)) s |= 1u << GL_CULL_FACE;
        state.s = s;
        state.front_face = chance(70) ? static_cast<int>(GL_CCW) : static_cast<int>(GL_CW);
        state.btex = static_cast<unsigned>(pick(1, texture_count));
    }

    // Texture coordinates: near the texture, far away (wrapping), anything.
    fixed tex_coord(int kind)
    {
        if (kind == 0) return frac(-1.5, 2.5);
        if (kind == 1) return frac(-30000.0, 30000.0);
        if (kind == 2) return static_cast<fixed>(rng());
        return frac(-0.01, 0.01);
    }

    void random_polygon(std::vector<vertex> &pts, int w, int h, bool game)
    {
        const int shape = pick(0, 9);
        const int count = shape == 9 ? pick(2, 7) : (chance(70) ? 4 : pick(3, 7));
        pts.assign(count, vertex{});
        // Centre and size: on screen, partly off, far off; tiny to huge.
        const double cx = chance(80) ? real(-0.2 * w, 1.2 * w) : real(-3.0 * w, 4.0 * w);
        const double cy = chance(80) ? real(-0.2 * h, 1.2 * h) : real(-3.0 * h, 4.0 * h);
        const int size_kind = pick(0, 9);
        const double rad = size_kind == 0   ? real(0.01, 1.0)
                           : size_kind == 1 ? real(300.0, 40000.0)
                           : size_kind < 4  ? real(1.0, 0.8 * w)
                                            : real(1.0, 12.0);
        const bool clockwise = chance(40);
        const fixed r = frac(-0.2, 1.2), g = frac(-0.2, 1.2), b = frac(-0.2, 1.2),
                    a = chance(20) ? 0x10000 : frac(-0.2, 1.2), z = frac(-1.3, 1.3);
        const bool flat = game || chance(40), flat_z = game || chance(50);
        const int uv_kind = pick(0, 3);
        const double rot = real(0.0, 6.283185307179586);
        for (int i = 0; i < count; i++) {
            vertex &p = pts[i];
            if (shape == 8) {
                // Degenerate: collinear points or all on one spot.
                const double t = chance(50) ? real(-1.0, 1.0) : 0.0;
                p.x = fixed_from_double(cx + rad * t);
                p.y = fixed_from_double(cy + 0.5 * rad * t);
            } else if (shape == 9) {
                // Any points at all, also beyond the 16.16 range of the screen.
                p.x = chance(10) ? static_cast<fixed>(rng()) : frac(-0.2 * w, 1.2 * w);
                p.y = chance(10) ? static_cast<fixed>(rng()) : frac(-0.2 * h, 1.2 * h);
            } else {
                // Convex; stretched into thin slivers sometimes.
                double ang = rot + 6.283185307179586 * i / count;
                if (clockwise) ang = -ang;
                const double sx = shape == 7 ? 0.02 : 1.0;
                p.x = fixed_from_double(cx + sx * rad * std::cos(ang));
                p.y = fixed_from_double(cy - rad * std::sin(ang));
            }
            p.r = flat ? r : frac(-0.2, 1.2);
            p.g = flat ? g : frac(-0.2, 1.2);
            p.b = flat ? b : frac(-0.2, 1.2);
            p.a = flat ? a : frac(-0.2, 1.2);
            p.z = flat_z ? z : frac(-1.5, 1.5);
            p.u = tex_coord(uv_kind);
            p.v = tex_coord(uv_kind);
        }
    }

    struct image {
        std::vector<uint16_t> color;
        std::vector<uint32_t> depth;
    };

    void load(const image &img)
    {
        std::memcpy(state.fb.color_buffer, img.color.data(), img.color.size() * sizeof(uint16_t));
        std::memcpy(state.fb.depth_buffer, img.depth.data(), img.depth.size() * sizeof(uint32_t));
    }
    void save(image &img)
    {
        std::memcpy(img.color.data(), state.fb.color_buffer, img.color.size() * sizeof(uint16_t));
        std::memcpy(img.depth.data(), state.fb.depth_buffer, img.depth.size() * sizeof(uint32_t));
    }

    // Draws each polygon through the reference path onto one copy of the
    // frame and through the path under test onto another.
    void run(int w, int h, int iterations)
    {
        glViewport(0, 0, w, h);
        ASSERT_NE(fglGetFrameBuffer(), nullptr);
        make_textures();
        const size_t n = static_cast<size_t>(w) * h;
        image ref{std::vector<uint16_t>(n), std::vector<uint32_t>(n)};
        for (size_t i = 0; i < n; i++) {
            ref.color[i] = static_cast<uint16_t>(rng());
            ref.depth[i] = chance(50) ? static_cast<uint32_t>(pick(0, 0x20000)) : static_cast<uint32_t>(rng());
        }
        image fast = ref;
        std::vector<vertex> pts;
        for (int it = 0; it < iterations; it++) {
            const bool game = chance(70);
            random_state(game);
            random_polygon(pts, w, h, game);
            load(ref);
            vorn::raster_path = RASTER_REFERENCE;
            gl_draw_polygon(pts.data(), static_cast<int>(pts.size()));
            save(ref);
            load(fast);
            vorn::raster_path = GetParam();
            gl_draw_polygon(pts.data(), static_cast<int>(pts.size()));
            save(fast);
            size_t bad = 0, first = n;
            for (size_t i = 0; i < n; i++) {
                if (ref.color[i] != fast.color[i] || ref.depth[i] != fast.depth[i]) {
                    bad++;
                    if (first == n) first = i;
                }
            }
            ASSERT_EQ(bad, 0u) << "polygon " << it << " (" << pts.size() << " points, state 0x" << std::hex << state.s
                               << std::dec << ", texture " << state.btex << "): first difference at pixel " << first;
        }
    }
};

TEST_P(DrawFastPaths, SmallFrame) { run(96, 64, 3000); }

TEST_P(DrawFastPaths, GameSizedFrame) { run(320, 240, 500); }

TEST_P(DrawFastPaths, OddSizedFrame) { run(37, 91, 1500); }

INSTANTIATE_TEST_SUITE_P(Paths, DrawFastPaths, ::testing::Values(RASTER_FAST, RASTER_FAST_NARROW),
                         [](const ::testing::TestParamInfo<raster_path_kind> &info) {
                             return std::string(info.param == RASTER_FAST ? "Fast" : "FastNarrow");
                         });

}  // namespace
