// Per-frame costs of the renderer's buffer operations at the game's 320 x 240:
// clearing, the same-format backdrop blit, and a format-converting blit.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "vorn/gl.h"

namespace {

// Every size below follows from this pair: 320 * 240 = 76800 pixels, so the last index is 76799.
constexpr int W = 320;
constexpr int H = 240;

void BM_ClearColour(benchmark::State &st)
{
    // The context is made and destroyed outside the loop, so that the timing covers the clear and
    // one pixel read alone.
    fglCreateContext();
    glViewport(0, 0, W, H);
    glClearColor(0.5f, 0.25f, 1.0f, 1.0f);
    for (auto _ : st) {
        glClear(GL_COLOR_BUFFER_BIT);
        benchmark::DoNotOptimize(fglGetFrameBuffer()[W * H - 1]);
    }
    fglDestroyContext();
}
BENCHMARK(BM_ClearColour);

void BM_ClearColourAndDepth(benchmark::State &st)
{
    fglCreateContext();
    glViewport(0, 0, W, H);
    for (auto _ : st) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Reading a pixel back makes the result of the clear count as used.
        benchmark::DoNotOptimize(fglGetFrameBuffer()[0]);
    }
    fglDestroyContext();
}
BENCHMARK(BM_ClearColourAndDepth);

// The backdrop copy: a 16-bit pixmap blitted over the whole frame buffer.
void BM_BlitBackdrop(benchmark::State &st)
{
    fglCreateContext();
    glViewport(0, 0, W, H);
    std::vector<uint32_t> image(W * H, 0xFF204060u);
    ras_pixmap back, fbp;
    ras_init_pixmap(&back);
    ras_set_pixmap_fmt(&back, RAS_FMT_16);
    // The 32-bit source is handed over once, before timing; both pixmaps are set to RAS_FMT_16, so
    // the loop measures the same-format path.
    ras_set_pixmap_pixels(&back, W, H, RAS_FMT_32, image.data());
    ras_init_pixmap(&fbp);
    ras_set_pixmap_fmt(&fbp, RAS_FMT_16);
    fbp.width = W;
    fbp.height = H;
    // Two bytes per pixel: 320 * 2 = 640 bytes a row.
    fbp.bytes_per_line = W * 2;
    for (auto _ : st) {
        fbp.pixels = fglGetFrameBuffer();
        ras_set_pos(0, 0);
        ras_blit(&fbp, &back, 0, 0, -1, -1);
        benchmark::DoNotOptimize(fglGetFrameBuffer()[0]);
    }
    // Only back is destroyed. fbp merely points into the context's frame buffer.
    ras_destroy_pixmap(&back);
    fglDestroyContext();
}
BENCHMARK(BM_BlitBackdrop);

// Read-back conversion: 16-bit frame buffer into 32-bit words.
void BM_BlitConvert16To32(benchmark::State &st)
{
    std::vector<uint16_t> src(W * H, 0x7BEF);
    std::vector<uint32_t> dst(W * H);
    ras_pixmap s, d;
    ras_init_pixmap(&s);
    ras_set_pixmap_fmt(&s, RAS_FMT_16);
    // The vectors own the pixels and the pixmaps borrow them. No context is needed, as the frame
    // buffer is not touched.
    s.pixels = src.data();
    s.width = W;
    s.height = H;
    s.bytes_per_line = W * 2;
    ras_init_pixmap(&d);
    d.pixels = dst.data();
    d.width = W;
    d.height = H;
    // Four bytes per pixel here, so a row takes 1280 bytes against 640 in the source.
    d.bytes_per_line = W * 4;
    ras_set_pos(0, 0);
    for (auto _ : st) {
        ras_blit(&d, &s, 0, 0, -1, -1);
        benchmark::DoNotOptimize(dst[0]);
    }
}
BENCHMARK(BM_BlitConvert16To32);

}  // namespace

BENCHMARK_MAIN();
