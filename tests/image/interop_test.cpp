// Interoperability with independent tools (ImageMagick, netpbm, PIL): files
// they write load with the pixels they hold, and the files we write read
// back in those tools with our pixels. Everything is generated at test time
// in the test's working directory.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "image_test_util.h"

using namespace qimra_test;

namespace {

// Absolute paths, so the tools found do not depend on PATH.
const char *const kConvert = "/usr/bin/convert";  // ImageMagick from Debian
const char *const kPython = "/usr/bin/python3";   // with PIL

bool have(const std::string &exe) { return ::access(exe.c_str(), X_OK) == 0; }

std::string helper() { return std::string(kPython) + " " + SCRAWLIX_SOURCE_DIR + "/tests/image/interop_tools.py"; }

// The pieces of a command line, one after the other.
template <typename... Parts> std::string concat(const Parts &...parts)
{
    // The fold over the comma operator appends the parts strictly from left to right, with no
    // separator; callers pass their own spaces.
    std::string s;
    ((s += parts), ...);
    return s;
}

// Runs a shell command, its output going to a log in the scratch folder.
int run(const std::string &cmd)
{
    // The parentheses make the redirection cover a whole pipeline, while a command's own "> file"
    // inside them still takes its standard output. Appending keeps the output of every command of
    // the test in one log.
    const std::string full = "(" + cmd + ") >>" + scratch("interop.log") + " 2>&1";
    // This is the raw status from system, so callers only compare it with 0. For a pipeline the
    // shell reports the status of the last command.
    return std::system(full.c_str());
}

bool has_pil()
{
    // Starting Python is slow, so the answer is kept for the whole process. The import is tried
    // only if the interpreter exists.
    static const bool ok = have(kPython) && run(std::string(kPython) + " -c 'import PIL.Image'") == 0;
    return ok;
}

// The reference picture: gradients on the left, flat blocks on the right
// (so that run-length coders find runs).
const int kW = 37, kH = 23;

// Row by row, alpha 255. On the left, red reaches at most 19 * 12 + 3 = 231 and green 22 * 11 + 5
// = 247, so only blue needs the modulo.
std::vector<uint32_t> source_pixels()
{
    std::vector<uint32_t> px;
    for (int y = 0; y < kH; y++) {
        for (int x = 0; x < kW; x++) {
            if (x < 20) {
                px.push_back(argb(255, unsigned(x * 12 + 3), unsigned(y * 11 + 5), unsigned((x * y * 3) % 256)));
            } else {
                // Blocks are 6 wide and 5 high, and each block row adds 3 to the number. At x =
                // 20, y = 0 the number is 3, which gives red 120, green 300 % 256 = 44 and blue
                // 200.
                unsigned blk = unsigned((x / 6) + (y / 5) * 3);
                px.push_back(argb(255, (blk * 40) % 256, (blk * 90 + 30) % 256, 200));
            }
        }
    }
    return px;
}

// Writes the reference as a binary PPM by hand (not through the library).
std::string source_ppm()
{
    std::string path = scratch("interop_src.ppm");
    // A maximum of 255 means one byte per sample. The single newline after it ends the header, and
    // the pixel bytes must follow at once.
    std::string data = "P6\n" + std::to_string(kW) + " " + std::to_string(kH) + "\n255\n";
    for (uint32_t p : source_pixels()) {
        data += char((p >> 16) & 0xff);
        data += char((p >> 8) & 0xff);
        data += char(p & 0xff);
    }
    write_file(path, data);
    return path;
}

// A PGM of alpha values for the reference picture, and the expected result.
std::string alpha_pgm()
{
    std::string path = scratch("interop_alpha.pgm");
    std::string data = "P5\n" + std::to_string(kW) + " " + std::to_string(kH) + "\n255\n";
    for (int i = 0; i < kW * kH; i++) {
        // The index runs row by row over the picture. source_with_alpha uses the same formula, so
        // the two must change together; index 52, for example, gives 260 % 256 = 4.
        data += char((i * 5) % 256);
    }
    write_file(path, data);
    return path;
}

std::vector<uint32_t> source_with_alpha()
{
    std::vector<uint32_t> px = source_pixels();
    for (size_t i = 0; i < px.size(); i++) {
        // Clears the opaque alpha byte first, as OR alone would leave it at 255.
        px[i] = (px[i] & 0xffffffu) | (uint32_t((i * 5) % 256) << 24);
    }
    return px;
}

// A width of -1 marks a picture that could not be read. It differs from every expected width, so
// the size checks in the tests catch a failed decode.
struct Picture {
    int w = -1, h = -1;
    std::vector<uint32_t> px;
};

// Reads a "W H\n" + RGBA dump made by the helper's `dump`.
Picture read_dump(const std::string &path)
{
    Picture p;
    Bytes b = read_file(path);
    std::string head(b.begin(), b.end());
    size_t nl = head.find('\n');
    // The size must be two numbers, and a newline must end the header. The returned default also
    // drops a width that sscanf had already stored.
    if (nl == std::string::npos || std::sscanf(head.c_str(), "%d %d", &p.w, &p.h) != 2) {
        return Picture();
    }
    // Starts right after the newline and stops before an incomplete last pixel. The dump holds R,
    // G, B, A, while argb takes alpha first.
    for (size_t i = nl + 1; i + 3 < b.size(); i += 4) {
        p.px.push_back(argb(b[i + 3], b[i], b[i + 1], b[i + 2]));
    }
    return p;
}

Picture pil_decode(const std::string &file)
{
    const std::string out = file + ".dump";
    // Removes a dump from an earlier run, so that old pixels cannot stand in for a decode that
    // wrote nothing.
    std::remove(out.c_str());
    if (run(helper() + " dump " + file + " " + out) != 0) {
        return Picture();
    }
    return read_dump(out);
}

// A binary PPM as written by other tools (comments allowed between tokens).
Picture read_ppm(const std::string &path)
{
    Picture p;
    Bytes b = read_file(path);
    size_t at = 0;
    // Skips whitespace and comments before a token and stops at the whitespace after it without
    // consuming that byte. The pixel data position below relies on this. At the end of the data it
    // returns what it has, possibly an empty string.
    auto token = [&]() {
        std::string t;
        while (at < b.size()) {
            if (b[at] == '#') {
                while (at < b.size() && b[at] != '\n') {
                    at++;
                }
            } else if (std::isspace(b[at])) {
                if (!t.empty()) {
                    break;
                }
                at++;
            } else {
                t += char(b[at++]);
            }
        }
        return t;
    };
    if (token() != "P6") {
        return p;
    }
    p.w = std::atoi(token().c_str());
    p.h = std::atoi(token().c_str());
    // With any other maximum the samples would have another scale or two bytes each, so the file
    // counts as unreadable.
    if (token() != "255") {
        return Picture();
    }
    // Exactly one whitespace byte separates the header from the pixels. Skipping more would eat
    // samples whose value happens to be that of a space or newline.
    at++;
    // Stops at the announced pixel count, so trailing bytes are ignored; a short file gives fewer
    // pixels and then fails the comparison with the expected vector.
    for (; at + 2 < b.size() + 0 && p.px.size() < size_t(p.w) * size_t(p.h); at += 3) {
        p.px.push_back(argb(255, b[at], b[at + 1], b[at + 2]));
    }
    return p;
}

// The largest difference in a single channel, alpha included, since the shift runs over all 32
// bits.
int worst_distance(const std::vector<uint32_t> &a, const std::vector<uint32_t> &b)
{
    if (a.size() != b.size()) {
        // Channels differ by at most 255, so this value fails every limit the tests set.
        return 1 << 20;
    }
    int worst = 0;
    for (size_t i = 0; i < a.size(); i++) {
        for (int s = 0; s < 32; s += 8) {
            int d = std::abs(int((a[i] >> s) & 0xff) - int((b[i] >> s) & 0xff));
            worst = d > worst ? d : worst;
        }
    }
    return worst;
}

// The average difference per colour channel; alpha is left out, hence the division by 3. One pixel
// that is off by 6 in red alone gives 2.
double mean_distance(const std::vector<uint32_t> &a, const std::vector<uint32_t> &b)
{
    if (a.size() != b.size() || a.empty()) {
        // Covers empty input as well, which would otherwise divide by zero and let a failed load
        // pass for a perfect match.
        return 1e9;
    }
    double sum = 0;
    for (size_t i = 0; i < a.size(); i++) {
        for (int s = 0; s < 24; s += 8) {
            sum += std::abs(int((a[i] >> s) & 0xff) - int((b[i] >> s) & 0xff));
        }
    }
    return sum / double(a.size() * 3);
}

// Keeps the leftmost cw columns of a picture w wide, as the index modulo w is the column. Cutting
// 37 x 23 down to 5 columns leaves 115 pixels.
std::vector<uint32_t> crop(const std::vector<uint32_t> &px, int w, int cw)
{
    std::vector<uint32_t> out;
    for (size_t i = 0; i < px.size(); i++) {
        if (int(i % size_t(w)) < cw) {
            out.push_back(px[i]);
        }
    }
    return out;
}

// Multiplies the colours by f, cuts off the fraction and clamps at 255; the result is opaque. With
// f = 2.0 a 200 becomes 255, and with f = 0.5 a 3 becomes 1.
std::vector<uint32_t> scaled(const std::vector<uint32_t> &px, double f)
{
    std::vector<uint32_t> out;
    for (uint32_t p : px) {
        unsigned c[3];
        for (int k = 0; k < 3; k++) {
            double v = double((p >> (16 - 8 * k)) & 0xff) * f;
            c[k] = v >= 255 ? 255u : unsigned(v);
        }
        out.push_back(argb(255, c[0], c[1], c[2]));
    }
    return out;
}

// This has to be a macro: GTEST_SKIP returns from the function it stands in, so in a helper
// function it would not end the test itself. Use it before any tool is run.
#define REQUIRE_TOOLS()                                                                                                \
    do {                                                                                                               \
        if (!have(kConvert)) GTEST_SKIP() << "ImageMagick (/usr/bin/convert) missing";                                 \
        if (!has_pil()) GTEST_SKIP() << "/usr/bin/python3 with PIL missing";                                           \
    } while (0)

}  // namespace

// Each file's header is checked before the load, so a tool that picks another kind of PNG fails
// the test instead of leaving the intended kind untested.
TEST(ImageInterop, PngFilesFromOtherToolsLoad)
{
    REQUIRE_TOOLS();
    if (!have("/usr/bin/pnmtopng")) {
        GTEST_SKIP() << "netpbm missing";
    }
    const std::string src = source_ppm();
    const std::string alpha = alpha_pgm();
    const std::vector<uint32_t> want = source_pixels();
    struct Case {
        const char *name;
        std::string cmd;  // %o stands for the output file
        // Expected header values; a depth of 0 means the depth is not checked.
        int color_type, depth, interlace;
        bool loads;  // false: null without a message
        // Left empty in a case that loads, it means that PIL's decode of the same file is the
        // reference.
        std::vector<uint32_t> pixels;
    };
    const std::string convert = kConvert;
    const Case cases[] = {
        {"rgb_imagemagick", convert + " " + src + " PNG24:%o", 2, 8, 0, true, want},
        {"rgb_netpbm", "/usr/bin/pnmtopng " + src + " > %o", 2, 8, 0, true, want},
        {"rgba_pil", helper() + " rgba_png " + src + " %o", 6, 8, 0, true, {}},
        {"rgb_interlaced", convert + " " + src + " -interlace PNG PNG24:%o", 2, 8, 1, true, want},
        {"rgba_interlaced", "/usr/bin/pnmtopng -interlace -alpha=" + alpha + " " + src + " > %o", 6, 8, 1, true,
         source_with_alpha()},
        {"rgb_16bit", convert + " " + src + " -depth 16 PNG48:%o", 2, 16, 0, true, want},
        {"palette", convert + " " + src + " -colors 16 PNG8:%o", 3, 0, 0, false, {}},
        {"grey", "/usr/bin/ppmtopgm " + src + " | /usr/bin/pnmtopng > %o", 0, 8, 0, false, {}},
    };
    for (const Case &c : cases) {
        const std::string out = scratch(std::string("interop_png_") + c.name + ".png");
        std::remove(out.c_str());
        std::string cmd = c.cmd;
        // Replaces only the first %o, so a command names its output once. A command without it
        // would make replace throw.
        cmd.replace(cmd.find("%o"), 2, out);
        ASSERT_EQ(run(cmd), 0) << cmd;
        const Bytes f = read_file(out);
        // The IHDR fields follow the 8-byte signature and the chunk's length and type: depth at
        // 24, colour type at 25 and interlace at 28.
        ASSERT_GT(f.size(), 29u) << c.name;
        EXPECT_EQ(f[25], c.color_type) << c.name << ": the tool wrote another kind of PNG";
        if (c.depth) {
            EXPECT_EQ(f[24], c.depth) << c.name;
        }
        EXPECT_EQ(f[28], c.interlace) << c.name;
        Loaded r = load(out);
        if (!c.loads) {
            EXPECT_FALSE(r) << c.name;
            EXPECT_EQ(r.err, "") << c.name;
            continue;
        }
        ASSERT_TRUE(r) << c.name << r.err;
        EXPECT_EQ(r.w, kW);
        EXPECT_EQ(r.h, kH);
        std::vector<uint32_t> expect = c.pixels;
        if (expect.empty()) {
            Picture p = pil_decode(out);
            // Without this check a failed PIL run would give an empty reference and a misleading
            // pixel mismatch.
            ASSERT_EQ(p.w, kW) << c.name;
            expect = p.px;
        }
        EXPECT_EQ(r.all(), expect) << c.name;
    }
}

// PIL's decode is the close reference, since JPEG does not keep the source pixels exactly. The
// source itself gets only a loose limit, which catches a picture that both decoders read in the
// same wrong way.
TEST(ImageInterop, JpegFilesFromOtherToolsLoadLikePilDecodesThem)
{
    REQUIRE_TOOLS();
    if (!have("/usr/bin/pnmtojpeg")) {
        GTEST_SKIP() << "netpbm missing";
    }
    const std::string src = source_ppm();
    struct Case {
        const char *name;
        std::string cmd;
    };
    const Case cases[] = {
        {"baseline_imagemagick", std::string(kConvert) + " " + src + " -quality 90 JPEG:%o"},
        {"baseline_netpbm", "/usr/bin/pnmtojpeg --quality=95 " + src + " > %o"},
        {"progressive", "/usr/bin/pnmtojpeg --quality=95 --progressive " + src + " > %o"},
        {"progressive_imagemagick", std::string(kConvert) + " " + src + " -interlace JPEG JPEG:%o"},
        {"greyscale", "/usr/bin/pnmtojpeg --greyscale " + src + " > %o"},
    };
    for (const Case &c : cases) {
        const std::string out = scratch(std::string("interop_jpeg_") + c.name + ".jpg");
        std::remove(out.c_str());
        std::string cmd = c.cmd;
        cmd.replace(cmd.find("%o"), 2, out);
        ASSERT_EQ(run(cmd), 0) << cmd;
        const Bytes f = read_file(out);
        ASSERT_GT(f.size(), 10u);
        // The start marker, the APP0 marker and the segment length take two bytes each, so the
        // identifier begins at offset 6.
        EXPECT_EQ(std::string(f.begin() + 6, f.begin() + 10), "JFIF") << c.name;
        Loaded r = load(out);
        ASSERT_TRUE(r) << c.name << r.err;
        EXPECT_EQ(r.err, "");
        Picture p = pil_decode(out);
        ASSERT_EQ(p.w, kW);
        ASSERT_EQ(p.h, kH);
        EXPECT_EQ(r.w, kW);
        EXPECT_EQ(r.h, kH);
        // Both decode with libjpeg's defaults: the same samples.
        EXPECT_LE(worst_distance(r.all(), p.px), 1) << c.name;
        // and the picture is still the source, give or take the compression
        // (chroma subsampling blurs its sharp blue edges)
        if (std::string(c.name) != "greyscale") {
            // An average is used because single pixels at sharp edges can be far off. The
            // greyscale case is left out, as its colours are gone and it can only be compared with
            // PIL.
            EXPECT_LE(mean_distance(r.all(), source_pixels()), 20.0) << c.name;
        }
    }

    // The same stream with an Exif APP1 segment instead of the JFIF one: a
    // valid JPEG for PIL, but not one this library recognises.
    const std::string jfif = scratch("interop_jpeg_baseline_imagemagick.jpg");
    // The input is the file the loop wrote for its baseline_imagemagick case, so that case name
    // and the path above must stay in step.
    const std::string exif = scratch("interop_jpeg_exif_only.jpg");
    ASSERT_EQ(run(helper() + " exif_only " + jfif + " " + exif), 0);
    // PIL has to accept the file first; otherwise the refusal below could come from a damaged
    // stream.
    Picture p = pil_decode(exif);
    EXPECT_EQ(p.w, kW) << "PIL reads the Exif-only file";
    Loaded r = load(exif);
    EXPECT_FALSE(r);
    EXPECT_NE(r.err.find(exif + " is a JPEG file without a JFIF header"), std::string::npos) << r.err;
}

TEST(ImageInterop, TgaFilesFromPilLoadInBothRowOrders)
{
    REQUIRE_TOOLS();
    const std::string src = source_ppm();
    struct Case {
        const char *name;
        const char *rle;
        const char *orientation;
        // Type 2 is plain true colour and 10 its run-length form. Bit 0x20 of the descriptor says
        // that the top row is stored first.
        unsigned char type, desc;
    };
    const Case cases[] = {
        {"plain_top", "0", "1", 2, 0x20},
        {"plain_bottom", "0", "-1", 2, 0x00},
        {"rle_top", "1", "1", 10, 0x20},
        {"rle_bottom", "1", "-1", 10, 0x00},
    };
    for (const Case &c : cases) {
        const std::string out = scratch(std::string("interop_tga_") + c.name + ".tga");
        std::remove(out.c_str());
        ASSERT_EQ(run(concat(helper(), " tga ", src, " ", out, " ", c.rle, " ", c.orientation)), 0);
        const Bytes f = read_file(out);
        // 44 is the 18-byte header plus the 26-byte footer, so the offsets read below lie inside
        // the file.
        ASSERT_GT(f.size(), 44u);
        EXPECT_EQ(f[2], c.type) << c.name;
        EXPECT_EQ(f[17] & 0x20, c.desc) << c.name;
        // The footer ends with a 17-character signature and a zero byte; the range leaves out that
        // zero.
        EXPECT_EQ(std::string(f.end() - 18, f.end() - 1), "TRUEVISION-XFILE.") << c.name;
        Loaded r = load(out);
        ASSERT_TRUE(r) << c.name << r.err;
        EXPECT_EQ(r.w, kW);
        EXPECT_EQ(r.h, kH);
        // Both codings are lossless, so the pixels must match exactly. A wrong row order would
        // show up as a flipped picture.
        EXPECT_EQ(r.all(), source_pixels()) << c.name;
    }

    // ImageMagick writes no version-2 footer: not recognised.
    const std::string im = scratch("interop_tga_imagemagick.tga");
    ASSERT_EQ(run(std::string(kConvert) + " " + src + " TGA:" + im), 0);
    Loaded r = load(im);
    EXPECT_FALSE(r);
    EXPECT_NE(r.err.find(im + " is not an image of a known format"), std::string::npos) << r.err;
}

TEST(ImageInterop, PpmWithCommentFromImageMagickLoads)
{
    REQUIRE_TOOLS();
    const std::string src = source_ppm();
    const std::string out = scratch("interop_ppm_comment.ppm");
    ASSERT_EQ(run(std::string(kConvert) + " " + src + " -set comment 'made by ImageMagick' PPM:" + out), 0);
    const Bytes f = read_file(out);
    const std::string text(f.begin(), f.end());
    // Makes sure the tool really wrote the comment; without one the load would prove nothing about
    // skipping it.
    ASSERT_NE(text.find("#made by ImageMagick"), std::string::npos) << "no comment in the header";
    Loaded r = load(out);
    ASSERT_TRUE(r) << r.err;
    EXPECT_EQ(r.w, kW);
    EXPECT_EQ(r.h, kH);
    EXPECT_EQ(r.all(), source_pixels());
}

TEST(ImageInterop, RadiancePicturesFromImageMagickLoad)
{
    REQUIRE_TOOLS();
    const std::string src = source_ppm();
    const std::string convert = kConvert;
    struct Case {
        const char *name;
        std::string cmd;
        const char *exposure;  // null: none added
        int width;
        bool rle;
        // What the loader should scale the colours by, the inverse of the exposure: "2" gives 0.5
        // and "0.5" gives 2.0.
        double factor;
    };
    const Case cases[] = {
        {"rle", convert + " " + src + " HDR:%o", nullptr, kW, true, 1.0},
        {"flat", convert + " " + src + " -crop 5x23+0+0 +repage HDR:%o", nullptr, 5, false, 1.0},
        {"rle_exposure", convert + " " + src + " HDR:%o", "2", kW, true, 0.5},
        {"flat_exposure", convert + " " + src + " -crop 5x23+0+0 +repage HDR:%o", "0.5", 5, false, 2.0},
    };
    for (const Case &c : cases) {
        std::string out = scratch(std::string("interop_rgbe_") + c.name + ".hdr");
        std::string cmd = c.cmd;
        cmd.replace(cmd.find("%o"), 2, out);
        ASSERT_EQ(run(cmd), 0) << cmd;
        if (c.exposure) {
            const std::string plain = out;
            out = scratch(std::string("interop_rgbe_") + c.name + "_exp.hdr");
            // Writes a second file and moves out on to it, so everything below examines and loads
            // the copy with the exposure line.
            ASSERT_EQ(run(concat(helper(), " exposure ", plain, " ", out, " ", c.exposure)), 0);
        }
        const Bytes f = read_file(out);
        const std::string text(f.begin(), f.end());
        const std::string size_line = "-Y 23 +X " + std::to_string(c.width) + "\n";
        size_t at = text.find(size_line);
        ASSERT_NE(at, std::string::npos) << c.name;
        at += size_line.size();
        // A run-length scanline starts with the bytes 2 and 2. The format uses that coding only
        // from a width of 8 on, which is why the 5-pixel crops come out flat.
        EXPECT_EQ(f[at] == 2 && f[at + 1] == 2, c.rle) << c.name << ": scanline coding";
        if (c.exposure) {
            EXPECT_NE(text.find(std::string("\nEXPOSURE=") + c.exposure + "\n"), std::string::npos);
        }
        Loaded r = load(out);
        ASSERT_TRUE(r) << c.name << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.w, c.width);
        EXPECT_EQ(r.h, kH);
        // An 8-bit value through an 8-bit RGBE mantissa and back loses up
        // to 1/128 of itself (2 steps near 255), scaled by the exposure.
        const std::vector<uint32_t> want = scaled(crop(source_pixels(), kW, c.width), c.factor);
        // Doubling the colours also doubles the error of 2 steps, hence 4 for the factor 2.0.
        EXPECT_LE(worst_distance(r.all(), want), c.factor > 1 ? 4 : 2) << c.name;
    }
}

// Saves one picture under three suffixes and compares it exactly in each tool, as all three
// formats are lossless. Several independent readers make it unlikely that a mistake shared by our
// own writer and loader goes unseen.
TEST(ImageInterop, FilesWeWriteReadBackInOtherTools)
{
    REQUIRE_TOOLS();
    // The varied alpha shows that it neither reaches the file nor changes the colours: the readers
    // must return the opaque picture.
    std::vector<uint32_t> px = source_with_alpha();  // alpha is not written
    std::vector<uint32_t> opaque = source_pixels();
    struct Case {
        const char *suffix;
        const char *netpbm;  // netpbm reader to PPM
    };
    const Case cases[] = {{".png", "pngtopnm"}, {".tga", "tgatoppm"}, {".ppm", "pnmtopnm"}};
    for (const Case &c : cases) {
        const std::string ours = scratch(std::string("interop_ours") + c.suffix);
        ASSERT_EQ(save(ours, px, kW, kH, 0).result, 0) << c.suffix;

        Picture pil = pil_decode(ours);
        EXPECT_EQ(pil.w, kW) << c.suffix;
        EXPECT_EQ(pil.h, kH) << c.suffix;
        EXPECT_EQ(pil.px, opaque) << c.suffix << " through PIL";

        const std::string im = ours + ".im.ppm";
        // The PPM: prefix fixes the output format, and read_ppm accepts only the binary form with
        // a maximum of 255.
        ASSERT_EQ(run(concat(kConvert, " ", ours, " PPM:", im)), 0) << c.suffix;
        Picture p = read_ppm(im);
        EXPECT_EQ(p.w, kW) << c.suffix;
        EXPECT_EQ(p.px, opaque) << c.suffix << " through ImageMagick";

        // Netpbm is optional here: if its reader is missing, only this third comparison is dropped
        // and the test still counts.
        if (have(std::string("/usr/bin/") + c.netpbm)) {
            const std::string nb = ours + ".netpbm.ppm";
            ASSERT_EQ(run(concat("/usr/bin/", c.netpbm, " ", ours, " > ", nb)), 0) << c.suffix;
            Picture q = read_ppm(nb);
            EXPECT_EQ(q.w, kW) << c.suffix;
            EXPECT_EQ(q.px, opaque) << c.suffix << " through " << c.netpbm;
        }
    }
}
