// Pixmaps: pixel packing, conversion, clipped blits and fills.
#include <gtest/gtest.h>

#include "param_name.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "vorn/gl.h"

namespace {

// ---------------------------------------------------------------------------
// Packing
// ---------------------------------------------------------------------------

struct Pack16Case {
    int r, g, b;
    uint16_t packed;
    // The low bits lost in packing come back as zeros, not as copies of the high bits: 255 returns
    // as 31 << 3 = 248 in red and blue and as 63 << 2 = 252 in green.
    int ur, ug, ub;  // unpacked again
};
// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of the struct. Without it a failing case would print as raw bytes.
void PrintTo(const Pack16Case &c, std::ostream *os) { *os << "rgb " << c.r << " " << c.g << " " << c.b; }

class CorePack16 : public ::testing::TestWithParam<Pack16Case> {};

TEST_P(CorePack16, RoundTrip)
{
    const Pack16Case &c = GetParam();
    uint16_t p = 0;
    // The 16-bit format has no room for alpha. The 17 passed here must not disturb the word, and
    // unpacking reports 255 whatever was packed.
    pack_pixel16(&p, c.r, c.g, c.b, 17);
    EXPECT_EQ(p, c.packed);
    int r, g, b, a;
    unpack_pixel16(&p, &r, &g, &b, &a);
    EXPECT_EQ(r, c.ur);
    EXPECT_EQ(g, c.ug);
    EXPECT_EQ(b, c.ub);
    EXPECT_EQ(a, 255);
    uint16_t q = 0;
    // The entry point that takes a format must give the same word as the direct one, again
    // regardless of alpha.
    pack_pixel(RAS_FMT_16, &q, c.r, c.g, c.b, 0);
    EXPECT_EQ(q, c.packed);
}

// Red and blue keep their top 5 bits and green its top 6. For 0x12, 0x34, 0x56 that is 2, 13 and
// 10, so the word is 0x1000 | 0x01A0 | 0x000A = 0x11AA. In the last case the channels mask to
// 0xFF, 0xFF and 0, which gives 0xF800 | 0x07E0 = 0xFFE0.
INSTANTIATE_TEST_SUITE_P(Table, CorePack16,
                         ::testing::Values(Pack16Case{255, 255, 255, 0xFFFF, 248, 252, 248},
                                           Pack16Case{0x12, 0x34, 0x56, 0x11AA, 0x10, 0x34, 0x50},
                                           Pack16Case{0, 0, 0, 0, 0, 0, 0}, Pack16Case{255, 0, 0, 0xF800, 248, 0, 0},
                                           Pack16Case{0, 255, 0, 0x07E0, 0, 252, 0},
                                           Pack16Case{0, 0, 255, 0x001F, 0, 0, 248},
                                           // only the low 8 bits of each channel count
                                           Pack16Case{0x1FF, -1, 0x100, 0xFFE0, 248, 252, 0}),
                         scrawlix_test::PrintedName());

struct Pack32Case {
    int r, g, b, a;
    // Alpha sits in the top byte, then red, green and blue: 0xFF, 0x80, 0x40 with alpha 0x80 gives
    // 0x80FF8040.
    uint32_t word;
};
void PrintTo(const Pack32Case &c, std::ostream *os) { *os << "rgba " << c.r << " " << c.g << " " << c.b << " " << c.a; }

class CorePack32 : public ::testing::TestWithParam<Pack32Case> {};

TEST_P(CorePack32, RoundTrip)
{
    const Pack32Case &c = GetParam();
    uint32_t w = 0;
    pack_pixel32(&w, c.r, c.g, c.b, c.a);
    EXPECT_EQ(w, c.word);
    // Looks at the word byte by byte, because image data is handed over as memory. Finding blue at
    // the lowest address holds only on a little-endian machine.
    const unsigned char *bytes = reinterpret_cast<const unsigned char *>(&w);
    EXPECT_EQ(bytes[0], c.word & 0xFF);  // B, G, R, A in memory
    EXPECT_EQ(bytes[3], c.word >> 24);
    int r, g, b, a;
    unpack_pixel(RAS_FMT_32, &w, &r, &g, &b, &a);
    EXPECT_EQ(r, c.r & 0xFF);
    EXPECT_EQ(g, c.g & 0xFF);
    EXPECT_EQ(b, c.b & 0xFF);
    EXPECT_EQ(a, c.a & 0xFF);
}

// The last case carries a stray bit 8 in each channel. It must produce the same word as 1, 2, 3,
// 4, so no channel may spill into its neighbour.
INSTANTIATE_TEST_SUITE_P(Table, CorePack32,
                         ::testing::Values(Pack32Case{0xFF, 0x80, 0x40, 0x80, 0x80FF8040u},
                                           Pack32Case{1, 2, 3, 4, 0x04010203u}, Pack32Case{0, 0, 0, 255, 0xFF000000u},
                                           Pack32Case{0x101, 0x102, 0x103, 0x104, 0x04010203u}),
                         scrawlix_test::PrintedName());

TEST(CorePixmap, InvalidFormatIsIgnored)
{
    uint32_t w = 0x12345678;
    pack_pixel(2, &w, 1, 2, 3, 4);
    pack_pixel(-1, &w, 1, 2, 3, 4);
    EXPECT_EQ(w, 0x12345678u);
    // One variable stands in for the four outputs, so a write through any of the pointers would
    // replace the -7.
    int r = -7;
    unpack_pixel(5, &w, &r, &r, &r, &r);
    EXPECT_EQ(r, -7);
}

// ---------------------------------------------------------------------------
// Pixmap set-up and conversion
// ---------------------------------------------------------------------------

class CorePixmapOwned : public ::testing::Test {
protected:
    ras_pixmap p;
    void SetUp() override
    {
        // Set before the init call on purpose: ras_init_pixmap leaves this field alone, and
        // InitLeavesLineLength looks for the same number afterwards.
        p.bytes_per_line = 12345;
        ras_init_pixmap(&p);
        ras_set_pos(0, 0);
    }
    void TearDown() override { ras_destroy_pixmap(&p); }
};

TEST_F(CorePixmapOwned, InitLeavesLineLength)
{
    EXPECT_EQ(p.width, -1);
    EXPECT_EQ(p.height, -1);
    EXPECT_EQ(p.fmt, 0);
    EXPECT_EQ(p.pixels, nullptr);
    EXPECT_EQ(p.bytes_per_pixel, 4);
    EXPECT_EQ(p.bytes_per_line, 12345);
}

TEST_F(CorePixmapOwned, ConvertsImageToScreenFormat)
{
    // With no pixels loaded yet this only selects the format. The later load then converts the
    // 32-bit image into it, so the pixmap ends up with 2 bytes per pixel.
    ras_set_pixmap_fmt(&p, RAS_FMT_16);
    EXPECT_EQ(p.bytes_per_pixel, 2);
    // 0x80FF8040 has red 0xFF, green 0x80 and blue 0x40, which pack to 0xF800 | 0x0400 | 0x0008 =
    // 0xFC08. The alpha of 0x80 is lost, so the way back gives 0xFFF88040, with red cut to 0xF8
    // and alpha at 255.
    std::vector<uint32_t> image(320 * 240, 0x80FF8040u);
    image[1] = 0xFF0000FFu;
    ras_set_pixmap_pixels(&p, 320, 240, RAS_FMT_32, image.data());
    ASSERT_NE(p.pixels, nullptr);
    EXPECT_EQ(p.width, 320);
    EXPECT_EQ(p.height, 240);
    EXPECT_EQ(p.bytes_per_line, 640);
    const uint16_t *px = static_cast<const uint16_t *>(p.pixels);
    EXPECT_EQ(px[0], 0xFC08);
    EXPECT_EQ(px[1], 0x001F);
    EXPECT_EQ(px[320 * 240 - 1], 0xFC08);
    // ... and back to 32 bits.
    ras_set_pixmap_fmt(&p, RAS_FMT_32);
    EXPECT_EQ(p.bytes_per_line, 1280);
    EXPECT_EQ(static_cast<const uint32_t *>(p.pixels)[0], 0xFFF88040u);
}

TEST_F(CorePixmapOwned, SixteenToThirtyTwoAddsOpaqueAlpha)
{
    ras_set_pixmap_fmt(&p, RAS_FMT_16);
    uint16_t src[4] = {0xFFFF, 0xF800, 0x07E0, 0x001F};
    ras_set_pixmap_pixels(&p, 2, 2, RAS_FMT_16, src);
    // Rows are packed without padding: 2 pixels of 2 bytes make 4, and the change to 32 bits has
    // to recompute this to 8.
    EXPECT_EQ(p.bytes_per_line, 4);
    ras_set_pixmap_fmt(&p, RAS_FMT_32);
    EXPECT_EQ(p.bytes_per_line, 8);
    EXPECT_EQ(p.fmt, RAS_FMT_32);
    const uint32_t *px = static_cast<const uint32_t *>(p.pixels);
    EXPECT_EQ(px[0], 0xFFF8FCF8u);
    EXPECT_EQ(px[1], 0xFFF80000u);
    EXPECT_EQ(px[2], 0xFF00FC00u);
    EXPECT_EQ(px[3], 0xFF0000F8u);
}

struct BadPixelsCase {
    int xsz, ysz, sfmt;
    bool null_src;
};
// Spells a negative size out, so -1 by 2 prints as "minus 1 by 2 format 0". Negating INT32_MIN
// would overflow, so keep that value out of the table.
void PrintTo(const BadPixelsCase &c, std::ostream *os)
{
    *os << (c.xsz < 0 ? "minus " : "") << (c.xsz < 0 ? -c.xsz : c.xsz) << " by " << (c.ysz < 0 ? "minus " : "")
        << (c.ysz < 0 ? -c.ysz : c.ysz) << " format " << c.sfmt << (c.null_src ? " no pixels" : "");
}

// CorePixmapOwned is already a testing::Test, so only the parameter interface is added. Deriving
// from TestWithParam as well would bring in a second Test base and make its members ambiguous.
class CorePixmapBadPixels : public CorePixmapOwned, public ::testing::WithParamInterface<BadPixelsCase> {};

TEST_P(CorePixmapBadPixels, KeepsPreviousContents)
{
    // A valid 2 x 1 image goes in first, so that the rejected call has a pointer, a size and a
    // line length it could spoil.
    uint32_t two[2] = {1, 2};
    ras_set_pixmap_pixels(&p, 2, 1, RAS_FMT_32, two);
    void *before = p.pixels;
    const BadPixelsCase &c = GetParam();
    uint32_t src[4] = {};
    ras_set_pixmap_pixels(&p, c.xsz, c.ysz, c.sfmt, c.null_src ? nullptr : src);
    EXPECT_EQ(p.pixels, before);
    EXPECT_EQ(p.width, 2);
    EXPECT_EQ(p.height, 1);
    EXPECT_EQ(p.bytes_per_line, 8);
}

// One case for each reason to refuse: negative width, negative height, zero width, unknown format,
// null source, and a size whose byte count, nearly 2^64, does not fit a signed 64-bit integer.
INSTANTIATE_TEST_SUITE_P(Table, CorePixmapBadPixels,
                         ::testing::Values(BadPixelsCase{-1, 2, 0, false}, BadPixelsCase{2, -1, 0, false},
                                           BadPixelsCase{0, 2, 0, false}, BadPixelsCase{2, 2, 7, false},
                                           BadPixelsCase{2, 2, 0, true}, BadPixelsCase{INT32_MAX, INT32_MAX, 0, false}),
                         scrawlix_test::PrintedName());

TEST(CorePixmap, NullArgumentsAreIgnored)
{
    // The calls with null have no result to compare. Getting past them without a crash is the
    // test.
    ras_init_pixmap(nullptr);
    ras_set_pixmap_fmt(nullptr, 1);
    ras_set_pixmap_pixels(nullptr, 1, 1, 0, nullptr);
    ras_destroy_pixmap(nullptr);
    ras_blit(nullptr, nullptr, 0, 0, -1, -1);
    ras_fill(nullptr, 1, 2, 3, 0, 0, -1, -1);
    ras_pixmap p;
    ras_init_pixmap(&p);
    ras_set_pixmap_fmt(&p, 9);  // unknown format: unchanged
    EXPECT_EQ(p.fmt, 0);
    ras_blit(&p, &p, 0, 0, -1, -1);  // no pixels
    ras_fill(&p, 1, 2, 3, 0, 0, -1, -1);
    ras_destroy_pixmap(&p);
    ras_destroy_pixmap(&p);  // twice is harmless
}

// ---------------------------------------------------------------------------
// Blits
// ---------------------------------------------------------------------------

// Foreign-memory pixmaps: a 16-bit target and a 20 x 20 source whose pixel
// (x, y) holds y * 100 + x.
class CoreBlit : public ::testing::Test {
protected:
    static constexpr int TW = 320, TH = 240, SW = 20, SH = 20;
    // 0xFFFF marks an untouched pixel. The largest source value is 19 * 100 + 19 = 1919, so no
    // copied pixel can be mistaken for one, and changed() counts exactly what a blit wrote.
    std::vector<uint16_t> target = std::vector<uint16_t>(TW * TH, 0xFFFF);
    std::vector<uint16_t> source = std::vector<uint16_t>(SW * SH);
    ras_pixmap dst, src;

    void SetUp() override
    {
        for (int y = 0; y < SH; y++)
            for (int x = 0; x < SW; x++) source[y * SW + x] = static_cast<uint16_t>(y * 100 + x);
        wrap(&dst, target.data(), TW, TH);
        wrap(&src, source.data(), SW, SH);
    }
    // The raster position is shared by the whole library and outlives a test. RespectsLinePitch
    // blits without setting it and counts on (0, 0). The pixmaps are not destroyed here, since
    // their pixels belong to the vectors.
    void TearDown() override { ras_set_pos(0, 0); }
    static void wrap(ras_pixmap *p, uint16_t *pix, int w, int h)
    {
        ras_init_pixmap(p);
        // Select the format while the pixmap still has no pixels. Once a buffer is attached,
        // changing the format would convert it, and this memory belongs to the caller.
        ras_set_pixmap_fmt(p, RAS_FMT_16);
        p->pixels = pix;
        p->width = w;
        p->height = h;
        // Has to be filled in by hand, because ras_init_pixmap does not touch the line length.
        p->bytes_per_line = w * 2;
    }
    int changed() const
    {
        int n = 0;
        for (uint16_t v : target) n += v != 0xFFFF;
        return n;
    }
    uint16_t at(int x, int y) const { return target[y * TW + x]; }
};

struct BlitCase {
    const char *name;
    int px, py;        // raster position
    // A negative width or height means the rest of the source, so -1, -1 from the corner (0, 0)
    // covers the full 20 x 20.
    int sx, sy, w, h;  // source rectangle
    int copied;        // pixels written
    int tx, ty;        // a destination pixel that must hold...
    uint16_t value;    // ...this source value
};
void PrintTo(const BlitCase &c, std::ostream *os) { *os << c.name; }

class CoreBlitClip : public CoreBlit, public ::testing::WithParamInterface<BlitCase> {};

TEST_P(CoreBlitClip, ClipsToTarget)
{
    const BlitCase &c = GetParam();
    ras_set_pos(c.px, c.py);
    ras_blit(&dst, &src, c.sx, c.sy, c.w, c.h);
    EXPECT_EQ(changed(), c.copied) << c.name;
    // When nothing is copied, the pixel and value in the table are only fillers and must not be
    // checked.
    if (c.copied > 0) {
        EXPECT_EQ(at(c.tx, c.ty), c.value) << c.name;
    }
}

// Clipping on the left or top must shift the other rectangle too. At (-10, -5) target pixel (0, 0)
// shows source pixel (10, 5), which is 510. With source x -3 and width 5, only columns 0 and 1
// exist, and they land at x 3 and 4. The INT32 cases would overflow if position and size were
// added in plain 32-bit arithmetic.
INSTANTIATE_TEST_SUITE_P(
    Table, CoreBlitClip,
    ::testing::Values(
        BlitCase{"inside", 5, 6, 0, 0, -1, -1, 400, 5, 6, 0},
        BlitCase{"top-left (-10,-5) copies rows 5-19, columns 10-19", -10, -5, 0, 0, -1, -1, 15 * 10, 0, 0, 510},
        BlitCase{"left edge", -19, 0, 0, 0, -1, -1, 20, 0, 19, 1919},
        BlitCase{"top edge", 0, -19, 0, 0, -1, -1, 20, 19, 0, 1919},
        BlitCase{"right edge (315, 0) copies 5 columns", 315, 0, 0, 0, -1, -1, 5 * 20, 319, 19, 1904},
        BlitCase{"bottom edge", 0, 235, 0, 0, -1, -1, 5 * 20, 19, 239, 419},
        BlitCase{"bottom-right corner", 318, 238, 0, 0, -1, -1, 4, 319, 239, 101},
        BlitCase{"at the width", 320, 0, 0, 0, -1, -1, 0, 0, 0, 0},
        BlitCase{"at the height", 0, 240, 0, 0, -1, -1, 0, 0, 0, 0},
        BlitCase{"far left", -20, 0, 0, 0, -1, -1, 0, 0, 0, 0}, BlitCase{"far above", 0, -20, 0, 0, -1, -1, 0, 0, 0, 0},
        BlitCase{"huge negative", INT32_MIN, INT32_MIN, 0, 0, -1, -1, 0, 0, 0, 0},
        BlitCase{"huge positive", INT32_MAX, INT32_MAX, 0, 0, -1, -1, 0, 0, 0, 0},
        BlitCase{"sub-rectangle", 1, 1, 3, 4, 2, 2, 4, 2, 2, 504}, BlitCase{"zero size", 1, 1, 0, 0, 0, 5, 0, 0, 0, 0},
        // The source rectangle is clipped against the source too.
        BlitCase{"source overhangs right and bottom", 0, 0, 15, 15, 10, 10, 25, 4, 4, 1919},
        BlitCase{"source starts left of it", 0, 0, -3, 0, 5, 1, 2, 3, 0, 0},
        BlitCase{"source far outside", 0, 0, 100, 100, 5, 5, 0, 0, 0, 0},
        BlitCase{"huge size", 0, 0, 0, 0, INT32_MAX, INT32_MAX, 400, 19, 19, 1919},
        BlitCase{"huge source corner", 0, 0, INT32_MIN, INT32_MAX, INT32_MAX, 3, 0, 0, 0, 0}),
    scrawlix_test::PrintedName());

TEST_F(CoreBlit, ConvertsBetweenFormats)
{
    std::vector<uint32_t> image(4 * 3, 0x80FF8040u);
    image[0] = 0xFF0000FFu;
    ras_pixmap img;
    ras_init_pixmap(&img);
    img.pixels = image.data();
    img.width = 4;
    img.height = 3;
    img.bytes_per_line = 16;
    ras_set_pos(2, 1);
    // A blit copies and does not blend: the texels with alpha 0x80 arrive as plain 0xFC08 on the
    // white target. The 4 x 3 image covers (2, 1) to (5, 3).
    ras_blit(&dst, &img, 0, 0, -1, -1);
    EXPECT_EQ(changed(), 12);
    EXPECT_EQ(at(2, 1), 0x001F);
    EXPECT_EQ(at(5, 3), 0xFC08);
    // And back: the frame buffer read into 32-bit words.
    std::vector<uint32_t> back(4 * 3, 0);
    ras_pixmap out;
    ras_init_pixmap(&out);
    out.pixels = back.data();
    out.width = 4;
    out.height = 3;
    out.bytes_per_line = 16;
    // The position now applies to the small pixmap as destination. Left at (2, 1), it would push
    // most of the copy out of the 4 x 3 area.
    ras_set_pos(0, 0);
    ras_blit(&out, &dst, 2, 1, 4, 3);
    EXPECT_EQ(back[0], 0xFF0000F8u);
    EXPECT_EQ(back[11], 0xFFF88040u);
}

TEST_F(CoreBlit, RespectsLinePitch)
{
    // A source whose rows are padded to 24 pixels.
    std::vector<uint16_t> padded(24 * 2, 0);
    for (int x = 0; x < 20; x++) {
        padded[x] = 1;
        padded[24 + x] = 2;
    }
    ras_pixmap p;
    wrap(&p, padded.data(), 20, 2);
    // Overrides the 40 bytes set by wrap() with 24 * 2 = 48. At 40, the second row would start in
    // the padding of the first, and (0, 1) would read 0 instead of 2.
    p.bytes_per_line = 48;
    ras_blit(&dst, &p, 0, 0, -1, -1);
    EXPECT_EQ(at(19, 0), 1);
    EXPECT_EQ(at(0, 1), 2);
    EXPECT_EQ(at(20, 0), 0xFFFF);
}

// ---------------------------------------------------------------------------
// Fills
// ---------------------------------------------------------------------------

struct FillCase {
    const char *name;
    int px, py, w, h;
    int filled;
};
void PrintTo(const FillCase &c, std::ostream *os) { *os << c.name; }

class CoreFill : public CoreBlit, public ::testing::WithParamInterface<FillCase> {};

TEST_P(CoreFill, ClipsToTarget)
{
    const FillCase &c = GetParam();
    ras_set_pos(c.px, c.py);
    // The two 99s must have no effect on the area: the whole-target case still expects 320 * 240
    // pixels. Placement comes from the raster position alone.
    ras_fill(&dst, 0x12, 0x34, 0x56, 99, 99, c.w, c.h);
    int n = 0;
    for (uint16_t v : target) {
        // A pixel may hold the packed fill colour (0x11AA for 0x12, 0x34, 0x56) or its old value,
        // so a wrong colour fails as well as a wrong count.
        if (v == 0x11AA)
            n++;
        else
            EXPECT_EQ(v, 0xFFFF) << c.name;
    }
    EXPECT_EQ(n, c.filled) << c.name;
}

// Negative sizes reach to the target's edge: from (300, 200) that leaves 20 x 40. A 10 x 10 fill
// at (-5, -5) keeps 5 x 5, and one at (318, 239) keeps 2 x 1. In the "huge" case INT32_MIN +
// INT32_MAX is -1, so the area ends before the target begins.
INSTANTIATE_TEST_SUITE_P(Table, CoreFill,
                         ::testing::Values(FillCase{"whole target", 0, 0, -1, -1, 320 * 240},
                                           FillCase{"negative sizes from the position on", 300, 200, -1, -5, 20 * 40},
                                           FillCase{"top-left overhang", -5, -5, 10, 10, 25},
                                           FillCase{"bottom-right overhang", 318, 239, 10, 10, 2},
                                           FillCase{"outside", 320, 0, 10, 10, 0},
                                           FillCase{"huge", INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 0},
                                           FillCase{"huge size", 0, 0, INT32_MAX, INT32_MAX, 320 * 240}),
                         scrawlix_test::PrintedName());

TEST(CorePixmap, FillThirtyTwoBitIsOpaque)
{
    std::vector<uint32_t> pix(3 * 2, 0);
    ras_pixmap p;
    ras_init_pixmap(&p);
    p.pixels = pix.data();
    p.width = 3;
    p.height = 2;
    p.bytes_per_line = 12;
    ras_set_pos(1, 1);
    // Red 0x112 is cut to 0x12 and alpha is set to 255. From (1, 1) in a 3-pixel row the fill
    // covers indexes 4 and 5.
    ras_fill(&p, 0x112, 0x34, 0x56, 0, 0, -1, -1);
    // There is no fixture here to restore the shared position for later tests.
    ras_set_pos(0, 0);
    EXPECT_EQ(pix[0], 0u);
    EXPECT_EQ(pix[4], 0xFF123456u);
    EXPECT_EQ(pix[5], 0xFF123456u);
}

}  // namespace
