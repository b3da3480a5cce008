// JPEG reader: JFIF files of each kind, non-JFIF files, corrupt streams.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <jpeglib.h>

#include "image_impl.h"
#include "image_test_util.h"

using namespace qimra_test;

namespace {

enum class Kind { baseline, progressive, grey, exif_only };

// Writes a w x h JPEG through libjpeg directly: 16 x 16 blocks of flat colour
// (so the decoded values are close to the source) at quality 95.
void write_jpeg(const std::string &path, int w, int h, Kind kind)
{
    FILE *fp = std::fopen(path.c_str(), "wb");
    ASSERT_NE(fp, nullptr);
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, fp);
    c.image_width = JDIMENSION(w);
    c.image_height = JDIMENSION(h);
    c.input_components = kind == Kind::grey ? 1 : 3;
    c.in_color_space = kind == Kind::grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 95, TRUE);
    for (int i = 0; i < c.num_components; i++) {
        c.comp_info[i].h_samp_factor = 1;  // no chroma subsampling
        c.comp_info[i].v_samp_factor = 1;
    }
    if (kind == Kind::progressive) {
        jpeg_simple_progression(&c);
    }
    if (kind == Kind::exif_only) {
        c.write_JFIF_header = FALSE;
    }
    jpeg_start_compress(&c, TRUE);
    if (kind == Kind::exif_only) {
        const char exif[] = "Exif\0\0MM\0*\0\0\0\x08\0\0";
        jpeg_write_marker(&c, JPEG_APP0 + 1, reinterpret_cast<const JOCTET *>(exif), sizeof exif - 1);
    }
    std::vector<unsigned char> row(size_t(w) * 3);
    while (c.next_scanline < c.image_height) {
        int y = int(c.next_scanline);
        for (int x = 0; x < w; x++) {
            unsigned v = unsigned((x / 16) * 60 + (y / 16) * 90);
            unsigned char r = static_cast<unsigned char>(v), g = static_cast<unsigned char>(v * 3),
                          b = static_cast<unsigned char>(255 - v);
            if (kind == Kind::grey) {
                row[size_t(x)] = r;
            } else {
                row[3 * size_t(x)] = r;
                row[3 * size_t(x) + 1] = g;
                row[3 * size_t(x) + 2] = b;
            }
        }
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&c, &p, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::fclose(fp);
}

uint32_t expected_block(int x, int y, bool grey)
{
    unsigned v = unsigned((x / 16) * 60 + (y / 16) * 90);
    unsigned r = v & 0xff;
    return grey ? argb(255, r, r, r) : argb(255, r, (v * 3) & 0xff, (255 - v) & 0xff);
}

int channel_distance(uint32_t a, uint32_t b)
{
    int d = 0;
    for (int s = 0; s < 32; s += 8) {
        int da = std::abs(int((a >> s) & 0xff) - int((b >> s) & 0xff));
        d = da > d ? da : d;
    }
    return d;
}

Bytes jfif_file(Kind kind, int w = 16, int h = 16)
{
    const std::string path = scratch("jpeg_source.jpg");
    write_jpeg(path, w, h, kind);
    return read_file(path);
}

// Offset of the first byte after marker 0xFF `m`, or 0.
size_t marker(const Bytes &f, unsigned char m)
{
    for (size_t i = 2; i + 1 < f.size(); i++) {
        if (f[i] == 0xff && f[i + 1] == m) {
            return i + 2;
        }
    }
    return 0;
}

}  // namespace

TEST(ImageJpeg, JfifFilesLoadAsOpaqueRgb)
{
    struct Case {
        const char *name;
        Kind kind;
    };
    const Case cases[] = {{"baseline", Kind::baseline}, {"progressive", Kind::progressive}, {"grey", Kind::grey}};
    const int w = 48, h = 32;
    for (const Case &c : cases) {
        const std::string path = scratch(std::string("jpeg_") + c.name + ".jpg");
        write_jpeg(path, w, h, c.kind);
        Loaded r = load(path);
        ASSERT_TRUE(r) << c.name << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.w, w);
        EXPECT_EQ(r.h, h);
        int worst = 0;
        for (int y = 0; y < h; y++) {
            for (int x = 0; x < w; x++) {
                EXPECT_EQ(r.at(x, y) >> 24, 255u);
                int d = channel_distance(r.at(x, y), expected_block(x, y, c.kind == Kind::grey));
                worst = d > worst ? d : worst;
            }
        }
        EXPECT_LE(worst, 4) << c.name;
    }
}

TEST(ImageJpeg, ExifOnlyFileIsNotRecognised)
{
    const std::string path = scratch("jpeg_exif.jpg");
    write_jpeg(path, 8, 8, Kind::exif_only);
    const Bytes f = read_file(path);
    ASSERT_EQ(f[3], 0xe1);
    MemFile m(f);
    EXPECT_EQ(qimra::check_jpeg(m.fp), 0);
    Loaded r = load(path);
    EXPECT_FALSE(r);
    EXPECT_NE(r.err.find(path + " is a JPEG file without a JFIF header"), std::string::npos) << r.err;
}

TEST(ImageJpeg, CorruptStreamsGiveNullWithTheLibraryMessageAndTheProcessGoesOn)
{
    const Bytes good = jfif_file(Kind::baseline);
    struct Case {
        const char *name;
        Bytes data;
        const char *message;  // part of libjpeg's text
    };
    Bytes probe_only(good.begin(), good.begin() + 10);
    Bytes header_only(good.begin(), good.begin() + long(marker(good, 0xda)) - 2);  // up to SOS
    Bytes zero_width = good;
    size_t sof = marker(good, 0xc0);
    ASSERT_NE(sof, 0u);
    zero_width[sof + 5] = 0;  // width, big-endian at SOF + 5
    zero_width[sof + 6] = 0;
    Bytes bad_huffman = good;
    size_t dht = marker(good, 0xc4);
    ASSERT_NE(dht, 0u);
    for (size_t i = dht + 3; i < dht + 19; i++) {
        bad_huffman[i] = 0xff;  // code counts far beyond what 16 bits hold
    }
    Bytes bad_precision = good;
    bad_precision[sof + 2] = 12;
    Bytes four_components = good;
    four_components[sof + 7] = 4;
    const Case cases[] = {
        {"probe_only", probe_only, "JPEG datastream contains no image"},
        {"header_only", header_only, "missing SOS marker"},
        {"zero_width", zero_width, "Empty JPEG image"},
        {"bad_huffman", bad_huffman, "Bogus Huffman table definition"},
        {"bad_precision", bad_precision, "Unsupported JPEG data precision 12"},
        {"four_components", four_components, ""},
    };
    for (const Case &c : cases) {
        const std::string name = std::string("jpeg_") + c.name + ".jpg";
        Loaded r = load_bytes(name, c.data);
        EXPECT_FALSE(r) << c.name;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": " << r.err;
        // one line that names the file and the format that failed, and no
        // other codec's complaint
        EXPECT_EQ(r.err.rfind("Image loading error: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(name + " as JPEG: "), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
        EXPECT_EQ(r.err.find("RGBE"), std::string::npos) << r.err;
    }
}

TEST(ImageJpeg, TruncatedScanDataLoadsWithTheLibraryWarning)
{
    // libjpeg treats a stream cut inside the scan as a warning and fills
    // the missing part; the reader returns that picture.
    const Bytes good = jfif_file(Kind::baseline, 64, 64);
    Bytes cut(good.begin(), good.begin() + long(good.size() - 40));
    Loaded r = load_bytes("jpeg_cut.jpg", cut);
    ASSERT_TRUE(r);
    EXPECT_EQ(r.w, 64);
    EXPECT_NE(r.err.find("Premature end of JPEG file"), std::string::npos) << r.err;
}

TEST(ImageJpeg, HugeDimensionsAreRefused)
{
    Bytes huge = jfif_file(Kind::baseline);
    size_t sof = marker(huge, 0xc0);
    ASSERT_NE(sof, 0u);
    // 65000 x 65000 pixels: far over the pixel cap, and over int range as
    // a byte count.
    huge[sof + 3] = 0xfd;
    huge[sof + 4] = 0xe8;
    huge[sof + 5] = 0xfd;
    huge[sof + 6] = 0xe8;
    Loaded r = load_bytes("jpeg_huge.jpg", huge);
    EXPECT_FALSE(r);
    EXPECT_EQ(r.err, r.refused("JPEG", "the image is 65000 x 65000 pixels, more than the 4194304 pixels allowed"));
}

TEST(ImageJpeg, ManyFailedLoadsInARowKeepWorking)
{
    // Each failure unwinds out of libjpeg; the next call starts clean.
    const Bytes good = jfif_file(Kind::baseline);
    Bytes bad = good;
    bad[marker(good, 0xc0) + 2] = 12;
    const std::string good_path = scratch("jpeg_again_good.jpg");
    const std::string bad_path = scratch("jpeg_again_bad.jpg");
    write_file(good_path, good);
    write_file(bad_path, bad);
    for (int i = 0; i < 20; i++) {
        EXPECT_FALSE(load(bad_path));
        EXPECT_TRUE(load(good_path));
    }
}

namespace {

// The progressive file with everything after its first scan (tables and
// further scans) repeated `times` more times before the end marker.
Bytes repeat_scans(const Bytes &f, int times)
{
    size_t sos = marker(f, 0xda) - 2;
    size_t len = (size_t(f[sos + 2]) << 8) | f[sos + 3];
    size_t next = sos + 2 + len;
    while (!(f[next] == 0xff && f[next + 1] != 0 && (f[next + 1] < 0xd0 || f[next + 1] > 0xd7))) {
        next++;
    }
    const size_t eoi = f.size() - 2;
    Bytes out(f.begin(), f.begin() + long(eoi));
    for (int i = 0; i < times; i++) {
        out.insert(out.end(), f.begin() + long(next), f.begin() + long(eoi));
    }
    out.push_back(0xff);
    out.push_back(0xd9);
    return out;
}

int count_scans(const Bytes &f)
{
    int n = 0;
    for (size_t i = 0; i + 1 < f.size(); i++) {
        n += f[i] == 0xff && f[i + 1] == 0xda;
    }
    return n;
}

}  // namespace

TEST(ImageJpeg, ProgressiveFilesWithThousandsOfScansAreRefused)
{
    // Each scan is a pass over the whole image: a small file of thousands of
    // scans over a large image would take minutes. Up to 1000 scans load.
    const Bytes f = jfif_file(Kind::progressive, 16, 16);
    const int per_copy = count_scans(f) - 1;
    ASSERT_GT(per_copy, 3);
    const Bytes few = repeat_scans(f, 990 / per_copy - 1);
    const Bytes many = repeat_scans(f, 1000 / per_copy + 1);
    ASSERT_LE(count_scans(few), 1000);
    ASSERT_GT(count_scans(many), 1000);
    Loaded ok = load_bytes("jpeg_few_scans.jpg", few);
    EXPECT_TRUE(ok) << ok.err;
    Loaded bad = load_bytes("jpeg_many_scans.jpg", many);
    EXPECT_FALSE(bad);
    EXPECT_NE(bad.err.find("load_jpeg: more than 1000 scans, giving up\n"), std::string::npos) << bad.err;
}
