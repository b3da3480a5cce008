// Radiance (RGBE) reader: header parser, messages, flat and run-length
// scanlines, exposure, failures.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>

#include "image_impl.h"
#include "image_test_util.h"

using namespace qimra_test;

namespace {

// One pixel in file order: three mantissas that share the exponent `e`.
struct Rgbe {
    unsigned char r, g, b, e;
};

// Builds a complete header up to the first pixel byte. Lines in `extra` must end in a newline of
// their own and stand before FORMAT, because the parser wants the blank line directly after it.
// The size line gives height first, the reverse of the parameters.
std::string header(int w, int h, const std::string &extra = "")
{
    return "#?RADIANCE\n" + extra + "FORMAT=32-bit_rle_rgbe\n\n-Y " + std::to_string(h) + " +X " + std::to_string(w) +
           "\n";
}

std::string flat(const std::vector<Rgbe> &px)
{
    std::string s;
    for (const Rgbe &p : px) {
        s += char(p.r);
        s += char(p.g);
        s += char(p.b);
        s += char(p.e);
    }
    return s;
}

// One run-length scanline: each plane as runs (3 or more equal bytes) and
// literal packets.
std::string rle_line(const std::vector<Rgbe> &row)
{
    const int w = int(row.size());
    // A run-length scanline opens with two bytes of 2 and the width, high byte first; a width of
    // 300 is stored as 1, 44.
    std::string s = {2, 2, char(w >> 8), char(w & 0xff)};
    for (int plane = 0; plane < 4; plane++) {
        std::vector<unsigned char> v;
        v.reserve(row.size());
        for (const Rgbe &p : row) {
            // The four components are coded one after another, all reds of the row first and all
            // exponents last, so equal neighbours within one component form runs.
            v.push_back(plane == 0 ? p.r : plane == 1 ? p.g : plane == 2 ? p.b : p.e);
        }
        int i = 0;
        while (i < w) {
            int j = i;
            // `j` ends on the last byte equal to the one at `i`. The bound of 126 limits a run to
            // 127 bytes, whose code 128 + 127 = 255 still fits in one byte.
            while (j + 1 < w && v[size_t(j) + 1] == v[size_t(i)] && j - i < 126) {
                j++;
            }
            // Five equal bytes give j - i = 4 and the code 133, followed by the value once.
            if (j - i >= 2) {
                s += char(128 + j - i + 1);
                s += char(v[size_t(i)]);
                i = j + 1;
            } else {
                // Literals go out at most two bytes at a time, or one at the end of the row. A run
                // that starts on the second byte is split: 7, 9, 9, 9 becomes the literals 7, 9
                // and 9, 9. That is longer than need be but still valid.
                int n = w - i < 2 ? w - i : 2;
                s += char(n);
                for (int k = 0; k < n; k++) {
                    s += char(v[size_t(i) + size_t(k)]);
                }
                i += n;
            }
        }
    }
    return s;
}

std::vector<Rgbe> sample_pixels(int w, int h)
{
    std::vector<Rgbe> px;
    px.reserve(static_cast<size_t>(w) * static_cast<size_t>(h));
    // Each plane exercises the coder differently: red changes every 5 pixels, green is constant,
    // blue differs between neighbours and so yields only literals, and the exponent mixes short
    // runs with single zeros. In a row of 300, green takes runs of 127, 127 and 46.
    for (int i = 0; i < w * h; i++) {
        // mostly runs, some changes, some zero exponents
        px.push_back({static_cast<unsigned char>(128 + (i / 5) % 100), static_cast<unsigned char>(200),
                      static_cast<unsigned char>(i % 256),
                      static_cast<unsigned char>(i % 17 == 0 ? 0 : 128 + (i / 9) % 3)});
    }
    return px;
}

// The reader's conversion, written out: mantissa * 2^(E - 136), then
// * 255 truncated, 255 from 1.0 up.
unsigned expect_channel(unsigned m, unsigned e, float factor = 1.0f)
{
    // A zero exponent means black whatever the mantissas hold.
    if (e == 0) {
        return 0;
    }
    float f = static_cast<float>(std::ldexp(1.0, int(e) - 136));
    float v = factor * (float(m) * f);
    // The comparison comes before the conversion because turning a float beyond unsigned's range
    // into an integer is undefined. For m = 128 and e = 128, v is 128 / 256 = 0.5, and 127.5 is
    // cut to 127.
    return v * 255 > 255 ? 255u : unsigned(v * 255);
}

std::vector<uint32_t> expect_pixels(const std::vector<Rgbe> &px, float factor = 1.0f)
{
    std::vector<uint32_t> out;
    out.reserve(px.size());
    for (const Rgbe &p : px) {
        out.push_back(argb(255, expect_channel(p.r, p.e, factor), expect_channel(p.g, p.e, factor),
                           expect_channel(p.b, p.e, factor)));
    }
    return out;
}

}  // namespace

TEST(ImageRgbe, HeaderParser)
{
    // `valid` is a bit set of the fields found: 1 for the program type, 2 for gamma, 4 for
    // exposure, so 7 is all three. `err` is only the beginning of the expected message, since read
    // errors go on with text that depends on the system.
    struct Case {
        const char *name;
        std::string text;
        int result;
        int w, h, valid;
        std::string programtype;
        float gamma, exposure;
        std::string err;
    };
    const std::string fmt = "FORMAT=32-bit_rle_rgbe\n";
    const Case cases[] = {
        {"plain", "#?RADIANCE\n" + fmt + "\n-Y 3 +X 4\n", 0, 4, 3, 1, "RADIANCE", 1, 1, ""},
        {"gamma_exposure", "#?RGBE\nGAMMA=2.2\nEXPOSURE=0.5\nSOFTWARE=x\n" + fmt + "\n-Y 1 +X 2\n", 0, 2, 1, 7, "RGBE",
         2.2f, 0.5f, ""},
        {"no_magic_line", "EXPOSURE=4\n" + fmt + "\n-Y 1 +X 1\n", 0, 1, 1, 4, "", 1, 4, ""},
        {"programtype_cut_at_15", "#?ABCDEFGHIJKLMNOPQRS tail\n" + fmt + "\n-Y 1 +X 1\n", 0, 1, 1, 1, "ABCDEFGHIJKLMNO",
         1, 1, ""},
        {"programtype_ends_at_space", "#?RAD IANCE\n" + fmt + "\n-Y 1 +X 1\n", 0, 1, 1, 1, "RAD", 1, 1, ""},
        {"size_with_extra_spaces", "#?R\n" + fmt + "\n-Y   7    +X\t9\n", 0, 9, 7, 1, "R", 1, 1, ""},
        {"unreadable_gamma_is_ignored", "#?R\nGAMMA=x\n" + fmt + "\n-Y 1 +X 1\n", 0, 1, 1, 1, "R", 1, 1, ""},
        {"empty", "", -1, 0, 0, 0, "", 1, 1, "RGBE read error: "},
        {"magic_only", "#?RADIANCE\n", -1, 0, 0, 1, "RADIANCE", 1, 1, "RGBE read error: "},
        {"blank_before_format", "#?RADIANCE\n\n" + fmt, -1, 0, 0, 1, "RADIANCE", 1, 1,
         "RGBE bad file format: no FORMAT specifier found\n"},
        {"other_format", "#?R\nFORMAT=32-bit_rle_xyze\n\n-Y 1 +X 1\n", -1, 0, 0, 1, "R", 1, 1,
         "RGBE bad file format: no FORMAT specifier found\n"},
        {"no_blank_after_format", "#?R\n" + fmt + "-Y 1 +X 1\n", -1, 0, 0, 1, "R", 1, 1,
         "RGBE bad file format: missing blank line after FORMAT specifier\n"},
        {"no_size_line", "#?R\n" + fmt + "\n", -1, 0, 0, 1, "R", 1, 1, "RGBE read error: "},
        {"other_orientation", "#?R\n" + fmt + "\n+Y 1 +X 1\n", -1, 0, 0, 1, "R", 1, 1,
         "RGBE bad file format: missing image size specifier\n"},
        {"height_only", "#?R\n" + fmt + "\n-Y 1 -X 1\n", -1, 0, 0, 1, "R", 1, 1,
         "RGBE bad file format: missing image size specifier\n"},
    };
    for (const Case &c : cases) {
        MemFile f(c.text);
        int w = 0, h = 0;
        // Left unset on purpose of the checks below: even for empty input the parser must have
        // filled in valid 0, an empty program type, and gamma and exposure of 1.
        qimra::rgbe_header_info info;
        testing::internal::CaptureStderr();
        int res = qimra::rgbe_read_header(f.fp, &w, &h, &info);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(res, c.result) << c.name;
        EXPECT_EQ(err.substr(0, c.err.size()), c.err) << c.name;
        // An empty expected prefix matches any text, so this second check is what catches a
        // message printed where none is due.
        EXPECT_EQ(err.empty(), c.err.empty()) << c.name;
        EXPECT_EQ(info.valid, c.valid) << c.name;
        EXPECT_STREQ(info.programtype, c.programtype.c_str()) << c.name;
        EXPECT_FLOAT_EQ(info.gamma, c.gamma) << c.name;
        EXPECT_FLOAT_EQ(info.exposure, c.exposure) << c.name;
        // The sizes in the failing cases are placeholders and are not compared.
        if (res == 0) {
            EXPECT_EQ(w, c.w) << c.name;
            EXPECT_EQ(h, c.h) << c.name;
        }
    }
}

TEST(ImageRgbe, ErrorMessages)
{
    struct Case {
        int code;
        const char *msg;
        std::string want;
    };
    errno = ENOENT;
    // The wording of system errors differs between platforms, so it is fetched instead of written
    // into the table.
    const std::string sys = std::strerror(ENOENT);
    const Case cases[] = {
        {0, nullptr, "RGBE read error: " + sys + "\n"},
        {1, nullptr, "RGBE write error: " + sys + "\n"},
        {2, "bad thing", "RGBE bad file format: bad thing\n"},
        {3, "no memory", "RGBE error: no memory\n"},
        {7, "other", "RGBE error: other\n"},
    };
    for (const Case &c : cases) {
        // Set again in each round, as the calls of the previous round may have changed it. Codes 0
        // and 1 print the text for errno and need no message; the others print the message passed
        // in.
        errno = ENOENT;
        testing::internal::CaptureStderr();
        EXPECT_EQ(qimra::rgbe_error(c.code, c.msg), -1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.want) << c.code;
    }
}

TEST(ImageRgbe, FlatAndRunLengthPicturesLoad)
{
    // `factor` is the multiplier expected on every channel, the reciprocal of EXPOSURE: 2 gives
    // 0.5 and 0.25 gives 4. GAMMA is read but leaves it at 1.
    struct Case {
        const char *name;
        int w, h;
        bool rle;
        std::string extra_header;
        float factor;
    };
    const Case cases[] = {
        {"flat_narrow", 4, 3, false, "", 1.0f},
        {"flat_wide", 20, 3, false, "", 1.0f},
        {"rle", 20, 4, true, "", 1.0f},
        {"rle_wide_rows", 300, 2, true, "", 1.0f},
        {"rle_exposure_2", 20, 4, true, "EXPOSURE=2\n", 0.5f},
        {"flat_exposure_0.25", 5, 2, false, "EXPOSURE=0.25\n", 4.0f},
        {"flat_gamma_not_applied", 5, 2, false, "GAMMA=2.2\n", 1.0f},
    };
    for (const Case &c : cases) {
        const std::vector<Rgbe> px = sample_pixels(c.w, c.h);
        std::string body;
        if (c.rle) {
            for (int y = 0; y < c.h; y++) {
                // Rows are coded one by one because each scanline has its own header and runs do
                // not cross from one row to the next.
                body += rle_line(std::vector<Rgbe>(px.begin() + long(y) * c.w, px.begin() + long(y + 1) * c.w));
            }
        } else {
            // At width 20 the reader could expect run-length data; the sample's first bytes, 128
            // and 200, are not the 2, 2 that announce it, so the picture is taken as flat.
            body = flat(px);
        }
        Loaded r = load_bytes(std::string("rgbe_") + c.name + ".hdr", header(c.w, c.h, c.extra_header) + body);
        ASSERT_TRUE(r) << c.name << r.err;
        EXPECT_EQ(r.err, "") << c.name;
        EXPECT_EQ(r.w, c.w);
        EXPECT_EQ(r.h, c.h);
        EXPECT_EQ(r.all(), expect_pixels(px, c.factor)) << c.name;
    }
}

TEST(ImageRgbe, ConversionEdgeValues)
{
    struct Case {
        const char *name;
        std::string extra;
        Rgbe px;
        uint32_t want;
    };
    // Mantissa 128 is 0.5 at exponent 128 and 1.0 at 129. The odd exposures follow from the
    // reciprocal: EXPOSURE=0 gives an infinite factor, so 128 becomes 255, while 0 times infinity
    // is not a number and becomes 0. 1e999 overflows to infinity, whose reciprocal 0 turns
    // everything black.
    const Case cases[] = {
        {"half_is_127", "", {128, 128, 128, 128}, argb(255, 127, 127, 127)},
        {"exposure_2_halves", "EXPOSURE=2\n", {128, 128, 128, 129}, argb(255, 127, 127, 127)},
        {"one_and_above_is_255", "", {128, 255, 0, 129}, argb(255, 255, 255, 0)},
        {"zero_exponent_is_black", "", {255, 255, 255, 0}, argb(255, 0, 0, 0)},
        {"huge_exponent", "", {255, 1, 0, 255}, argb(255, 255, 255, 0)},
        // unusable exposures give defined results: negative values and
        // not-a-number become 0, infinite ones 255
        {"negative_exposure", "EXPOSURE=-1\n", {128, 128, 128, 128}, argb(255, 0, 0, 0)},
        {"zero_exposure", "EXPOSURE=0\n", {128, 0, 128, 128}, argb(255, 255, 0, 255)},
        {"nan_exposure", "EXPOSURE=nan\n", {128, 128, 128, 128}, argb(255, 0, 0, 0)},
        {"overflowing_exposure", "EXPOSURE=1e999\n", {128, 128, 128, 128}, argb(255, 0, 0, 0)},
    };
    for (const Case &c : cases) {
        Loaded r = load_bytes("rgbe_edge.hdr", header(1, 1, c.extra) + flat({c.px}));
        ASSERT_TRUE(r) << c.name << r.err;
        EXPECT_EQ(r.at(0, 0), c.want) << c.name << std::hex << " got " << r.at(0, 0);
    }
}

TEST(ImageRgbe, NarrowPicturesAreReadFlatEvenWithRunLengthBytes)
{
    // width 4: the bytes 2, 2, 0, 4 are a pixel, not a scanline header
    Loaded r =
        load_bytes("rgbe_narrow.hdr",
                   header(4, 1) + flat({{2, 2, 0, 4}, {128, 128, 128, 128}, {128, 128, 128, 129}, {0, 0, 0, 0}}));
    ASSERT_TRUE(r) << r.err;
    // The first pixel's exponent is 4, so its mantissas of 2 shrink to almost nothing and truncate
    // to 0. The others are 0.5, 1.0 and a zero exponent.
    EXPECT_EQ(r.all(), (std::vector<uint32_t>{argb(255, 0, 0, 0), argb(255, 127, 127, 127), argb(255, 255, 255, 255),
                                              argb(255, 0, 0, 0)}));
}

TEST(ImageRgbe, FlatScanlineAfterRunLengthOnesReadsOnlyTheRemainingPixels)
{
    // Row 0 run-length coded, rows 1 and 2 flat: exactly 2 * 10 more pixels.
    const int w = 10, h = 3;
    const std::vector<Rgbe> px = sample_pixels(w, h);
    std::string body =
        rle_line(std::vector<Rgbe>(px.begin(), px.begin() + w)) + flat(std::vector<Rgbe>(px.begin() + w, px.end()));
    // A reader that asked for all 30 pixels again on meeting the flat row, instead of the 20 still
    // due, would run off the end of this file.
    Loaded r = load_bytes("rgbe_mixed.hdr", header(w, h) + body);
    ASSERT_TRUE(r) << r.err;
    EXPECT_EQ(r.all(), expect_pixels(px));
    // One pixel less is a short read.
    body.resize(body.size() - 4);
    Loaded s = load_bytes("rgbe_mixed_short.hdr", header(w, h) + body);
    EXPECT_FALSE(s);
    // rfind from position 0 tests for a prefix; the rest of the message is left open.
    EXPECT_EQ(s.err.rfind(s.said("RGBE read error: "), 0), 0u) << s.err;
}

TEST(ImageRgbe, BadPixelDataIsReported)
{
    // Wide enough for run-length coding, which starts at 8 pixels, and small enough that a count
    // of 11 already overflows a plane.
    const int w = 10;
    const std::string hdr = header(w, 2);
    const std::string line = rle_line(std::vector<Rgbe>(size_t(w), Rgbe{128, 64, 32, 130}));
    struct Case {
        const char *name;
        std::string body;
        std::string first_line;
    };
    const std::string start = {2, 2, 0, char(w)};
    // The over-long packets claim 11 bytes for a plane of 10, the last of them only in sum: 9 fit,
    // then 2 more do not. The cut cases are well formed as far as they go and simply stop, for
    // instance a literal that promises 5 bytes and has 2.
    const Case cases[] = {
        {"wrong_width", std::string{2, 2, 0, 9} + line.substr(4), "RGBE bad file format: wrong scanline width\n"},
        {"zero_count", start + std::string{0, 5}, "RGBE bad file format: bad scanline data\n"},
        {"run_too_long", start + std::string{char(128 + 11), 5}, "RGBE bad file format: bad scanline data\n"},
        {"literal_too_long", start + std::string{char(11), 5}, "RGBE bad file format: bad scanline data\n"},
        {"run_past_plane_end", start + std::string{char(128 + 9), 5, char(128 + 2), 5},
         "RGBE bad file format: bad scanline data\n"},
        {"cut_in_packets", start + std::string{char(128 + 5), 5}, "RGBE read error: "},
        {"cut_in_literal", start + std::string{char(5), 1, 2}, "RGBE read error: "},
        {"second_line_missing", line, "RGBE read error: "},
        {"flat_cut", std::string{1, 2, 3, 4, 5}, "RGBE read error: "},
    };
    for (const Case &c : cases) {
        // The format errors get a file long enough for its two scanlines,
        // so that they are found in the data rather than by the length.
        const bool format_error = c.first_line.rfind("RGBE bad file format", 0) == 0;
        // Two scanlines of 10 pixels take at least 2 * (4 + 4 * 2) = 24 bytes, so 64 are plenty.
        // The read-error cases get none, since running out of data is their point.
        const std::string padding = format_error ? std::string(64, '\0') : std::string();
        std::string bytes = hdr;
        bytes += c.body;
        bytes += padding;
        Loaded r = load_bytes(std::string("rgbe_bad_") + c.name + ".hdr", bytes);
        EXPECT_FALSE(r) << c.name;
        const std::string first = r.said(c.first_line);
        EXPECT_EQ(r.err.substr(0, first.size()), first) << c.name << ": " << r.err;
        const std::string tail = r.said("rgbe_read_pixels_rle failed\n");
        // The first message names the cause and this last one the step that failed; whatever
        // stands between them is not checked.
        EXPECT_EQ(r.err.substr(r.err.size() - tail.size()), tail) << c.name;
    }
}

// Sizes no buffer can be made for are refused with the size, before
// anything is allocated (not as a failed allocation).
TEST(ImageRgbe, ImpossibleSizesAreRefusedWithTheSize)
{
    struct Case {
        const char *size;
        const char *why;
    };
    // The messages give width before height, unlike the size line. A number too large for int
    // arrives as 2147483647, the largest int, and is then refused by the pixel cap.
    const Case cases[] = {
        {"-Y 100000 +X 100000", "the image is 100000 x 100000 pixels, more than the 4194304 pixels allowed"},
        {"-Y -5 +X 5", "the image is 5 x -5 pixels: it has no pixels"},
        {"-Y 0 +X 5", "the image is 5 x 0 pixels: it has no pixels"},
        {"-Y 5 +X 99999999999999", "the image is 2147483647 x 5 pixels, more than the 4194304 pixels allowed"},
    };
    for (const Case &c : cases) {
        const std::string text = std::string("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n") + c.size + "\n";
        Loaded r = load_bytes("rgbe_size.hdr", text);
        EXPECT_FALSE(r) << c.size;
        EXPECT_EQ(r.err, r.refused("RGBE", c.why)) << c.size;
    }
}

// A size line the rest of the file cannot fill in any coding is refused
// before anything is allocated for it; one that it can fill is read.
TEST(ImageRgbe, PixelsTheFileCannotHoldAreNotAllocatedFor)
{
    // 2048 x 2048 is exactly the 4194304 pixels allowed, so the size passes the cap and only the
    // length of the file can cause the refusal.
    const std::string start = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 2048 +X 2048\n";
    Loaded r = load_bytes("rgbe_claims.hdr", start + std::string{2, 2, 8, 0, char(0x81), 7});
    EXPECT_FALSE(r);
    EXPECT_EQ(r.err, r.said("RGBE read error: the file ends before its 2048 x 2048 pixels\n"
                            "rgbe_read_pixels_rle failed\n"));
    // 2048 pixels a scanline: 17 runs of 2 bytes in each of the 4 planes
    std::string line = {2, 2, 8, 0};
    for (int plane = 0; plane < 4; plane++) {
        // 2048 = 16 * 127 + 16, so the last of the 17 runs has 16 bytes. A scanline comes to 4 + 4
        // * 17 * 2 = 140 bytes, the shortest this coding allows.
        for (int left = 2048; left > 0; left -= 127) {
            line += char(128 + (left < 127 ? left : 127));
            line += char(plane == 3 ? 128 : 64);
        }
    }
    std::string two_lines = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 2 +X 2048\n" + line + line;
    Loaded ok = load_bytes("rgbe_least.hdr", two_lines);
    ASSERT_TRUE(ok) << ok.err;
    EXPECT_EQ(ok.w, 2048);
    // At 280 bytes the pixel data was just enough for two scanlines; with 279 no coding can fill
    // the picture.
    two_lines.pop_back();
    EXPECT_FALSE(load_bytes("rgbe_least_cut.hdr", two_lines));
}

TEST(ImageRgbe, HeaderFailureOnLoadPrintsBothMessages)
{
    // The probe accepts from one byte in; the reader starts again at 0.
    Loaded r = load_bytes("rgbe_offset.hdr", "\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 1\n" + flat({{1, 2, 3, 4}}));
    EXPECT_FALSE(r);
    // Read from offset 0, the file starts with a blank line, which ends the search for FORMAT. The
    // parser's message comes first, then the loader's.
    EXPECT_EQ(r.err, r.said("RGBE bad file format: no FORMAT specifier found\nfailed to read rgbe header\n"));
}

TEST(ImageRgbe, WriterRefusesSilently)
{
    const std::vector<uint32_t> px = test_picture(2, 2);
    const std::string path = scratch("rgbe_written.rgbe");
    Saved s = save(path, px, 2, 2, 5);
    EXPECT_EQ(s.result, -1);
    EXPECT_EQ(s.err, "");
    // Besides the silent -1, the refused save must leave no data behind at the path.
    EXPECT_TRUE(read_file(path).empty());
}
