// Scaling the frame into a window: where it goes, the fast copy against the
// plain one, and the way back from window pixels to frame pixels.
#include "scale.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

TEST(ScaleFit, LargestIntegerScaleCentredOrShrunk)
{
    const struct {
        int dst_w, dst_h;
        ScaleRect want;
    } cases[] = {
        {320, 240, {0, 0, 320, 240, 1}},
        {640, 480, {0, 0, 640, 480, 2}},
        {960, 720, {0, 0, 960, 720, 3}},
        {1000, 700, {180, 110, 640, 480, 2}},
        {1920, 1080, {320, 60, 1280, 960, 4}},
        {3840, 2160, {480, 0, 2880, 2160, 9}},
        {321, 241, {0, 0, 320, 240, 1}},
        {323, 240, {0, 0, 320, 240, 1}},
        {326, 240, {2, 0, 320, 240, 1}},
        {320, 1000, {0, 380, 320, 240, 1}},
        // Smaller than the frame: the largest 4:3 rectangle, centred.
        {200, 100, {32, 0, 133, 100, 0}},
        {100, 80, {0, 2, 100, 75, 0}},
        {319, 240, {0, 0, 319, 239, 0}},
        {1, 1, {0, 0, 1, 1, 0}},
        {4, 1000, {0, 498, 4, 3, 0}},
    };
    for (const auto &c : cases) {
        const ScaleRect r = scale_fit(320, 240, c.dst_w, c.dst_h);
        EXPECT_EQ(c.want.x, r.x) << c.dst_w << "x" << c.dst_h;
        EXPECT_EQ(c.want.y, r.y) << c.dst_w << "x" << c.dst_h;
        EXPECT_EQ(c.want.w, r.w) << c.dst_w << "x" << c.dst_h;
        EXPECT_EQ(c.want.h, r.h) << c.dst_w << "x" << c.dst_h;
        EXPECT_EQ(c.want.scale, r.scale) << c.dst_w << "x" << c.dst_h;
    }
    // Nonsense sizes give a harmless 1 x 1.
    for (const auto &d : {std::make_pair(0, 0), std::make_pair(-5, 100), std::make_pair(100, -1)}) {
        const ScaleRect r = scale_fit(320, 240, d.first, d.second);
        EXPECT_EQ(1, r.w);
        EXPECT_EQ(1, r.h);
    }
}

TEST(ScaleForDesktop, LeavesRoomForPanelsAndBorders)
{
    const struct {
        int w, h, want;
    } cases[] = {
        {1920, 1080, 4}, {1920, 1200, 4}, {2560, 1440, 5}, {3840, 2160, 8}, {1366, 768, 2}, {1280, 1024, 3},
        {1024, 768, 2},  {800, 600, 2},   {640, 480, 1},   {320, 240, 1},   {0, 0, 1},      {-1, 500, 1},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.want, scale_for_desktop(320, 240, c.w, c.h)) << c.w << "x" << c.h;
    }
}

// A frame whose pixels all differ.
std::vector<uint16_t> numbered_frame(int w, int h)
{
    std::vector<uint16_t> f(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < f.size(); i++) f[i] = static_cast<uint16_t>(i * 7 + 1);
    return f;
}

// The fast copy writes exactly what the per-pixel reference writes, for
// every scale, odd and even offsets (32-bit stores unaligned), odd widths
// and padded rows; nothing outside the rectangle is touched.
TEST(ScaleBlit, FastPathMatchesTheReferencePixelForPixel)
{
    const struct {
        int src_w, src_h;
    } frames[] = {{320, 240}, {13, 3}, {7, 5}, {1, 1}, {2, 3}};
    for (const auto &f : frames) {
        const std::vector<uint16_t> src = numbered_frame(f.src_w, f.src_h);
        for (int k = 0; k <= 6; k++) {
            for (int x0 : {0, 1, 2, 3}) {
                for (int pad : {0, 2, 6}) {
                    ScaleRect r;
                    if (k == 0) {
                        r = {x0, 1, f.src_w * 2 / 3 + 1, f.src_h * 2 / 3 + 1, 0};  // shrunk / odd
                    } else {
                        r = {x0, 1, f.src_w * k, f.src_h * k, k};
                    }
                    const int pitch = (r.x + r.w + 1) * 2 + pad;
                    const size_t bytes = static_cast<size_t>(pitch) * (r.y + r.h + 1) + 4;
                    std::vector<uint8_t> fast(bytes, 0xcd), ref(bytes, 0xcd);
                    // Row starts aligned to 4 bytes, as SDL's surfaces are.
                    scale_blit(fast.data(), pitch, r, src.data(), f.src_w, f.src_h);
                    scale_blit_reference(ref.data(), pitch, r, src.data(), f.src_w, f.src_h);
                    ASSERT_EQ(0, memcmp(fast.data(), ref.data(), bytes))
                        << f.src_w << "x" << f.src_h << " scale " << k << " x " << x0 << " pad " << pad;
                }
            }
        }
    }
}

TEST(ScaleBlit, ReferenceRepeatsEachPixelScaleTimes)
{
    const uint16_t src[] = {1, 2, 3, 4};  // 2 x 2
    const ScaleRect r = {1, 0, 6, 6, 3};
    const int pitch = 8 * 2;
    std::vector<uint16_t> dst(8 * 6, 0xeeee);
    scale_blit(reinterpret_cast<uint8_t *>(dst.data()), pitch, r, src, 2, 2);
    for (int y = 0; y < 6; y++) {
        for (int x = 0; x < 8; x++) {
            const uint16_t want = x < 1 || x > 6 ? 0xeeee : src[(y / 3) * 2 + (x - 1) / 3];
            EXPECT_EQ(want, dst[y * 8 + x]) << x << "," << y;
        }
    }
}

TEST(ScaleBlit, FillBlackClearsOnlyTheRectangle)
{
    std::vector<uint16_t> dst(6 * 4, 0x1234);
    scale_fill_black(reinterpret_cast<uint8_t *>(dst.data()), 12, 1, 1, 3, 2);
    for (int y = 0; y < 4; y++) {
        for (int x = 0; x < 6; x++) {
            const bool in = x >= 1 && x < 4 && y >= 1 && y < 3;
            EXPECT_EQ(in ? 0 : 0x1234, dst[y * 6 + x]) << x << "," << y;
        }
    }
}

// Every window pixel inside the frame's rectangle maps back to the frame
// pixel it shows; pixels in the bars map to the nearest edge.
TEST(ScaleWindowToFrame, PointerLandsOnThePixelUnderIt)
{
    const int sw = 32, sh = 24;
    const std::vector<uint16_t> src = numbered_frame(sw, sh);
    const struct {
        int win_w, win_h;
    } wins[] = {{32, 24}, {64, 48}, {100, 77}, {97, 200}, {20, 11}, {31, 24}};
    for (const auto &w : wins) {
        const ScaleRect r = scale_fit(sw, sh, w.win_w, w.win_h);
        std::vector<uint16_t> win(static_cast<size_t>(w.win_w) * w.win_h, 0);
        scale_blit(reinterpret_cast<uint8_t *>(win.data()), w.win_w * 2, r, src.data(), sw, sh);
        for (int y = 0; y < w.win_h; y++) {
            for (int x = 0; x < w.win_w; x++) {
                int fx = -1, fy = -1;
                scale_window_to_frame(r, sw, sh, x, y, &fx, &fy);
                ASSERT_GE(fx, 0);
                ASSERT_LT(fx, sw);
                ASSERT_GE(fy, 0);
                ASSERT_LT(fy, sh);
                const bool inside = x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
                if (inside) {
                    ASSERT_EQ(src[fy * sw + fx], win[y * w.win_w + x])
                        << w.win_w << "x" << w.win_h << " at " << x << "," << y;
                }
            }
        }
        // The bars: clamped to the frame pixels shown at the edges (the
        // last column and row when the frame is not shrunk).
        int fx, fy, ex, ey;
        scale_window_to_frame(r, sw, sh, -1000, -1000, &fx, &fy);
        EXPECT_EQ(0, fx);
        EXPECT_EQ(0, fy);
        scale_window_to_frame(r, sw, sh, 1 << 30, 1 << 30, &fx, &fy);
        scale_window_to_frame(r, sw, sh, r.x + r.w - 1, r.y + r.h - 1, &ex, &ey);
        EXPECT_EQ(ex, fx);
        EXPECT_EQ(ey, fy);
        if (r.scale > 0) {
            EXPECT_EQ(sw - 1, fx);
            EXPECT_EQ(sh - 1, fy);
        }
    }
}

}  // namespace
