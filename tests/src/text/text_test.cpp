// Font atlas and text printing.
#include "gl_context.h"
#include "text.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <vorn/gl.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {

const std::string font_file = std::string(SCRAWLIX_DATA_DIR) + "/crayle.ttf";

std::vector<uint16_t> frame(int w, int h) { return frame_pixels(w, h); }

class TextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        use_frame_buffer(320, 240);
        fid = create_font(font_file.c_str(), 30);
        ASSERT_NE(fid, 0u);
        set_text_color(1, 1, 1, 1);
        set_text_pos(0, 0.5f);
    }
    void TearDown() override { delete_font(fid); }

    // Prints s on a cleared frame and returns the frame.
    std::vector<uint16_t> render(const char *s, float x, float y)
    {
        glClear(GL_COLOR_BUFFER_BIT);
        set_text_pos(x, y);
        print_string(s);
        return frame(320, 240);
    }

    unsigned int fid = 0;
};

TEST_F(TextTest, EmptyStringDrawsNothingAndKeepsThePen)
{
    set_text_pos(0.25f, 0.5f);
    EXPECT_EQ(print_string(""), 0.0f);
    float x, y;
    get_text_pos(&x, &y);
    EXPECT_EQ(x, 0.25f);
    EXPECT_EQ(y, 0.5f);
    for (uint16_t p : frame(320, 240)) ASSERT_EQ(p, 0);
    EXPECT_EQ(get_text_width(""), 0.0f);
}

TEST_F(TextTest, PrintingDrawsSomething)
{
    std::vector<uint16_t> f = render("Hello", 0.1f, 0.5f);
    size_t lit = 0;
    for (uint16_t p : f) lit += p != 0;
    EXPECT_GT(lit, 50u);
}

// Control characters and bytes above 126 print, advance and measure as a space.
TEST_F(TextTest, NonPrintableBytesActAsSpaces)
{
    const std::vector<uint16_t> ref = render("a b", 0.2f, 0.5f);
    float ref_x;
    get_text_pos(&ref_x, nullptr);
    for (const char *s : {"a\nb", "a\tb",
                          "a\x01"
                          "b",
                          "a\x7f"
                          "b",
                          "a\x80"
                          "b",
                          "a\xff"
                          "b"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(s)));
        EXPECT_EQ(render(s, 0.2f, 0.5f), ref);
        float x;
        get_text_pos(&x, nullptr);
        EXPECT_EQ(x, ref_x);
        EXPECT_EQ(get_text_width(s), get_text_width("a b"));
    }
}

TEST_F(TextTest, ConsecutivePrintsContinueOnTheLine)
{
    const std::vector<uint16_t> whole = render("ABC", 0.1f, 0.4f);
    float whole_x, whole_y;
    get_text_pos(&whole_x, &whole_y);

    glClear(GL_COLOR_BUFFER_BIT);
    set_text_pos(0.1f, 0.4f);
    print_string("AB");
    print_string("C");
    float x, y;
    get_text_pos(&x, &y);
    EXPECT_EQ(x, whole_x);
    EXPECT_EQ(y, whole_y);
    EXPECT_EQ(y, 0.4f);
    EXPECT_EQ(frame(320, 240), whole);
}

TEST_F(TextTest, WidthEqualsPrintedAdvanceFromZero)
{
    const char *strings[] = {"a", "Hello, world!", "start game", "MMMM iiii", "~`|{}", "tab\there"};
    for (float size : {1.0f, 1.5f, 0.5f, 3.0f}) {
        set_text_size(size);
        for (const char *s : strings) {
            SCOPED_TRACE(std::string(s) + " at size " + std::to_string(size));
            set_text_pos(0, 0.5f);
            const float w = get_text_width(s);
            EXPECT_EQ(print_string(s), w);
            float x;
            get_text_pos(&x, nullptr);
            EXPECT_EQ(x, w);
            EXPECT_GT(w, 0.0f);
        }
    }
    set_text_size(1);
}

TEST_F(TextTest, SizeIsStoredAsOneThird)
{
    EXPECT_EQ(get_text_size(), static_cast<float>(1.0 / 3.0));
    set_text_size(1.5f);
    EXPECT_EQ(get_text_size(), static_cast<float>(1.5 * (1.0 / 3.0)));
    const float w15 = get_text_width("xyz");
    set_text_size(3.0f);
    EXPECT_EQ(get_text_size(), 1.0f);
    EXPECT_FLOAT_EQ(get_text_width("xyz"), w15 * 2.0f);
    // A new font resets the size to one third.
    unsigned int other = create_font(font_file.c_str(), 12);
    ASSERT_NE(other, 0u);
    EXPECT_EQ(get_text_size(), static_cast<float>(1.0 / 3.0));
    delete_font(other);
}

TEST_F(TextTest, PrintingLeavesProjectionCurrentAndRestoresState)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-2, 2, -1, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.5f, 0.25f, 0);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_CULL_FACE);
    glEnable(GL_LIGHTING);

    float proj[16], mv[16], tex[16];
    glGetFloatv(GL_PROJECTION_MATRIX, proj);
    glGetFloatv(GL_MODELVIEW_MATRIX, mv);
    glGetFloatv(GL_TEXTURE_MATRIX, tex);

    set_text_pos(0.1f, 0.5f);
    print_string("matrices");
    EXPECT_EQ(glGetError(), GL_NO_ERROR);

    float after[16];
    glGetFloatv(GL_PROJECTION_MATRIX, after);
    EXPECT_EQ(std::vector<float>(after, after + 16), std::vector<float>(proj, proj + 16));
    glGetFloatv(GL_MODELVIEW_MATRIX, after);
    EXPECT_EQ(std::vector<float>(after, after + 16), std::vector<float>(mv, mv + 16));
    glGetFloatv(GL_TEXTURE_MATRIX, after);
    EXPECT_EQ(std::vector<float>(after, after + 16), std::vector<float>(tex, tex + 16));

    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);

    // The current matrix is the projection: loading the identity changes it
    // and leaves the model-view matrix alone.
    glLoadIdentity();
    glGetFloatv(GL_PROJECTION_MATRIX, after);
    EXPECT_EQ(after[0], 1.0f);
    glGetFloatv(GL_MODELVIEW_MATRIX, after);
    EXPECT_EQ(std::vector<float>(after, after + 16), std::vector<float>(mv, mv + 16));
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

TEST_F(TextTest, LineAdvanceIsAThirdOfTheFontsLineHeight)
{
    // The value recorded for the last code, 127, in screen fractions of 240.
    FT_Library lib;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    FT_Face face;
    ASSERT_EQ(FT_New_Face(lib, font_file.c_str(), 0, &face), 0);
    FT_Set_Pixel_Sizes(face, 30, 0);
    FT_Load_Char(face, 127, FT_LOAD_RENDER);
    const FT_Pos adv_px = face->glyph->metrics.vertAdvance / 64;  // whole pixels
    const float line_adv = static_cast<float>(adv_px) * (1.0f / 240.0f);
    FT_Done_Face(face);
    FT_Done_FreeType(lib);

    EXPECT_EQ(get_line_advance(), static_cast<float>(static_cast<double>(line_adv) * 0.33));
    EXPECT_GT(get_line_advance(), 0.0f);
    set_text_size(3);
    EXPECT_EQ(get_line_advance(), static_cast<float>(static_cast<double>(line_adv) * 0.33));
    set_text_size(1);
}

TEST_F(TextTest, BindFont)
{
    unsigned int small = create_font(font_file.c_str(), 10);
    ASSERT_NE(small, 0u);
    EXPECT_EQ(small, fid - 1);  // the highest free id
    const float small_w = get_text_width("width");

    EXPECT_EQ(bind_font(fid), static_cast<int>(fid));
    const float big_w = get_text_width("width");
    EXPECT_GT(big_w, small_w);

    for (unsigned int bad : {0u, 128u, 1000u, fid - 2}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(bind_font(bad), 0);
        EXPECT_EQ(get_text_width("width"), big_w);  // active font unchanged
    }
    EXPECT_EQ(bind_font(small), static_cast<int>(small));
    EXPECT_EQ(get_text_width("width"), small_w);
    delete_font(small);
    EXPECT_EQ(bind_font(small), 0);
    EXPECT_EQ(bind_font(fid), static_cast<int>(fid));
}

TEST_F(TextTest, MissingFontFileFails)
{
    testing::internal::CaptureStderr();
    EXPECT_EQ(create_font("no/such/font.ttf", 30), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "failed to load font: no/such/font.ttf\n");
    // Not a font at all.
    const std::string not_font = std::string(SCRAWLIX_SOURCE_DIR) + "/CMakeLists.txt";
    testing::internal::CaptureStderr();
    EXPECT_EQ(create_font(not_font.c_str(), 30), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "failed to load font: " + not_font + "\n");
}

// Only a regular file is taken as a font, and nothing waits on what stands
// at the name: a FIFO (FreeType's own open of one waited for a writer for
// ever), a directory, a device are refused at once, with the name and why.
TEST(TextFonts, AFontThatIsNotARegularFileIsRefusedAtOnce)
{
    use_frame_buffer(320, 240);
    const std::string fifo = "font_fifo.ttf", dir = "font_dir.ttf";
    std::remove(fifo.c_str());
    rmdir(dir.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
    for (const std::string &name : {fifo, dir, std::string("/dev/zero")}) {
        testing::internal::CaptureStderr();
        alarm(20);  // a hang ends the test here
        const unsigned int id = create_font(name.c_str(), 30);
        alarm(0);
        EXPECT_EQ(id, 0u) << name;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "failed to load font: " + name + " is not a regular file\n");
    }
    std::remove(fifo.c_str());
    rmdir(dir.c_str());
}

// A bitmap font renders one-bit glyphs, which the atlas does not take.
TEST(TextFonts, OneBitFontsAreRefusedAsUnsupported)
{
    use_frame_buffer(320, 240);
    const char *bdf = "STARTFONT 2.1\n"
                      "FONT -scrawlix-test-medium-r-normal--8-80-75-75-c-80-iso10646-1\n"
                      "SIZE 8 75 75\n"
                      "FONTBOUNDINGBOX 8 8 0 0\n"
                      "STARTPROPERTIES 3\n"
                      "PIXEL_SIZE 8\n"
                      "FONT_ASCENT 8\n"
                      "FONT_DESCENT 0\n"
                      "ENDPROPERTIES\n"
                      "CHARS 2\n"
                      "STARTCHAR space\nENCODING 32\nSWIDTH 500 0\nDWIDTH 8 0\nBBX 8 8 0 0\nBITMAP\n"
                      "00\n00\n00\n00\n00\n00\n00\n00\nENDCHAR\n"
                      "STARTCHAR A\nENCODING 65\nSWIDTH 500 0\nDWIDTH 8 0\nBBX 8 8 0 0\nBITMAP\n"
                      "18\n24\n42\n7E\n42\n42\n42\n00\nENDCHAR\n"
                      "ENDFONT\n";
    {
        std::ofstream out("one_bit.bdf");
        out << bdf;
    }
    // Its glyphs cannot go into the grey atlas: no text would show, so the
    // font is refused like a missing one.
    testing::internal::CaptureStderr();
    const unsigned int id = create_font("one_bit.bdf", 8);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(id, 0u);
    EXPECT_EQ(err, "failed to load font: one_bit.bdf\n");
}

TEST(TextFonts, IdsRunDownFrom127AndThe128thFails)
{
    use_frame_buffer(320, 240);
    std::vector<unsigned int> ids;
    for (unsigned int expect = 127; expect >= 1; --expect) {
        unsigned int id = create_font(font_file.c_str(), 6);
        ASSERT_EQ(id, expect);
        ids.push_back(id);
    }
    testing::internal::CaptureStderr();
    EXPECT_EQ(create_font(font_file.c_str(), 6), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "too many fonts loaded\n");
    // A freed slot is reused.
    delete_font(40);
    EXPECT_EQ(create_font(font_file.c_str(), 6), 40u);
    for (unsigned int id : ids) delete_font(id);
    EXPECT_EQ(create_font(font_file.c_str(), 6), 127u);
    delete_font(127);
}

// Sizes at which the glyphs do not fit the atlas (wider than 256 texels, or
// more rows than 512 texels hold) must still never write outside it; the
// sanitizer build checks the memory accesses.
TEST(TextFonts, OversizedFontsStayInsideTheAtlas)
{
    use_frame_buffer(320, 240);
    for (int size : {-5, 0, 1, 90, 300, 700}) {
        SCOPED_TRACE(size);
        unsigned int id = create_font(font_file.c_str(), size);
        ASSERT_NE(id, 0u);
        set_text_pos(0, 0.5f);
        set_text_color(1, 1, 1, 1);
        print_string("Wg");
        delete_font(id);
    }
}

// On a 512 x 512 frame buffer every pixel edge is exact in the renderer's
// fixed point, so a glyph quad's pixels can be compared with the glyph's
// bitmap as FreeType renders it. The atlas is replaced by opaque white so the
// whole quad shows.
TEST(TextGeometry, AtSizeThreeAGlyphQuadCoversExactlyItsBitmap)
{
    const int S = 512;
    use_frame_buffer(S, S);
    unsigned int id = create_font(font_file.c_str(), 30);
    ASSERT_NE(id, 0u);
    std::vector<uint32_t> white(256 * 512, 0xFFFFFFFFu);
    glBindTexture(GL_TEXTURE_2D, get_font_texture());
    glTexImage2D(GL_TEXTURE_2D, 0, 4, 256, 512, 0, GL_BGRA, GL_UNSIGNED_BYTE, white.data());
    set_text_size(3);
    set_text_color(1, 1, 1, 1);

    FT_Library lib;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    FT_Face face;
    ASSERT_EQ(FT_New_Face(lib, font_file.c_str(), 0, &face), 0);
    FT_Set_Pixel_Sizes(face, 30, 0);

    const int pen_x = 200, pen_y = 300;
    for (char c : std::string("AHgjW.|")) {
        SCOPED_TRACE(std::string(1, c));
        FT_Load_Char(face, static_cast<FT_ULong>(c), FT_LOAD_RENDER);
        const int w = static_cast<int>(face->glyph->metrics.width / 64);
        const int h = static_cast<int>(face->glyph->metrics.height / 64);
        const int left = pen_x + static_cast<int>(face->glyph->metrics.horiBearingX / 64);
        const int top = pen_y - static_cast<int>(face->glyph->metrics.horiBearingY / 64);
        ASSERT_GT(w, 0);
        ASSERT_GT(h, 0);
        EXPECT_EQ(static_cast<int>(face->glyph->bitmap.width), w);
        EXPECT_EQ(static_cast<int>(face->glyph->bitmap.rows), h);

        glClear(GL_COLOR_BUFFER_BIT);
        set_text_pos(pen_x / float(S), pen_y / float(S));
        print_string(std::string(1, c).c_str());
        const uint16_t *fb = fglGetFrameBuffer();
        int lit = 0, minx = S, maxx = -1, miny = S, maxy = -1;
        for (int y = 0; y < S; ++y) {
            for (int x = 0; x < S; ++x) {
                if (!fb[y * S + x]) continue;
                ++lit;
                minx = std::min(minx, x);
                maxx = std::max(maxx, x);
                miny = std::min(miny, y);
                maxy = std::max(maxy, y);
            }
        }
        EXPECT_EQ(minx, left);
        EXPECT_EQ(miny, top);
        EXPECT_EQ(maxx - minx + 1, w);
        EXPECT_EQ(maxy - miny + 1, h);
        EXPECT_EQ(lit, w * h);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    set_text_size(1);
    delete_font(id);
}

}  // namespace

namespace {

// With a 320 x 240 viewport the pen at (0.5, 0.5) is the screen centre and
// glyphs stand on the pen's baseline, pixel row 120: a glyph's quad ends
// (h - bearing y) * k below it, k being the size factor. (Opaque atlas
// again, to see the quads.)
TEST(TextGeometry, BaselineSitsAtThePenAtTheScreenCentre)
{
    use_frame_buffer(320, 240);
    unsigned int id = create_font(font_file.c_str(), 30);
    ASSERT_NE(id, 0u);
    std::vector<uint32_t> white(256 * 512, 0xFFFFFFFFu);
    glBindTexture(GL_TEXTURE_2D, get_font_texture());
    glTexImage2D(GL_TEXTURE_2D, 0, 4, 256, 512, 0, GL_BGRA, GL_UNSIGNED_BYTE, white.data());
    set_text_color(1, 1, 1, 1);

    FT_Library lib;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    FT_Face face;
    ASSERT_EQ(FT_New_Face(lib, font_file.c_str(), 0, &face), 0);
    FT_Set_Pixel_Sizes(face, 30, 0);

    for (char c : std::string(".H\\g")) {
        FT_Load_Char(face, static_cast<FT_ULong>(c), FT_LOAD_DEFAULT);
        // In whole pixels.
        const FT_Pos height_px = face->glyph->metrics.height / 64,
                     bearing_y_px = face->glyph->metrics.horiBearingY / 64;
        const FT_Pos bearing_x_px = face->glyph->metrics.horiBearingX / 64;
        const double below = static_cast<double>(height_px - bearing_y_px);
        const double right = static_cast<double>(bearing_x_px);
        for (float size : {1.0f, 3.0f}) {
            SCOPED_TRACE(std::string(1, c) + " at size " + std::to_string(size));
            const double k = size / 3.0;
            set_text_size(size);
            glClear(GL_COLOR_BUFFER_BIT);
            set_text_pos(0.5f, 0.5f);
            print_string(std::string(1, c).c_str());
            const std::vector<uint16_t> f = frame(320, 240);
            int minx = 320, maxy = -1;
            for (int y = 0; y < 240; ++y)
                for (int x = 0; x < 320; ++x)
                    if (f[static_cast<size_t>(y) * 320 + x]) {
                        minx = std::min(minx, x);
                        maxy = std::max(maxy, y);
                    }
            // Rows and columns are taken from the rounded edges.
            EXPECT_EQ(maxy, static_cast<int>(std::floor(120.0 + below * k + 0.5)) - 1);
            EXPECT_NEAR(minx, 160.0 + right * k, 1.0);
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    set_text_size(1);
    delete_font(id);
}

}  // namespace
