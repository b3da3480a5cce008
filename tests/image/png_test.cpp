// PNG codec: reader on every colour type, writer output, library errors.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstring>
#include <string>

#include "image_impl.h"
#include "image_test_util.h"

using namespace qimra_test;

namespace {

// Writes a PNG through libpng directly (independent of our writer). `rows`
// holds the raw samples of each row, big-endian for 16-bit depths.
void write_png(const std::string &path, int w, int h, int depth, int ctype, int interlace,
               const std::vector<Bytes> &rows)
{
    FILE *fp = std::fopen(path.c_str(), "wb");
    // A failed ASSERT in a void helper returns from the helper only, so the calling test still
    // runs on after it.
    ASSERT_NE(fp, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // With no error handlers given, libpng reports a failure by jumping back to this point, where
    // setjmp then returns nonzero and the assertion ends the helper. It has to stand before the
    // calls below, since any of them may jump.
    ASSERT_EQ(setjmp(png_jmpbuf(png)), 0);
    png_init_io(png, fp);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), depth, ctype, interlace, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // A palette file must have its PLTE chunk before the pixel data. Samples are then indices into
    // these two entries, so the row {0, 1} of the palette case means red, blue.
    if (ctype == PNG_COLOR_TYPE_PALETTE) {
        png_color pal[2] = {{255, 0, 0}, {0, 0, 255}};
        png_set_PLTE(png, info, pal, 2);
    }
    std::vector<png_bytep> ptrs;
    ptrs.reserve(rows.size());
    for (const Bytes &r : rows) {
        // Only pointers are collected here, so `rows` must stay alive and unchanged until
        // png_write_png returns. The cast is there because libpng's row type is not const.
        ptrs.push_back(const_cast<png_bytep>(r.data()));
    }
    png_set_rows(png, info, ptrs.data());
    // The identity transform writes samples exactly as they are given, with no byte swapping or
    // channel reordering. For Adam7 files libpng splits the full rows into passes itself.
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(fp);
}

// Rows of an RGB or RGBA picture as file samples (R, G, B [, A]).
std::vector<Bytes> sample_rows(const std::vector<uint32_t> &px, int w, int h, bool alpha, bool wide = false)
{
    std::vector<Bytes> rows;
    for (int y = 0; y < h; y++) {
        Bytes r;
        for (int x = 0; x < w; x++) {
            uint32_t p = px[size_t(y) * size_t(w) + size_t(x)];
            // Pixels are packed as 0xAARRGGBB. Alpha goes last in the array so that the loop below
            // can leave it out by stopping after three channels.
            unsigned ch[4] = {(p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff, p >> 24};
            for (int c = 0; c < (alpha ? 4 : 3); c++) {
                r.push_back(static_cast<unsigned char>(ch[c]));
                if (wide) {
                    // Writing the byte twice makes a 16-bit sample whose high and low halves
                    // agree: 0x12 becomes 0x1212, which is 18 * 257 = 4626.
                    r.push_back(static_cast<unsigned char>(ch[c]));  // v * 257
                }
            }
        }
        rows.push_back(r);
    }
    return rows;
}

struct Chunk {
    std::string type;
    Bytes data;
};

// Splits a PNG into its chunks, starting after the 8-byte signature. A chunk takes 4 bytes of
// big-endian length, 4 of type, the data and 4 of CRC, so IHDR with 13 data bytes runs from 8 to
// 33. CRCs are skipped, not checked.
std::vector<Chunk> chunks(const Bytes &file)
{
    std::vector<Chunk> out;
    size_t at = 8;
    while (at + 12 <= file.size()) {
        size_t len =
            (size_t(file[at]) << 24) | (size_t(file[at + 1]) << 16) | (size_t(file[at + 2]) << 8) | file[at + 3];
        std::string type(file.begin() + long(at) + 4, file.begin() + long(at) + 8);
        // A length that reaches past the end of the file stops the walk before the data is copied;
        // the incomplete chunk is not listed.
        if (at + 12 + len > file.size()) {
            break;
        }
        out.push_back({type, Bytes(file.begin() + long(at) + 8, file.begin() + long(at + 8 + len))});
        at += 12 + len;
    }
    return out;
}

}  // namespace

TEST(ImagePng, TrueColourFilesLoadInEveryVariant)
{
    struct Case {
        const char *name;
        bool alpha;
        int interlace;
        bool wide;
    };
    const Case cases[] = {
        {"rgb", false, PNG_INTERLACE_NONE, false},
        {"rgba", true, PNG_INTERLACE_NONE, false},
        {"rgb_adam7", false, PNG_INTERLACE_ADAM7, false},
        {"rgba_adam7", true, PNG_INTERLACE_ADAM7, false},
        // 16-bit samples are reduced to 8 bits (v * 257 gives back v)
        {"rgb16", false, PNG_INTERLACE_NONE, true},
        {"rgba16_adam7", true, PNG_INTERLACE_ADAM7, true},
    };
    // Neither side is a multiple of 8, so the Adam7 cases also have incomplete 8 x 8 tiles at the
    // right and bottom edges.
    const int w = 13, h = 9;
    for (const Case &c : cases) {
        const std::vector<uint32_t> px = test_picture(w, h, c.alpha);
        const std::string path = scratch(std::string("png_") + c.name + ".png");
        write_png(path, w, h, c.wide ? 16 : 8, c.alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, c.interlace,
                  sample_rows(px, w, h, c.alpha, c.wide));
        Loaded r = load(path);
        ASSERT_TRUE(r) << c.name << r.err;
        EXPECT_EQ(r.err, "") << c.name;
        EXPECT_EQ(r.w, w);
        EXPECT_EQ(r.h, h);
        EXPECT_EQ(r.all(), px) << c.name;
    }
}

TEST(ImagePng, PaletteAndGreyFilesGiveNullSilently)
{
    // `row` holds the raw bytes of one row of two pixels: one byte per pixel for palette and grey,
    // two for grey16 (a 16-bit sample) and grey_alpha (grey, then alpha).
    struct Case {
        const char *name;
        int ctype;
        int depth;
        Bytes row;
    };
    const Case cases[] = {
        {"palette", PNG_COLOR_TYPE_PALETTE, 8, {0, 1}},
        {"grey", PNG_COLOR_TYPE_GRAY, 8, {0, 200}},
        {"grey16", PNG_COLOR_TYPE_GRAY, 16, {0, 1, 2, 3}},
        {"grey_alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, {0, 1, 2, 3}},
    };
    for (const Case &c : cases) {
        const std::string path = scratch(std::string("png_") + c.name + ".png");
        write_png(path, 2, 1, c.depth, c.ctype, PNG_INTERLACE_NONE, {c.row});
        Loaded r = load(path);
        EXPECT_FALSE(r) << c.name;
        // An unsupported colour type is told from a corrupt file by this empty message: both give
        // null, but corruption also brings a libpng error.
        EXPECT_EQ(r.err, "") << c.name;
    }
}

TEST(ImagePng, WriterEmitsRgbWithTheSoftwareTextAfterTheHeader)
{
    const std::vector<uint32_t> px = test_picture(7, 5, true);
    const std::string path = scratch("png_written.png");
    ASSERT_EQ(save(path, px, 7, 5, 1).result, 0);
    const Bytes file = read_file(path);
    std::vector<Chunk> cs = chunks(file);
    // Guards the indexing of the first three chunks and of the last one below.
    ASSERT_GE(cs.size(), 4u);
    EXPECT_EQ(cs[0].type, "IHDR");
    ASSERT_EQ(cs[0].data.size(), 13u);
    // Sizes are 4-byte big-endian, width at 0 and height at 4, so bytes 3 and 7 are the low bytes.
    EXPECT_EQ(cs[0].data[3], 7);
    EXPECT_EQ(cs[0].data[7], 5);
    EXPECT_EQ(cs[0].data[8], 8);   // bit depth
    EXPECT_EQ(cs[0].data[9], 2);   // RGB
    EXPECT_EQ(cs[0].data[12], 0);  // no interlacing
    EXPECT_EQ(cs[1].type, "tEXt");
    // The explicit length keeps the zero byte between keyword and text, where a plain C string
    // would end: 8 + 1 + 8 = 17.
    EXPECT_EQ(std::string(cs[1].data.begin(), cs[1].data.end()), std::string("Software\0libqimra", 17));
    EXPECT_EQ(cs[2].type, "IDAT");
    EXPECT_EQ(cs.back().type, "IEND");
    // The check on the last chunk would miss an extra IEND earlier in the file, hence the count.
    int iends = 0;
    for (const Chunk &c : cs) {
        iends += c.type == "IEND";
    }
    EXPECT_EQ(iends, 1);

    // Alpha is not written: it comes back as 255.
    Loaded r = load(path);
    ASSERT_TRUE(r);
    for (size_t i = 0; i < px.size(); i++) {
        EXPECT_EQ(r.all()[i], px[i] | 0xff000000u) << i;
    }
}

TEST(ImagePng, CorruptFilesGiveNullWithTheLibraryMessage)
{
    const std::vector<uint32_t> px = test_picture(16, 16);
    const std::string path = scratch("png_good.png");
    ASSERT_EQ(save(path, px, 16, 16, 1).result, 0);
    const Bytes good = read_file(path);
    std::vector<Chunk> cs = chunks(good);

    struct Case {
        const char *name;
        Bytes data;
    };
    Bytes bad_crc = good;
    // 8 bytes of signature, 8 of length and type and 13 of data put the first CRC byte at offset
    // 29.
    bad_crc[8 + 8 + 13] ^= 0xff;  // IHDR's CRC
    Bytes truncated(good.begin(), good.begin() + long(good.size() / 2));
    // An IEND chunk has no data, so it is exactly 12 bytes long.
    Bytes no_iend(good.begin(), good.end() - 12);
    Bytes garbage_idat = good;
    // Signature, the 25-byte IHDR chunk, the text chunk and IDAT's length and type come first: 8 +
    // 25 + 12 + 17 + 8 = 70. This relies on the chunk order that the writer test checks; another
    // chunk before IDAT would move the damage elsewhere.
    size_t idat_at = 8 + 25 + 12 + cs[1].data.size() + 8;
    for (size_t i = idat_at; i < idat_at + 8; i++) {
        garbage_idat[i] ^= 0x5a;
    }
    const Case cases[] = {
        {"bad_crc", bad_crc},
        {"truncated", truncated},
        {"no_iend", no_iend},
        {"garbage_idat", garbage_idat},
        {"signature_only", Bytes(good.begin(), good.begin() + 8)},
    };
    for (const Case &c : cases) {
        Loaded r = load_bytes(std::string("png_") + c.name + ".png", c.data);
        EXPECT_FALSE(r) << c.name;
        EXPECT_NE(r.err.find("libpng error: "), std::string::npos) << c.name << ": " << r.err;
    }
}

TEST(ImagePng, HugeDimensionsAreRefusedBeforeAnyPixelIsAllocated)
{
    // A valid header for 1,000,000 x 1,000,000 RGBA (the most libpng allows)
    // and 5000 x 4000 (over the pixel cap), followed by a tiny IDAT.
    for (uint32_t dims : {1000000u, 5000u}) {
        // 5000 x 4000 is 20,000,000 pixels, a size libpng itself accepts, so that case depends on
        // the pixel cap of 4194304.
        png_uint_32 w = dims, h = dims == 5000u ? 4000u : dims;
        unsigned char ihdr[13] = {static_cast<unsigned char>(w >> 24),
                                  static_cast<unsigned char>(w >> 16),
                                  static_cast<unsigned char>(w >> 8),
                                  static_cast<unsigned char>(w),
                                  static_cast<unsigned char>(h >> 24),
                                  static_cast<unsigned char>(h >> 16),
                                  static_cast<unsigned char>(h >> 8),
                                  static_cast<unsigned char>(h),
                                  8,
                                  6,
                                  0,
                                  0,
                                  0};
        Bytes file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
        for (unsigned char b : ihdr) {
            file.push_back(b);
        }
        // A chunk's CRC covers its type and data but not its length. The second call continues
        // from the first one's value.
        uLong crc = crc32(0, reinterpret_cast<const Bytef *>("IHDR"), 4);
        crc = crc32(crc, ihdr, 13);
        for (int s = 24; s >= 0; s -= 8) {
            file.push_back(static_cast<unsigned char>(crc >> s));
        }
        // IDAT holding a few zero bytes, then IEND
        unsigned char raw[16] = {};
        unsigned char z[64];
        uLongf zlen = sizeof z;
        // `zlen` is the buffer's capacity on entry and the compressed size on return. It cannot
        // exceed 64, so the chunk length below needs only its lowest byte.
        ASSERT_EQ(compress(z, &zlen, raw, sizeof raw), Z_OK);
        file.push_back(0);
        file.push_back(0);
        file.push_back(0);
        file.push_back(static_cast<unsigned char>(zlen));
        const unsigned char idat[] = {'I', 'D', 'A', 'T'};
        for (unsigned char b : idat) {
            file.push_back(b);
        }
        for (uLongf i = 0; i < zlen; i++) {
            file.push_back(z[i]);
        }
        crc = crc32(crc32(0, idat, 4), z, uInt(zlen));
        for (int s = 24; s >= 0; s -= 8) {
            file.push_back(static_cast<unsigned char>(crc >> s));
        }
        // With no data to cover, IEND's CRC is the same in every PNG and can be written out.
        const unsigned char tail[] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xae, 0x42, 0x60, 0x82};
        for (unsigned char b : tail) {
            file.push_back(b);
        }
        Loaded r = load_bytes("png_huge.png", file);
        EXPECT_FALSE(r) << dims;
        // Only the start of the message is compared, up to the digits of the width.
        EXPECT_NE(r.err.find("the image is " + std::to_string(dims)), std::string::npos) << r.err;
    }
}

TEST(ImagePng, WriterRefusesImpossibleSizes)
{
    // One pixel is enough for both calls, because the sizes are refused before pixels matter.
    const std::vector<uint32_t> px = test_picture(1, 1);
    EXPECT_EQ(save(scratch("png_neg.png"), px, -1, 1, 1).result, -1);
    Saved zero = save(scratch("png_zero.png"), px, 0, 0, 1);
    EXPECT_EQ(zero.result, -1);
    EXPECT_NE(zero.err.find("libpng error"), std::string::npos) << zero.err;
}
