// TGA codec: probe, both row orders, run-length packets, short files,
// writer layout and failures.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "image_impl.h"
#include "image_test_util.h"

using namespace qimra_test;

namespace {

// Builds TGA files in memory, loads them and compares the decoded pixels with the picture they
// came from; the last two tests run the writer instead. A TgaSpec picks the variant, and tga_file
// chains tga_header, stored_order, raw pixels or rle_body, and put_footer. Pictures are lists of
// 0xAARRGGBB words, top row first, and stored_order does the row flipping for bottom-first files.
// Tests of short or odd files call the header and footer helpers directly, so that they control
// how much pixel data lies between.
struct TgaSpec {
    int type = 2;
    bool top_first = true;
    bool alpha = false;
    int idlen = 0;
    int cmap_type = 0;
    int cmap_len = 0;
    int cmap_entry_sz = 0;
};

// Low byte first, as TGA stores its 16-bit fields: 2049 (0x0801) becomes 01 08. Bits above the
// sixteenth are dropped.
void put16(Bytes &b, unsigned v)
{
    b.push_back(static_cast<unsigned char>(v & 0xff));
    b.push_back(static_cast<unsigned char>(v >> 8));
}

// Returns the 18 fixed bytes plus the id text and colour map, so pixel data can be appended
// straight after. The same numbers fill the length fields and drive the filler loops, which keeps
// the header true to the bytes behind it.
Bytes tga_header(const TgaSpec &s, int w, int h)
{
    Bytes b = {static_cast<unsigned char>(s.idlen), static_cast<unsigned char>(s.cmap_type),
               static_cast<unsigned char>(s.type)};
    // Index of the first colour map entry.
    put16(b, 0);
    put16(b, unsigned(s.cmap_len));
    b.push_back(static_cast<unsigned char>(s.cmap_entry_sz));
    // X and y origin, both zero.
    put16(b, 0);
    put16(b, 0);
    put16(b, unsigned(w));
    put16(b, unsigned(h));
    b.push_back(s.alpha ? 32 : 24);
    // Bit 5 says that the top row is stored first, and the low bits give the number of alpha bits.
    // A top-first file with alpha gets 0x28.
    b.push_back(static_cast<unsigned char>((s.top_first ? 0x20 : 0) | (s.alpha ? 8 : 0)));
    for (int i = 0; i < s.idlen; i++) {
        b.push_back('i');
    }
    // The entry size is in bits: 3 entries of 24 bits give 9 filler bytes.
    for (int i = 0; i < s.cmap_len * s.cmap_entry_sz / 8; i++) {
        b.push_back('c');
    }
    return b;
}

// Stores blue, green, red, then alpha if wanted. Without alpha the top byte of p is lost, so a
// picture for a 24-bit file needs 255 there to compare equal after loading.
void put_pixel(Bytes &b, uint32_t p, bool alpha)
{
    b.push_back(static_cast<unsigned char>(p & 0xff));
    b.push_back(static_cast<unsigned char>((p >> 8) & 0xff));
    b.push_back(static_cast<unsigned char>((p >> 16) & 0xff));
    if (alpha) {
        b.push_back(static_cast<unsigned char>(p >> 24));
    }
}

// The 8 zero bytes are the two 32-bit offsets of the footer, pointing at nothing; with the
// signature the footer is 26 bytes long.
void put_footer(Bytes &b)
{
    for (int i = 0; i < 8; i++) {
        b.push_back(0);
    }
    const char sig[] = "TRUEVISION-XFILE.";
    b.insert(b.end(), sig, sig + 18);  // with the terminating zero
}

// The pixels in stored order (top or bottom row first).
std::vector<uint32_t> stored_order(const std::vector<uint32_t> &px, int w, int h, bool top_first)
{
    std::vector<uint32_t> out;
    for (int i = 0; i < h; i++) {
        // With h = 3 and the bottom row first, i = 0, 1, 2 picks rows 2, 1, 0. Doing this twice
        // restores the input, so the same function also turns loaded pixels back into stored
        // order.
        int y = top_first ? i : h - 1 - i;
        out.insert(out.end(), px.begin() + long(y) * w, px.begin() + long(y + 1) * w);
    }
    return out;
}

// Run-length body: runs of equal pixels up to 128 long (crossing rows),
// raw packets of up to 128 different pixels otherwise.
Bytes rle_body(const std::vector<uint32_t> &flat, bool alpha)
{
    Bytes b;
    // One pass of the outer loop emits one packet starting at i and moves i past it; an empty
    // input gives an empty body.
    size_t i = 0;
    while (i < flat.size()) {
        size_t j = i;
        // j stops on the last pixel of the run. Holding j - i to 127 limits a run to 128 pixels,
        // the most that the seven count bits can express.
        while (j + 1 < flat.size() && flat[j + 1] == flat[i] && j - i < 127) {
            j++;
        }
        if (j > i) {
            // Top bit set marks a run, and the rest is the length less one: 3 equal pixels give
            // 0x82 and then the pixel once.
            b.push_back(static_cast<unsigned char>(0x80 | (j - i)));
            put_pixel(b, flat[i], alpha);
            i = j + 1;
            continue;
        }
        size_t k = i;
        while (k + 1 < flat.size() && flat[k + 1] != flat[k] && k - i < 127) {
            k++;
        }
        // For A B C C the scan stops at k = 2, on the first C. Stepping back to 1 makes a raw
        // packet of A B and leaves C C to be packed as a run.
        if (k + 1 < flat.size() && k > i && flat[k + 1] == flat[k]) {
            k--;  // leave the start of the next run to it
        }
        // A clear top bit marks a raw packet; the count is again stored less one.
        b.push_back(static_cast<unsigned char>(k - i));
        for (size_t m = i; m <= k; m++) {
            put_pixel(b, flat[m], alpha);
        }
        i = k + 1;
    }
    return b;
}

Bytes tga_file(const TgaSpec &s, const std::vector<uint32_t> &px, int w, int h)
{
    Bytes b = tga_header(s, w, h);
    // Rows are reordered before packing, so runs cross row ends in the order of the file, not of
    // the picture.
    std::vector<uint32_t> flat = stored_order(px, w, h, s.top_first);
    if (s.type == 10) {
        Bytes body = rle_body(flat, s.alpha);
        b.insert(b.end(), body.begin(), body.end());
    } else {
        for (uint32_t p : flat) {
            put_pixel(b, p, s.alpha);
        }
    }
    put_footer(b);
    return b;
}

// A picture with long runs that cross row ends, and single pixels between.
std::vector<uint32_t> runny_picture(int w, int h, bool alpha)
{
    std::vector<uint32_t> px;
    for (int i = 0; i < w * h; i++) {
        // Blocks of seven pixels alternate between one repeated value and values that count up: i
        // = 0 to 6 give 0, 7 to 13 give themselves, 14 to 20 give 2. At a width of 129, the even
        // block from 126 to 132 crosses the first row end.
        unsigned v = unsigned(i / 7 % 2 == 0 ? i / 7 : i);
        // A different factor for each channel makes swapped channels show up.
        px.push_back(argb(alpha ? (v * 13) & 0xff : 255, (v * 3) & 0xff, (v * 5) & 0xff, (v * 11) & 0xff));
    }
    return px;
}

}  // namespace

TEST(ImageTga, TrueColourFilesLoadTopRowFirstInEveryVariant)
{
    struct Case {
        const char *name;
        TgaSpec spec;
    };
    auto spec = [](int type, bool top, bool alpha, int idlen = 0, int cmap = 0) {
        TgaSpec s;
        s.type = type;
        s.top_first = top;
        s.alpha = alpha;
        s.idlen = idlen;
        s.cmap_type = cmap ? 1 : 0;
        s.cmap_len = cmap;
        s.cmap_entry_sz = cmap ? 24 : 0;
        return s;
    };
    // The last two cases put 5 + 9 and 200 + 768 bytes between header and pixels; a loader that
    // fails to skip them would decode them as pixels.
    const Case cases[] = {
        {"plain_top", spec(2, true, false)},
        {"plain_bottom", spec(2, false, false)},
        {"plain_bottom_alpha", spec(2, false, true)},
        {"rle_top", spec(10, true, false)},
        {"rle_bottom", spec(10, false, false)},
        {"rle_top_alpha", spec(10, true, true)},
        {"with_id_and_colour_map", spec(2, true, false, 5, 3)},
        {"rle_with_id_and_colour_map", spec(10, false, true, 200, 256)},
    };
    // 129 pixels per row: runs and raw packets of 128 cross the row ends
    const int w = 129, h = 5;
    for (const Case &c : cases) {
        const std::vector<uint32_t> px = runny_picture(w, h, c.spec.alpha);
        Loaded r = load_bytes(std::string("tga_") + c.name + ".tga", tga_file(c.spec, px, w, h));
        // The checks below need a loaded image, so a failed load ends the whole test, later cases
        // included.
        ASSERT_TRUE(r) << c.name << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.w, w);
        EXPECT_EQ(r.h, h);
        EXPECT_EQ(r.all(), px) << c.name;
    }
}

TEST(ImageTga, RunLengthFileLoadsLikeTheSameImageUncompressed)
{
    const int w = 10, h = 6;
    std::vector<uint32_t> px(size_t(w * h), argb(255, 1, 2, 3));
    for (int i = 15; i < 40; i++) {
        px[size_t(i)] = argb(255, 9, 8, 7);  // one run over rows 1 to 3
    }
    // A lone pixel inside a run. The body becomes runs of 15, 25 and 10, a raw packet for pixel 50
    // and a run of 9, with packet bytes 0x8e, 0x98, 0x89, 0x00 and 0x88.
    px[50] = argb(255, 200, 100, 0);
    TgaSpec plain, rle;
    rle.type = 10;
    Loaded a = load_bytes("tga_same_plain.tga", tga_file(plain, px, w, h));
    Loaded b = load_bytes("tga_same_rle.tga", tga_file(rle, px, w, h));
    ASSERT_TRUE(a);
    ASSERT_TRUE(b);
    EXPECT_EQ(a.all(), b.all());
    // Catches the case where both decoders go wrong in the same way.
    EXPECT_EQ(b.all(), px);
}

TEST(ImageTga, OnlyTrueColourTypesAreRead)
{
    // No image, colour-mapped and grey, then the run-length forms of the last two. The files carry
    // a footer, so they are recognised as TGA and it is the type that gets them refused.
    for (int type : {0, 1, 3, 9, 11}) {
        TgaSpec s;
        s.type = type;
        Bytes f = tga_header(s, 2, 2);
        for (int i = 0; i < 4; i++) {
            f.push_back(0);
        }
        put_footer(f);
        Loaded r = load_bytes("tga_type.tga", f);
        EXPECT_FALSE(r) << type;
        EXPECT_EQ(r.err, r.said("only true color tga images supported\n")) << type;
    }
}

TEST(ImageTga, FilesWithoutTheFooterAreNotRecognised)
{
    TgaSpec s;
    Bytes f = tga_file(s, test_picture(3, 3), 3, 3);
    // Removes exactly the footer and leaves header and pixels whole. TGA has no magic number at
    // its start, so the probe goes by the signature at the end.
    f.resize(f.size() - 26);
    MemFile m(f);
    EXPECT_EQ(qimra::check_tga(m.fp), 0);
    // Only the 17 signature characters count, not the byte after them.
    Bytes g = tga_file(s, test_picture(3, 3), 3, 3);
    g.back() = 'x';
    MemFile n(g);
    EXPECT_NE(qimra::check_tga(n.fp), 0);
}

TEST(ImageTga, ShortFilesLeaveTheUnreadPixelsZero)
{
    const int w = 6, h = 4;
    const std::vector<uint32_t> px = runny_picture(w, h, false);
    struct Case {
        const char *name;
        TgaSpec spec;
        int pixels_present;  // how many pixels the data really holds
    };
    TgaSpec plain_top, plain_bottom, rle_top;
    plain_bottom.top_first = false;
    rle_top.type = 10;
    // The plain cases hold 9 of 24 pixels: one row of 6 and half of the next. The run-length case
    // holds none, so its packets are made of footer bytes alone.
    const Case cases[] = {
        {"plain_top", plain_top, 9},
        {"plain_bottom", plain_bottom, 9},
        {"rle_top", rle_top, 0},
    };
    for (const Case &c : cases) {
        Bytes f = tga_header(c.spec, w, h);
        std::vector<uint32_t> flat = stored_order(px, w, h, c.spec.top_first);
        for (int i = 0; i < c.pixels_present; i++) {
            put_pixel(f, flat[size_t(i)], false);
        }
        // The footer follows right away, so its 26 bytes are read as 8 more
        // pixels and the file ends inside the next one (2 bytes in).
        put_footer(f);
        Loaded r = load_bytes(std::string("tga_short_") + c.name + ".tga", f);
        ASSERT_TRUE(r) << c.name;
        // Back in stored order, index i means the i-th pixel read, whichever row came first.
        std::vector<uint32_t> got = stored_order(r.all(), w, h, c.spec.top_first);
        // In the plain cases 0 to 8 must match the picture, 9 to 16 come from the footer, and 17
        // to 23 must be zero. Pixel 17 gets two of its three bytes and still counts as unread.
        for (size_t i = 0; i < got.size(); i++) {
            if (int(i) < c.pixels_present) {
                EXPECT_EQ(got[i], flat[i]) << c.name << " " << i;
            } else if (c.spec.type == 2 && int(i) < c.pixels_present + 8) {
                continue;  // footer bytes read as pixels
            } else if (c.spec.type == 2) {
                // Unread pixels are zero in alpha too, which tells them from black pixels of a
                // 24-bit file, read as 0xff000000.
                EXPECT_EQ(got[i], 0u) << c.name << " " << i;
            }
        }
        // The 8 zero bytes form two packets of 1 + 3 bytes, so 'T' (84) falls where a packet byte
        // is due and announces 85 pixels.
        if (c.spec.type == 10) {
            // Footer bytes read as packets: two raw packets of one zero
            // pixel, then 'T' (a raw packet of 85) whose pixels "RUE", "VIS",
            // "ION", "-XF", "ILE" are read before the file ends.
            EXPECT_EQ(got[0], 0xff000000u);
            EXPECT_EQ(got[1], 0xff000000u);
            // 'R' is stored first and so lands in blue, 'E' in red. "ILE" is the fifth pixel of
            // this packet, index 6; the '.' and the final zero are too few for another.
            EXPECT_EQ(got[2], argb(255, 'E', 'U', 'R'));
            EXPECT_EQ(got[6], argb(255, 'E', 'L', 'I'));
            for (size_t i = 7; i < got.size(); i++) {
                EXPECT_EQ(got[i], 0u) << c.name << " " << i;
            }
        }
    }
    // Nothing but the header and the footer: the footer's 26 bytes make 8
    // pixels, all others are zero.
    TgaSpec s;
    Bytes f = tga_header(s, 100, 100);
    put_footer(f);
    Loaded r = load_bytes("tga_header_and_footer.tga", f);
    ASSERT_TRUE(r);
    std::vector<uint32_t> all = r.all();
    for (size_t i = 8; i < all.size(); i++) {
        ASSERT_EQ(all[i], 0u) << i;
    }
}

TEST(ImageTga, ImpossibleSizesAreRefusedWithTheSize)
{
    struct Case {
        int w, h;
        const char *why;
    };
    // zero sizes, and sizes over the pixel cap
    const Case cases[] = {
        {0, 5, "the image is 0 x 5 pixels: it has no pixels"},
        {5, 0, "the image is 5 x 0 pixels: it has no pixels"},
        {65535, 65535, "the image is 65535 x 65535 pixels, more than the 4194304 pixels allowed"},
        {5000, 4000, "the image is 5000 x 4000 pixels, more than the 4194304 pixels allowed"},
        {2049, 2048, "the image is 2049 x 2048 pixels, more than the 4194304 pixels allowed"},
    };
    // The cap is 2048 x 2048 = 4194304 pixels, and 2049 x 2048 exceeds it by a single column.
    // 65535 x 65535 is 4294836225, more than a signed 32-bit product can hold.
    for (const Case &c : cases) {
        TgaSpec s;
        Bytes f = tga_header(s, c.w, c.h);
        put_footer(f);
        Loaded r = load_bytes("tga_size.tga", f);
        EXPECT_FALSE(r) << c.w << "x" << c.h;
        EXPECT_EQ(r.err, r.refused("TGA", c.why));
    }
    // The largest accepted size still loads.
    TgaSpec s;
    // The cap itself is allowed. With hardly any pixel data behind the header, this also relies on
    // short files being accepted.
    Bytes f = tga_header(s, 2048, 2048);
    put_footer(f);
    Loaded big = load_bytes("tga_cap.tga", f);
    ASSERT_TRUE(big);
    EXPECT_EQ(big.w, 2048);
}

TEST(ImageTga, HeaderCutShortGivesNullSilently)
{
    TgaSpec s;
    Bytes hdr = tga_header(s, 2, 2);
    // A file of 18 bytes whose end is also the signature would need the
    // header to be the footer; instead give load_tga a short stream directly.
    for (size_t n : {0u, 5u, 17u}) {
        // An empty stream, one that stops inside the header, and one a single byte short of it.
        MemFile m(Bytes(hdr.begin(), hdr.begin() + long(n)));
        // No header can yield -1, as the size fields are unsigned 16-bit values, so finding it
        // afterwards shows that w was not written.
        int w = -1, h = -1;
        EXPECT_EQ(qimra::load_tga(m.fp, &w, &h), nullptr) << n;
        EXPECT_EQ(w, -1);
    }
}

TEST(ImageTga, WriterLayout)
{
    const int w = 5, h = 3;
    const std::vector<uint32_t> px = test_picture(w, h, true);
    const std::string path = scratch("tga_written.tga");
    ASSERT_EQ(save(path, px, w, h, 3).result, 0);
    const Bytes f = read_file(path);
    // 18 + 45 + 26 = 89 bytes: rows of 15 bytes follow each other without padding.
    ASSERT_EQ(f.size(), size_t(18 + 3 * w * h + 26));
    const Bytes hdr(f.begin(), f.begin() + 18);
    // Type 2, width 5, height 3, 24 bits and top row first, so the loop below can compare pixels
    // without flipping rows.
    const Bytes want = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 3, 0, 24, 0x20};
    EXPECT_EQ(hdr, want);
    for (int i = 0; i < w * h; i++) {
        uint32_t p = px[size_t(i)];
        EXPECT_EQ(f[size_t(18 + 3 * i)], p & 0xff);
        EXPECT_EQ(f[size_t(19 + 3 * i)], (p >> 8) & 0xff);
        EXPECT_EQ(f[size_t(20 + 3 * i)], (p >> 16) & 0xff);
    }
    const Bytes footer(f.end() - 26, f.end());
    Bytes want_footer(8, 0);
    const char sig[] = "TRUEVISION-XFILE.";
    want_footer.insert(want_footer.end(), sig, sig + 18);
    EXPECT_EQ(footer, want_footer);

    Loaded r = load(path);
    ASSERT_TRUE(r);
    for (size_t i = 0; i < px.size(); i++) {
        // The file holds no alpha, so the loader gives 255 whatever px had there.
        EXPECT_EQ(r.all()[i], px[i] | 0xff000000u);
    }
}

TEST(ImageTga, WriterRefusesSizesTheHeaderCannotHold)
{
    const std::vector<uint32_t> px(1);
    // 65536 is the first width that a 16-bit field cannot hold; -1 would turn into 65535 if it
    // were merely cut to 16 bits. The height of 0 means that px needs no real picture.
    for (int w : {-1, 65536}) {
        Saved s = save(scratch("tga_toolarge.tga"), px, w, 0, 3);
        EXPECT_EQ(s.result, -1) << w;
        EXPECT_NE(s.err.find("save_tga: image too large for tga"), std::string::npos) << s.err;
    }
}
