// Rendering cost of representative 320 x 240 frames through the public GL
// subset: the game's strokes, a translucent overlay, text and a textured quad.
//
//   bench_render                          Google Benchmark run of every scene
//   bench_render --scene=NAME --frames=N  draws N frames of one scene and exits
//                                         (for instruction counts, bench/callgrind.sh)
//
// Scenes: strokes, overlay, glyphs, texquad.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "vorn/gl.h"

namespace {

constexpr int W = 320, H = 240;
// Together with the -1 to 1 height in glOrtho this makes one world unit 120 pixels both ways (240
// / 2 and 320 / 2.667), which is why the scenes divide pixel sizes by 120.
constexpr float ASPECT = 4.0f / 3.0f;

// Advances the caller's seed and returns the upper 24 bits of the new state, leaving out the low
// bits, which repeat soonest.
uint32_t lcg(uint32_t &seed)
{
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
}

// With grain, alpha repeats the low colour byte and so varies from 0 to 255; without it each texel
// is opaque. The seed is passed by value, so the same arguments give the same image. The new
// texture stays bound, so each textured scene binds its own before drawing.
GLuint make_texture(int w, int h, bool grain, uint32_t seed)
{
    std::vector<uint32_t> img(static_cast<size_t>(w) * h);
    for (uint32_t &p : img) {
        uint32_t r = lcg(seed);
        uint32_t a = grain ? (r & 0xFF) : 0xFF;
        p = (a << 24) | (r & 0x00FFFFFFu);
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, 4, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, img.data());
    return name;
}

// One context for the whole program, set up like the game's start-up.
struct Setup {
    GLuint grain = 0, atlas = 0, board = 0;
    Setup()
    {
        // The context has to exist before the GL calls below, the texture uploads included.
        fglCreateContext();
        glViewport(0, 0, W, H);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-ASPECT, ASPECT, -1, 1, -1, 1);
        // The modelview matrix stays selected from here on; the overlay's push, scale and pop rely
        // on that.
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // With culling on, the scenes must give their corners counter-clockwise (bottom left,
        // bottom right, top right, top left), or nothing would be drawn and the timing would mean
        // little.
        glEnable(GL_CULL_FACE);
        grain = make_texture(256, 256, true, 1);
        atlas = make_texture(256, 512, true, 2);
        board = make_texture(256, 256, false, 3);
        glClearColor(0.1f, 0.2f, 0.1f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
};

// Built on the first call and kept until exit. The textured scenes enable texturing before they
// call this, so whoever runs a scene must call setup() first.
Setup &setup()
{
    static Setup s;
    return s;
}

// Ties the texture to the view instead of the stroke: x from -1.333 to 1.333 gives s from 0 to 1,
// and y from 1 down to -1 gives t from 1 to 2, which relies on the texture repeating. The
// coordinate goes first because glVertex takes the current one.
void vertex_st(float x, float y)
{
    glTexCoord3x(fixed_from_double(x * (1 / 2.66666) + 0.5), fixed_from_double(1.5 - 0.5 * y), 0);
    glVertex3x(fixed_from_float(x), fixed_from_float(y), 0);
}

// (a) 40 strokes of one world unit, each a chain of 15 quads about 5 pixels
// wide along a gentle curve (two columns of 20, not overlapping), drawn like the
// stroke renderer: grain texture, alpha blending, alpha 1.
void scene_strokes()
{
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, setup().grain);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const float rad = 2.5f / 120.0f;  // half width: 2.5 pixels
    for (int s = 0; s < 40; s++) {
        // The columns span x from -1.2 to -0.2 and from 0.1 to 1.1. Rows lie 1.8 / 19 units apart,
        // about 11 pixels, which leaves room for the 5-pixel width and the wave of 2.4 pixels
        // either way.
        const float cx = s < 20 ? -0.7f : 0.6f;
        const float cy = -0.9f + 1.8f * static_cast<float>(s % 20) / 19.0f;
        const float phase = static_cast<float>(s) * 0.7f;
        glBegin(GL_QUADS);
        glColor4x(fixed_from_float(0.3f + 0.1f * static_cast<float>(s % 7)), fixed_from_float(0.9f),
                  fixed_from_float(0.5f), fixed_one);
        const int n = 15;
        // Gives the curve point at t = i / n and its unit normal. The slope is the derivative of
        // the sine, 0.02 * 6 = 0.12 times the cosine, and the normal is that direction turned a
        // quarter left, so it points upwards.
        auto point = [&](int i, float &x, float &y, float &nx, float &ny) {
            const float t = static_cast<float>(i) / n;
            x = cx - 0.5f + t;
            y = cy + 0.02f * std::sin(phase + 6.0f * t);
            const float dx = 1.0f, dy = 0.12f * std::cos(phase + 6.0f * t);
            const float len = std::sqrt(dx * dx + dy * dy);
            nx = -dy / len;
            ny = dx / len;
        };
        for (int i = 0; i < n; i++) {
            float x0, y0, nx0, ny0, x1, y1, nx1, ny1;
            point(i, x0, y0, nx0, ny0);
            // The end of this quad is computed just as the start of the next, so neighbours share
            // an edge without gaps.
            point(i + 1, x1, y1, nx1, ny1);
            vertex_st(x0 - nx0 * rad, y0 - ny0 * rad);
            vertex_st(x1 - nx1 * rad, y1 - ny1 * rad);
            vertex_st(x1 + nx1 * rad, y1 + ny1 * rad);
            vertex_st(x0 + nx0 * rad, y0 + ny0 * rad);
        }
        glEnd();
    }
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
}

// (b) The screens' full-screen translucent overlay.
void scene_overlay()
{
    glPushMatrix();
    // Stretches the square from -1 to 1 to the full view width of 4/3 either side; the pop below
    // restores the matrix for the next scene.
    glScalef(ASPECT, 1, 1);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBegin(GL_QUADS);
    glColor4x(0, 0, 0, fixed_half);
    glVertex3x(-fixed_one, -fixed_one, 0);
    glVertex3x(fixed_one, -fixed_one, 0);
    glVertex3x(fixed_one, fixed_one, 0);
    glVertex3x(-fixed_one, fixed_one, 0);
    glEnd();
    glDisable(GL_BLEND);
    glPopMatrix();
}

// (c) 60 glyph-sized quads (14 x 24 pixels) from a 256 x 512 atlas, as text.
void scene_glyphs()
{
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, setup().atlas);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBegin(GL_QUADS);
    glColor4x(fixed_one, fixed_one, fixed_one, fixed_one);
    const float gw = 14.0f / 120.0f, gh = 24.0f / 120.0f;
    for (int i = 0; i < 60; i++) {
        const float x = -1.25f + static_cast<float>(i % 20) * 0.125f;
        const int row = i / 20, atlas_row = i / 16;
        const float y = 0.6f - static_cast<float>(row) * 0.4f;
        const float s1 = static_cast<float>(i % 16) / 16.0f, t1 = static_cast<float>(atlas_row) / 16.0f;
        const float s2 = s1 + 14.0f / 256.0f, t2 = t1 + 24.0f / 512.0f;
        glTexCoord3x(fixed_from_float(s1), fixed_from_float(t2), 0);
        glVertex3x(fixed_from_float(x), fixed_from_float(y - gh), 0);
        glTexCoord3x(fixed_from_float(s2), fixed_from_float(t2), 0);
        glVertex3x(fixed_from_float(x + gw), fixed_from_float(y - gh), 0);
        glTexCoord3x(fixed_from_float(s2), fixed_from_float(t1), 0);
        glVertex3x(fixed_from_float(x + gw), fixed_from_float(y), 0);
        glTexCoord3x(fixed_from_float(s1), fixed_from_float(t1), 0);
        glVertex3x(fixed_from_float(x), fixed_from_float(y), 0);
    }
    glEnd();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
}

// (d) One opaque 256 x 256 textured quad, one texel per pixel.
void scene_texquad()
{
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, setup().board);
    glBegin(GL_QUADS);
    glColor4x(fixed_one, fixed_one, fixed_one, fixed_one);
    // 128 pixels either side of the centre. The quad is higher than the view, so the top and
    // bottom are clipped and about 256 * 240 = 61440 pixels are drawn.
    const float h = 128.0f / 120.0f;
    glTexCoord3x(0, fixed_one, 0);
    glVertex3x(fixed_from_float(-h), fixed_from_float(-h + 0.01f), 0);
    glTexCoord3x(fixed_one, fixed_one, 0);
    glVertex3x(fixed_from_float(h), fixed_from_float(-h + 0.01f), 0);
    glTexCoord3x(fixed_one, 0, 0);
    glVertex3x(fixed_from_float(h), fixed_from_float(h - 0.01f), 0);
    glTexCoord3x(0, 0, 0);
    glVertex3x(fixed_from_float(-h), fixed_from_float(h - 0.01f), 0);
    glEnd();
    glDisable(GL_TEXTURE_2D);
}

struct Scene {
    const char *name;
    void (*draw)();
};
// Both modes read this table: a new entry can be named with --scene and is also registered as a
// benchmark.
const Scene scenes[] = {
    {"strokes", scene_strokes}, {"overlay", scene_overlay}, {"glyphs", scene_glyphs}, {"texquad", scene_texquad}};

}  // namespace

// Pixels a scene writes per frame: read back a frame drawn over a colour that
// no scene produces.
static double count_pixels(void (*draw)())
{
    setup();
    // Full red and blue give 0xF800 + 0x001F in 5-6-5. A pixel drawn twice counts once, and one
    // blended with alpha 0 keeps the magenta and is not counted; the overlay changes all 76800.
    glClearColor(1, 0, 1, 1);  // magenta: no scene writes exactly 0xF81F
    glClear(GL_COLOR_BUFFER_BIT);
    draw();
    std::vector<uint16_t> buf(static_cast<size_t>(W) * H);
    glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_SHORT_5_6_5, buf.data());
    double n = 0;
    for (uint16_t p : buf) n += p != 0xF81F;
    // Puts back the clear colour from Setup and removes the magenta, so the timed draws do not
    // blend over it.
    glClearColor(0.1f, 0.2f, 0.1f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    return n;
}

static void run_scene(benchmark::State &st, void (*draw)())
{
    // Counted outside the timed loop; this also builds the context on first use. The loop draws
    // over its own earlier frames, so no clearing is included in the cost.
    const double pixels = count_pixels(draw);
    for (auto _ : st) {
        draw();
        benchmark::ClobberMemory();
    }
    st.counters["pixels/frame"] = pixels;
    // kIsRate divides by the elapsed time: 61440 pixels over 1000 iterations in 0.5 s would give
    // about 123 million a second.
    st.counters["pixels/s"] =
        benchmark::Counter(pixels * static_cast<double>(st.iterations()), benchmark::Counter::kIsRate);
    st.counters["frames/s"] = benchmark::Counter(static_cast<double>(st.iterations()), benchmark::Counter::kIsRate);
}

int main(int argc, char **argv)
{
    std::string scene;
    long frames = -1;
    for (int i = 1; i < argc; i++) {
        if (std::strncmp(argv[i], "--scene=", 8) == 0) scene = argv[i] + 8;
        if (std::strncmp(argv[i], "--frames=", 9) == 0) frames = std::strtol(argv[i] + 9, nullptr, 10);
    }
    if (!scene.empty()) {
        for (const Scene &s : scenes) {
            if (scene != s.name) continue;
            // Creates the context and textures before the scene's first GL call; without --frames
            // one frame is drawn.
            setup();
            for (long f = 0; f < (frames < 0 ? 1 : frames); f++) s.draw();
            return 0;
        }
        std::fprintf(stderr, "unknown scene: %s\n", scene.c_str());
        return 2;
    }
    for (const Scene &s : scenes)
        benchmark::RegisterBenchmark((std::string("frame/") + s.name).c_str(), run_scene, s.draw)
            ->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Comes after the last benchmark, since setup() would not create the context a second time.
    fglDestroyContext();
    return 0;
}
