// Pixel-exact behaviour of the polygon and point rasterizer.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "context.h"
#include "frame_fixture.h"

namespace {

// Draws small polygons and points with gl_draw_polygon and gl_draw_point and compares the
// resulting RGB565 pixels and depth values with numbers worked out by hand. Vertices are built
// directly in device coordinates, so no matrix or viewport mapping enters the expected values. A
// test sets its GL state, draws, and then reads state.fb through the fixture's accessors; the
// order matters because the draw calls receive only vertices and take their modes from the global
// context.
vertex at(double x, double y, fixed z = 0)
{
    // Value-initialisation zeroes the texture coordinates too, so a textured draw that sets none
    // samples at (0, 0). Opaque white puts each channel at full scale, which lets a pixel show the
    // effect of one texel or blend factor alone.
    vertex v{};
    v.x = fixed_from_double(x);
    v.y = fixed_from_double(y);
    v.z = z;
    v.r = v.g = v.b = v.a = fixed_one;
    return v;
}

class DrawRaster : public FrameTest {
protected:
    // There is no bounds check: x must lie in 0 to W - 1 and y in 0 to H - 1.
    uint16_t px(int x, int y) const { return state.fb.color_buffer[y * W + x]; }
    uint32_t depth(int x, int y) const { return state.fb.depth_buffer[y * W + x]; }
    // Writes the buffer directly, so the result does not depend on the clear colour, and depth is
    // left as it was.
    void fill(uint16_t c)
    {
        for (int i = 0; i < W * H; i++) state.fb.color_buffer[i] = c;
    }
    // Counter-clockwise in device coordinates (y up): clockwise on the screen.
    std::vector<vertex> square(double x0, double y0, double x1, double y1, fixed z = 0)
    {
        return {at(x0, y1, z), at(x1, y1, z), at(x1, y0, z), at(x0, y0, z)};
    }
    // Taking the list by value lets const lists and temporaries be passed, and nothing done to the
    // vertices during the draw reaches the caller's copy.
    void draw(std::vector<vertex> pts) { gl_draw_polygon(pts.data(), static_cast<int>(pts.size())); }
    int count_color(uint16_t c) const
    {
        int n = 0;
        for (int i = 0; i < W * H; i++) n += state.fb.color_buffer[i] == c;
        return n;
    }
    // img must hold at least w * h texels, which the tests write as 0xAARRGGBB words. The texture
    // stays bound on return, so later draws sample it once GL_TEXTURE_2D is enabled.
    GLuint texture(int w, int h, const std::vector<uint32_t> &img)
    {
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexImage2D(GL_TEXTURE_2D, 0, 4, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, img.data());
        return name;
    }
};

TEST_F(DrawRaster, SquareFillsLeftInclusiveRightExclusive)
{
    draw(square(10, 10, 20, 20));
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            const bool inside = x >= 10 && x < 20 && y >= 10 && y < 20;
            ASSERT_EQ(px(x, y), inside ? 0xFFFF : 0) << x << "," << y;
        }
    EXPECT_EQ(depth(10, 10), 0x10000u);  // z 0 stored as z + 1.0, writes on by default
}

TEST_F(DrawRaster, ClockwiseSquareFillsNothingWithOrWithoutCulling)
{
    for (bool cull : {false, true}) {
        if (cull)
            glEnable(GL_CULL_FACE);
        else
            glDisable(GL_CULL_FACE);
        std::vector<vertex> cw = square(10, 10, 20, 20);
        // Exchanging vertices 1 and 3 reverses the direction but keeps the same four corners. Each
        // span then starts at x 20 and ends at x 10, so it is empty whether or not culling is on.
        std::swap(cw[1], cw[3]);
        draw(cw);
        EXPECT_EQ(count_color(0), W * H) << "cull " << cull;
    }
}

TEST_F(DrawRaster, FrontFaceClockwiseSwapsTheWinding)
{
    glFrontFace(GL_CW);
    draw(square(10, 10, 20, 20));
    EXPECT_EQ(count_color(0xFFFF), 0);
    std::vector<vertex> cw = square(10, 10, 20, 20);
    std::swap(cw[1], cw[3]);
    draw(cw);
    EXPECT_EQ(count_color(0xFFFF), 100);
}

TEST_F(DrawRaster, CullingStopsAtTheFirstReversedSpan)
{
    // Start edges at x 10 (rows 10-19), 30 (rows 20-29), 10 (rows 30-39); end edge
    // at x 20: forward, reversed, forward again.
    const std::vector<vertex> zigzag = {at(10, 10), at(10, 20), at(30, 20), at(30, 30),
                                        at(10, 30), at(10, 40), at(20, 40), at(20, 10)};
    struct Case {
        bool cull;
        // Last row expected in the third band. With 19 the condition y >= 30 && y <= 19 cannot
        // hold, so that band must stay blank; the reversed rows 20-29 are blank in both cases.
        int last_row;
    } cases[] = {{false, 39}, {true, 19}};
    for (const Case &c : cases) {
        // Without this clear, the third band painted in the unculled case would still be there
        // when the culled case is checked.
        glClear(GL_COLOR_BUFFER_BIT);
        if (c.cull)
            glEnable(GL_CULL_FACE);
        else
            glDisable(GL_CULL_FACE);
        draw(zigzag);
        for (int y = 0; y < 50; y++)
            for (int x = 0; x < 40; x++) {
                const bool inside = x >= 10 && x < 20 && ((y >= 10 && y < 20) || (y >= 30 && y <= c.last_row));
                ASSERT_EQ(px(x, y), inside ? 0xFFFF : 0) << x << "," << y << " cull " << c.cull;
            }
    }
}

TEST_F(DrawRaster, FlatShadingTakesTheFirstVertexColour)
{
    glShadeModel(GL_FLAT);
    std::vector<vertex> q = square(0, 0, 40, 40);
    const fixed colors[4][3] = {{fixed_one, 0, 0}, {0, fixed_one, 0}, {0, 0, fixed_one}, {fixed_one, fixed_one, 0}};
    // Each corner gets a different colour, so pure red across the whole square can only come from
    // vertex 0, the corner at (0, 40).
    for (int i = 0; i < 4; i++) {
        q[i].r = colors[i][0];
        q[i].g = colors[i][1];
        q[i].b = colors[i][2];
    }
    draw(q);
    EXPECT_EQ(count_color(0xF800), 40 * 40);
}

TEST_F(DrawRaster, SmoothShadingInterpolatesAlongTheSpan)
{
    // Red runs from 0 to 0x10000 over 256 pixels, a step of 0x100 per pixel. By the reference's
    // to8, x 100 gives 99 and x 200 gives 199, which are 12 and 24 once cut to five bits.
    std::vector<vertex> q = square(0, 0, 256, 1);
    q[0].r = q[3].r = 0;          // left edge black red channel
    q[1].r = q[2].r = fixed_one;  // right edge full red
    for (vertex &v : q) v.g = v.b = 0;
    draw(q);
    EXPECT_EQ(px(0, 0), 0x0000);
    EXPECT_LT(px(100, 0) >> 11, px(200, 0) >> 11);
    EXPECT_EQ(px(256, 0), 0);  // right-exclusive
}

TEST_F(DrawRaster, ColourConversionClampsAndScales)
{
    struct Case {
        double c;
        // For 0.5 the fixed value 0x8000 becomes (128 * 255) >> 8 = 127, and (127 << 8) & 0xF800
        // is 0x7800. The last case is 0x10001, the smallest value above one, which has to clamp
        // instead of wrapping to a dark red.
        uint16_t expect;
    } cases[] = {{1.0, 0xF800}, {0.5, 0x7800}, {2.0, 0xF800}, {-0.5, 0x0000}, {1.0 + 1.0 / 65536, 0xF800}};
    for (const Case &c : cases) {
        glClear(GL_COLOR_BUFFER_BIT);
        std::vector<vertex> q = square(0, 0, 4, 4);
        for (vertex &v : q) {
            v.r = fixed_from_double(c.c);
            v.g = v.b = 0;
        }
        draw(q);
        EXPECT_EQ(px(1, 1), c.expect) << c.c;
    }
}

TEST_F(DrawRaster, TranslucentBlackOverWhiteGives7BEF)
{
    fill(0xFFFF);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    std::vector<vertex> q = square(0, 0, W, H);
    for (vertex &v : q) {
        v.r = v.g = v.b = 0;
        // Half alpha is 127 in eight bits, so the white destination is weighted by 128. Red and
        // blue read back as 248 and give 124, or 15 in five bits; green reads back as 252 and
        // gives 126, or 31 in six bits. Packed, that is 0x7BEF.
        v.a = fixed_half;
    }
    draw(q);
    EXPECT_EQ(count_color(0x7BEF), W * H);
}

TEST_F(DrawRaster, BlendFactorTable)
{
    // Source white at alpha 0.5 (a8 127) over destination 0x7BEF (r 120, g 124, b 120).
    struct Case {
        // Weights stop at 255 while the sum is shifted by 8, so a full weight still loses a
        // little: 255 becomes 254. The destination has no alpha of its own and counts as opaque,
        // hence weight 255 for GL_DST_ALPHA and 0 for its complement.
        GLenum src, dst;
        int r, g, b;
    } cases[] = {
        {GL_ONE, GL_ONE, 255, 255, 255},
        {GL_ONE, GL_ZERO, 255, 255, 255},  // the plain path
        {GL_ZERO, GL_ONE, (120 * 255) >> 8, (124 * 255) >> 8, (120 * 255) >> 8},
        {GL_ZERO, GL_ZERO, 0, 0, 0},
        {GL_SRC_COLOR, GL_ZERO, (255 * 255) >> 8, (255 * 255) >> 8, (255 * 255) >> 8},
        {GL_ONE_MINUS_SRC_COLOR, GL_ONE, 120 * 255 >> 8, 124 * 255 >> 8, 120 * 255 >> 8},
        {GL_DST_COLOR, GL_ZERO, (255 * 120) >> 8, (255 * 124) >> 8, (255 * 120) >> 8},
        {GL_ONE_MINUS_DST_COLOR, GL_ZERO, (255 * 135) >> 8, (255 * 131) >> 8, (255 * 135) >> 8},
        {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, (255 * 127 + 120 * 128) >> 8, (255 * 127 + 124 * 128) >> 8,
         (255 * 127 + 120 * 128) >> 8},
        {GL_DST_ALPHA, GL_ZERO, 254, 254, 254},
        {GL_ONE_MINUS_DST_ALPHA, GL_ONE, (120 * 255) >> 8, (124 * 255) >> 8, (120 * 255) >> 8},
    };
    glEnable(GL_BLEND);
    for (const Case &c : cases) {
        // Each case blends into the pixels it finds, so the known destination has to be restored
        // first.
        fill(0x7BEF);
        glBlendFunc(c.src, c.dst);
        std::vector<vertex> q = square(0, 0, 8, 8);
        // Only alpha is halved; colour stays at one, so a mix-up between a colour factor and an
        // alpha factor changes the result.
        for (vertex &v : q) v.a = fixed_half;
        draw(q);
        auto clamp = [](int v) { return v > 255 ? 255 : v; };
        const uint16_t expect =
            static_cast<uint16_t>(((clamp(c.r) << 8) & 0xF800) | ((clamp(c.g) << 3) & 0x7E0) | (clamp(c.b) >> 3));
        EXPECT_EQ(px(3, 3), expect) << c.src << "/" << c.dst;
    }
}

// The sum is (255 * 255 + 0) >> 8 = 254, not 255, but the bits dropped by the 5-6-5 packing hide
// the difference.
TEST_F(DrawRaster, OneOneWhiteOverBlackGivesFFFF)
{
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    draw(square(0, 0, 8, 8));
    EXPECT_EQ(px(4, 4), 0xFFFF);
}

TEST_F(DrawRaster, TextureWrapsAroundNearestTexel)
{
    // 64 x 1 texture: column c has blue 4c, red 255.
    std::vector<uint32_t> img(64);
    for (int c = 0; c < 64; c++) img[c] = 0xFFFF0000u | static_cast<uint32_t>(4 * c);
    texture(64, 1, img);
    glEnable(GL_TEXTURE_2D);
    struct Case {
        double u;
        int column;
    } cases[] = {{1.25, 16}, {-0.25, 48}, {0.0, 0}, {0.999, 63}, {3.5, 32}};
    for (const Case &c : cases) {
        std::vector<vertex> q = square(0, 0, 4, 4);
        for (vertex &v : q) {
            // All four corners share one u, so the span has no gradient and the pixel samples
            // exactly this value. For 1.25 the position is 80, and 80 & 63 is column 16; for -0.25
            // it is -16, and -16 & 63 is column 48.
            v.u = fixed_from_double(c.u);
            v.v = 0;
        }
        draw(q);
        const int b8 = (255 * 4 * c.column) >> 8;
        EXPECT_EQ(px(1, 1) & 0x1F, b8 >> 3) << "u " << c.u;
        EXPECT_EQ(px(1, 1) >> 11, ((255 * 255) >> 8) >> 3) << "u " << c.u;
    }
}

TEST_F(DrawRaster, TextureModulatesTheFragmentColour)
{
    texture(1, 1, {0xFF808080u});
    glEnable(GL_TEXTURE_2D);
    draw(square(0, 0, 4, 4));
    // white (255) times texel 128: 127 per channel
    EXPECT_EQ(px(1, 1), ((127 << 8) & 0xF800) | ((127 << 3) & 0x7E0) | (127 >> 3));
}

TEST_F(DrawRaster, TextureAlphaControlsBlending)
{
    fill(0xFFFF);
    texture(2, 1, {0x00000000u, 0xFF000000u});  // transparent black, opaque black
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    std::vector<vertex> q = square(0, 0, 4, 1);
    // Across four pixels u is 0, 0.25, 0.5 and 0.75, which times two texels selects columns 0, 0,
    // 1 and 1. Pixel 0 therefore tests the transparent texel and pixel 3 the opaque one.
    q[0].u = q[3].u = fixed_from_double(0.0);
    q[1].u = q[2].u = fixed_from_double(1.0);
    draw(q);
    // alpha 0 still costs one unit per channel: (248 * 255) >> 8 = 247 -> 240
    EXPECT_EQ(px(0, 0), ((247 << 8) & 0xF800) | ((((252 * 255) >> 8) << 3) & 0x7E0) | (247 >> 3));
    // opaque black texel: a8 = 254, destination keeps (248 * 1) >> 8 = 0
    EXPECT_EQ(px(3, 0), 0x0000);
}

// A name that is bound but was given no image must not stop the draw or darken it beyond the usual
// modulation loss.
TEST_F(DrawRaster, TextureWithoutImageSamplesOpaqueWhite)
{
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glEnable(GL_TEXTURE_2D);
    draw(square(0, 0, 4, 4));
    EXPECT_EQ(px(1, 1), 0xFFFF);  // 254 per channel
}

TEST_F(DrawRaster, DepthTestBoundaries)
{
    glClearDepth(1.0);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    // The mask goes off only after the clear, because glClear honours the depth mask in OpenGL.
    // With writes off, no square can change the value the next one is tested against.
    glDepthMask(GL_FALSE);  // every square tested against the cleared 1.0
    struct Case {
        fixed z;
        // Stored depth is z + 0x10000 and must be strictly less than the cleared 0x10000. So z -1
        // passes as 0xFFFF and z 0 fails on equality, while z -0x10000 and below fail the separate
        // near-plane rule.
        bool drawn;
    } cases[] = {{-0x10001, false}, {-0x10000, false}, {-0xFFFF, true}, {-1, true}, {0, false}, {0x8000, false}};
    int x = 0;
    for (const Case &c : cases) {
        draw(square(x, 0, x + 4, 4, c.z));
        EXPECT_EQ(px(x + 1, 1), c.drawn ? 0xFFFF : 0) << "z " << c.z;
        // Squares are 4 wide and 8 apart, so no case can touch the pixel another case reads.
        x += 8;
    }
}

TEST_F(DrawRaster, NearPlaneWithoutDepthTest)
{
    draw(square(0, 0, 4, 4, -0x10000));
    EXPECT_EQ(px(1, 1), 0);
    draw(square(0, 0, 4, 4, -0xFFFF));
    EXPECT_EQ(px(1, 1), 0xFFFF);
    // The depth is written although the depth test is off; here only the mask controls writes,
    // unlike standard OpenGL, where disabling the test also stops them.
    EXPECT_EQ(depth(1, 1), 1u);
}

TEST_F(DrawRaster, DepthWritesFollowTheMaskAndTheTest)
{
    glClearDepth(1.0);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    draw(square(0, 0, 4, 4, -0x8000));  // depth 0.5 stored
    EXPECT_EQ(depth(1, 1), 0x8000u);
    glClear(GL_COLOR_BUFFER_BIT);
    draw(square(0, 0, 4, 4, -0x4000));  // farther: rejected, nothing written
    EXPECT_EQ(px(1, 1), 0);
    EXPECT_EQ(depth(1, 1), 0x8000u);
    glDisable(GL_DEPTH_TEST);
    // With the test off and the mask off, colour must change while depth keeps the earlier 0x8000.
    glDepthMask(GL_FALSE);
    draw(square(0, 0, 4, 4, -0x4000));
    EXPECT_EQ(px(1, 1), 0xFFFF);
    EXPECT_EQ(depth(1, 1), 0x8000u);
}

TEST_F(DrawRaster, DepthInterpolatesAcrossTheSpan)
{
    glClearDepth(0.5);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    // Depth grows by 0x400 per pixel from 0 at x 0, so x 1 holds 0x400 and x 40 holds 0xA000. The
    // limit 0x8000 is reached at x 32.
    std::vector<vertex> q = square(0, 0, 64, 1);
    q[0].z = q[3].z = -fixed_one;  // left at the near plane
    q[1].z = q[2].z = 0;           // right at depth 1.0
    draw(q);
    EXPECT_EQ(px(0, 0), 0);       // z = -1.0: never drawn
    EXPECT_EQ(px(1, 0), 0xFFFF);  // depth just above 0
    EXPECT_EQ(px(40, 0), 0);      // depth beyond 0.5
}

TEST_F(DrawRaster, PolygonsOffTheFrameChangeNothing)
{
    // The fractional offsets sit next to the frame edges: -30.6 puts the lower bound at y -0.6,
    // which rounds to row -1, and 229.5 puts the upper bound at 239.5, which rounds to row 240.
    // Neither may leak a row into the frame.
    const double offsets[][2] = {{0, -100}, {0, 300}, {-400, 50}, {400, 50}, {0, -30.6}, {0, 229.5}};
    for (const auto &o : offsets) draw(square(10 + o[0], 10 + o[1], 30 + o[0], 30 + o[1]));
    EXPECT_EQ(count_color(0), W * H);
}

TEST_F(DrawRaster, RowsAreRoundedAtHalfPixels)
{
    draw(square(0, 2.49, 4, 4.5));  // rows round to 2 and 5: rows 2, 3, 4 are covered
    EXPECT_EQ(px(0, 1), 0);
    EXPECT_EQ(px(0, 2), 0xFFFF);
    EXPECT_EQ(px(0, 4), 0xFFFF);  // 4.5 rounds to 5
    EXPECT_EQ(px(0, 5), 0);
}

TEST_F(DrawRaster, PointOfSizeThree)
{
    glPointSize(3);
    // The centre pixel is (10, 20): 10.7 does not move it to 11, which would shift the square to
    // columns 10-12. The scan includes two extra pixels on each side to catch a point drawn too
    // large.
    vertex p = at(10.7, 20.2);
    p.g = p.b = 0;
    gl_draw_point(&p);
    for (int y = 17; y < 24; y++)
        for (int x = 7; x < 14; x++) {
            const bool inside = x >= 9 && x <= 11 && y >= 19 && y <= 21;
            EXPECT_EQ(px(x, y), inside ? 0xF800 : 0) << x << "," << y;
        }
}

TEST_F(DrawRaster, PointDefaultSizeAndClipping)
{
    vertex p = at(5.5, 5.5);
    gl_draw_point(&p);  // size 0 draws one pixel
    EXPECT_EQ(count_color(0xFFFF), 1);
    EXPECT_EQ(px(5, 5), 0xFFFF);
    glPointSize(40);
    vertex corner = at(0, 0);
    gl_draw_point(&corner);  // the square from -20 is clipped to 20 x 20
    // The clipped square covers rows and columns 0-19, including the pixel (5, 5) drawn before, so
    // the total is 400 and not 401.
    EXPECT_EQ(count_color(0xFFFF), 400);
}

TEST_F(DrawRaster, PointDepth)
{
    glClearDepth(0.5);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    // Points compare z without the 1.0 that polygons add: 0x4000 is below the cleared 0x8000 and
    // passes, while 0x8000 equals it and fails. With the polygon bias both would be rejected.
    vertex near = at(1, 1, 0x4000), far = at(3, 3, 0x8000);
    gl_draw_point(&near);
    gl_draw_point(&far);
    EXPECT_EQ(px(1, 1), 0xFFFF);
    EXPECT_EQ(depth(1, 1), 0x4000u);  // the point's z itself
    EXPECT_EQ(px(3, 3), 0);
}

}  // namespace
