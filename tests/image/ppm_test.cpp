// PPM codec: header tokens, reader cases and messages, writer.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "image_impl.h"
#include "image_test_util.h"

using namespace qimra_test;

TEST(ImagePpm, HeaderTokens)
{
    struct Case {
        const char *name;
        std::string input;
        std::string token;
        int next;  // character left in the stream, EOF for none
    };
    const std::string long_word(70, 'a');
    const Case cases[] = {
        {"plain", "P6 12", "P6", '1'},
        {"skips_all_white_space_after", "640 \t\r\n\v\f480", "640", '4'},
        {"leading_space_ends_at_once", " 12", "", '1'},
        {"end_of_file", "255", "255", EOF},
        {"empty", "", "", EOF},
        {"comment_then_token", "# a comment\n640 480", "640", '4'},
        {"comment_ended_by_cr", "#c\r640 ", "640", EOF},
        {"comment_crlf", "#c\r\n640 1", "640", '1'},
        {"comment_blank_line", "#c\n\n640 1", "640", '1'},
        // The character after a comment joins the token unexamined.
        {"second_comment_joins", "#a\n#b\n7 8", "#b", '7'},
        {"space_after_comment_joins", "#a\n 5 6", " 5", '6'},
        {"comment_inside_token", "12#x\n3 4", "123", '4'},
        {"comment_to_end_of_file", "#only", "", EOF},
        {"comment_then_end_of_file", "#only\n", "", EOF},
        {"comment_blank_then_end", "#only\n\n", "", EOF},
        // 63 characters at most; the 64th is dropped.
        {"long", long_word + " x", std::string(63, 'a'), 'a'},
    };
    for (const Case &c : cases) {
        MemFile f(c.input);
        char buf[64];
        int n = qimra::read_to_wspace(f.fp, buf, sizeof buf);
        EXPECT_EQ(std::string(buf), c.token) << c.name;
        EXPECT_EQ(n, int(c.token.size())) << c.name;
        EXPECT_EQ(std::fgetc(f.fp), c.next) << c.name;
    }
}

TEST(ImagePpm, ReaderCases)
{
    struct Case {
        const char *name;
        std::string data;
        int w, h;                      // -1: null expected
        std::vector<uint32_t> pixels;  // when loaded
        std::string err;
    };
    const std::string px3 = "\x01\x02\x03";
    const Case cases[] = {
        {"minimal", "P6 1 1 255\n" + px3, 1, 1, {argb(255, 1, 2, 3)}, ""},
        {"comment_before_width",
         "P6\n# made by hand\n2 1\n255\n\x10\x20\x30\x40\x50\x60",
         2,
         1,
         {argb(255, 0x10, 0x20, 0x30), argb(255, 0x40, 0x50, 0x60)},
         ""},
        // the raster starts right after the one white-space byte that ends
        // the maximum value, whatever its bytes are
        {"first_byte_newline", std::string("P6 1 1 255\n\n\x20\x09", 14), 1, 1, {argb(255, 10, 32, 9)}, ""},
        {"first_byte_space", "P6 1 1 255  \x0d\x0c", 1, 1, {argb(255, 32, 13, 12)}, ""},
        {"leading_digits_count", "P6 1x 1y 255z\n" + px3, 1, 1, {argb(255, 1, 2, 3)}, ""},
        {"max_65535",
         std::string("P6 1 1 65535\n\0\0\0\0\0\0", 19),
         -1,
         -1,
         {},
         "load_ppm: invalid or unsupported max value: 65535\n"},
        {"max_not_a_number", "P6 1 1 abc\n" + px3, -1, -1, {}, "load_ppm: invalid or unsupported max value: abc\n"},
        {"max_missing", "P6 1 1", -1, -1, {}, ""},
        {"width_not_a_number", "P6 x 1 255\n" + px3, -1, -1, {}, "load_ppm: invalid width: x\n"},
        {"width_negative", "P6 -1 1 255\n" + px3, -1, -1, {}, "load_ppm: invalid width: -1\n"},
        {"height_not_a_number", "P6 1 #\nx 255\n" + px3, -1, -1, {}, "load_ppm: invalid height: x\n"},
        {"width_missing", "P6", -1, -1, {}, ""},
        {"height_missing", "P6 1 ", -1, -1, {}, ""},
        {"short_raster", "P6 2 1 255\n\x01\x02\x03\x04\x05", -1, -1, {}, "load_ppm: EOF while reading pixel data\n"},
        {"no_raster", "P6 2 2 255\n", -1, -1, {}, "load_ppm: EOF while reading pixel data\n"},
        // sizes beyond the pixel cap, or beyond int, fail like an allocation
        // sizes refused before anything is allocated, with the reason
        {"huge",
         "P6 100000 100000 255\n" + px3,
         -1,
         -1,
         {},
         "!the image is 100000 x 100000 pixels, more than the 4194304 pixels allowed"},
        {"beyond_int",
         "P6 99999999999999999999 1 255\n" + px3,
         -1,
         -1,
         {},
         "!the image is 2147483647 x 1 pixels, more than the 4194304 pixels allowed"},
        {"zero_width", "P6 0 5 255\n", -1, -1, {}, "!the image is 0 x 5 pixels: it has no pixels"},
        // a raster the file cannot hold is not allocated for
        {"claims_more_than_it_has", "P6 2048 2048 255\n" + px3, -1, -1, {}, "load_ppm: EOF while reading pixel data\n"},
    };
    for (const Case &c : cases) {
        Loaded r = load_bytes(std::string("ppm_") + c.name + ".ppm", c.data);
        // "!" marks the front end's refusal; the others are the reader's
        // own messages, after the file's name
        EXPECT_EQ(r.err, c.err.rfind('!', 0) == 0 ? r.refused("PPM", c.err.substr(1)) : r.said(c.err)) << c.name;
        if (c.w < 0) {
            EXPECT_FALSE(r) << c.name;
            continue;
        }
        ASSERT_TRUE(r) << c.name;
        EXPECT_EQ(r.w, c.w) << c.name;
        EXPECT_EQ(r.h, c.h) << c.name;
        EXPECT_EQ(r.all(), c.pixels) << c.name;
    }
}

TEST(ImagePpm, ProbeWantsP6)
{
    struct Case {
        std::string data;
        bool accepted;
    };
    const Case cases[] = {{"P6", true},  {"P6\n1 1\n", true}, {"P3\n", false},
                          {"P5", false}, {"p6", false},       {"6P", false}};
    for (const Case &c : cases) {
        MemFile f(c.data);
        EXPECT_EQ(qimra::check_ppm(f.fp) != 0, c.accepted) << c.data;
    }
    // It reads the second byte only when the first one is "P".
    MemFile a("Q6");
    qimra::check_ppm(a.fp);
    EXPECT_EQ(std::ftell(a.fp), 1);
    MemFile b("P3");
    qimra::check_ppm(b.fp);
    EXPECT_EQ(std::ftell(b.fp), 2);
}

TEST(ImagePpm, WriterLayout)
{
    const std::vector<uint32_t> px = {argb(7, 1, 2, 3), argb(8, 4, 5, 6), argb(0, 250, 10, 32)};
    const std::string path = scratch("ppm_written.ppm");
    ASSERT_EQ(save(path, px, 3, 1, 4).result, 0);
    const Bytes f = read_file(path);
    const std::string want = std::string("P6\n3 1\n255\n") + "\x01\x02\x03\x04\x05\x06\xfa\x0a\x20";
    EXPECT_EQ(std::string(f.begin(), f.end()), want);
}
