// The crayle stroke renderer: one-time texture loading, GL state and the
// look of the strokes with and without the textures.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <vorn/gl.h>

#include "crayle.h"
#include "polyline.h"
#include "world_test_util.h"

using namespace world_test;

namespace {

class Crayle : public ::testing::Test {
protected:
    void SetUp() override
    {
        crayle_reset();
        make_gl_context();
        ASSERT_FALSE(dir.path().empty());
        ASSERT_EQ(mkdir_data(), 0);
    }

    void TearDown() override { crayle_reset(); }

    int mkdir_data() { return std::system(("mkdir -p '" + dir.path() + "/data'").c_str()); }

    // An 8x8 image of one pixel word (alpha included) in data/<name>. The
    // PNG writer drops alpha, so this is a TGA under the PNG name.
    void write_texture(const char *name, uint32_t pixel)
    {
        static uint32_t word;
        word = pixel;
        ASSERT_TRUE(write_tga(dir.file(name), 8, 8, [](int) { return word; }));
    }

    void draw_red_bar() { draw_crayle_line(Vector2(-1, 0), Vector2(1, 0), 0.5f, Color(1, 0, 0, 0)); }

    ScratchDir dir;
};

}  // namespace

TEST_F(Crayle, FirstDrawLoadsBothTexturesOnce)
{
    write_texture("data/crayle.png", 0xffffffff);
    write_texture("data/falloff3.png", 0xff808080);
    ChangeDir cd(dir.path());

    draw_red_bar();
    unsigned int tex = crayle_texture(), falloff = crayle_falloff_texture();
    EXPECT_NE(tex, 0u);
    EXPECT_NE(falloff, 0u);
    EXPECT_TRUE(glIsTexture(tex));
    EXPECT_TRUE(glIsTexture(falloff));

    // later calls load nothing, even when the files are gone
    std::remove("data/crayle.png");
    std::remove("data/falloff3.png");
    PolyLine line;
    line.add_point(Vector2(0, 0), 0);
    line.add_point(Vector2(1, 0), 0);
    draw_crayle_line(&line, 16);
    EXPECT_EQ(crayle_texture(), tex);
    EXPECT_EQ(crayle_falloff_texture(), falloff);
}

TEST_F(Crayle, MissingFilesAreTriedOnceOnly)
{
    ChangeDir cd(dir.path());
    draw_red_bar();
    EXPECT_EQ(crayle_texture(), 0u);

    write_texture("data/crayle.png", 0xffffffff);
    write_texture("data/falloff3.png", 0xffffffff);
    draw_red_bar();
    EXPECT_EQ(crayle_texture(), 0u);
}

TEST_F(Crayle, TexturesAreAPair)
{
    write_texture("data/crayle.png", 0x00ffffff);
    ChangeDir cd(dir.path());
    draw_red_bar();
    EXPECT_EQ(crayle_texture(), 0u);
    EXPECT_EQ(crayle_falloff_texture(), 0u);
    // the crayle texture was made (name 1 in a fresh context) and deleted again
    EXPECT_FALSE(glIsTexture(1));
    // so the stroke is flat and opaque although crayle.png is transparent
    EXPECT_EQ(pixel_at(Vector2(0, 0)), 0xF800);
}

TEST_F(Crayle, UntexturedStrokesAreFlatAndOpaque)
{
    ChangeDir cd(dir.path());
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    draw_red_bar();
    EXPECT_EQ(pixel_at(Vector2(0, 0)), 0xF800);
    EXPECT_EQ(pixel_at(Vector2(0.5f, 0.2f)), 0xF800);
    EXPECT_EQ(pixel_at(Vector2(0, 0.4f)), 0x001F);  // outside the 0.5 wide bar
    EXPECT_EQ(pixel_at(Vector2(1.2f, 0)), 0x001F);  // beyond the square end
}

TEST_F(Crayle, TextureAlphaDecidesCoverage)
{
    struct Case {
        uint32_t texel;
        uint16_t want;
    } cases[] = {
        {0xffffffff, 0xF800},  // opaque grain: the stroke colour
        {0x00ffffff, 0x001F},  // transparent grain: the blackboard shows
    };
    for (const Case &c : cases) {
        crayle_reset();
        make_gl_context();
        write_texture("data/crayle.png", c.texel);
        write_texture("data/falloff3.png", 0xffffffff);
        ChangeDir cd(dir.path());
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        draw_red_bar();
        EXPECT_NE(crayle_texture(), 0u);
        EXPECT_TRUE(near565(pixel_at(Vector2(0, 0)), c.want)) << std::hex << c.texel;
    }
}

TEST_F(Crayle, TexturingAndBlendingAreOffOnReturn)
{
    write_texture("data/crayle.png", 0xffffffff);
    write_texture("data/falloff3.png", 0xffffffff);
    ChangeDir cd(dir.path());
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    draw_red_bar();
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));  // the rest is left alone
    glDisable(GL_DEPTH_TEST);
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

TEST_F(Crayle, ZeroLengthStrokeDrawsNothing)
{
    ChangeDir cd(dir.path());
    draw_crayle_line(Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f), 0.3f, Color(1, 1, 1, 1));
    const uint16_t *fb = fglGetFrameBuffer();
    int lit = 0;
    for (int i = 0; i < 320 * 240; i++) {
        lit += fb[i] != 0;
    }
    EXPECT_EQ(lit, 0);
}
