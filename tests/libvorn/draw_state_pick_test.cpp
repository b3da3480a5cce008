// The rasterizer keeps its choice of span loops and texture constants from
// one polygon to the next while the state stays the same. After every kind of
// state change made through the calls (one call, then straight on to the next
// polygon, no other drawing in between) the polygon must come out as the plain
// reference algorithm (draw_reference.h, which keeps nothing) draws it.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "context.h"
#include "draw_reference.h"

namespace {

// Draws the same quads with the rasterizer and with the reference, into two frame buffers that
// start with the same random contents, and compares colour and depth after each quad. SetUp fills
// the buffers and uploads three textures; the test then walks a table of steps, each changing GL
// state and followed by five quads. The buffers carry over from quad to quad and each step starts
// from the state the one before left, so the order of the table matters. The walk runs once for
// each raster path given to the suite.
constexpr int W = 64, H = 48;

struct Step {
    const char *what;
    // The lambdas capture by reference, so they reach the fixture's names, upload() and
    // ref_target, and run only while the test body is alive.
    std::function<void()> change;
    bool draws = true;  // false: the quad faces away and draws nothing
};

class DrawStatePick : public ::testing::TestWithParam<raster_path_kind> {
protected:
    // One generator with a fixed seed feeds the buffers, texels and quads, so a run repeats
    // exactly. An extra rng() call anywhere shifts all the random values after it.
    std::mt19937 rng{2024};
    GLuint names[3] = {0, 0, 0};

    void SetUp() override
    {
        fglCreateContext();
        glViewport(0, 0, W, H);
        // A fatal failure here leaves SetUp before the loop below writes through state.fb.
        ASSERT_NE(fglGetFrameBuffer(), nullptr);
        ref_target.w = W;
        ref_target.h = H;
        ref_target.color.resize(static_cast<size_t>(W) * H);
        ref_target.depth.resize(static_cast<size_t>(W) * H);
        for (size_t i = 0; i < ref_target.color.size(); i++) {
            ref_target.color[i] = state.fb.color_buffer[i] = static_cast<uint16_t>(rng());
            ref_target.depth[i] = state.fb.depth_buffer[i] = static_cast<uint32_t>(rng() % 0x20000u);
        }
        glGenTextures(3, names);
        upload(names[0], 16, 16);
        upload(names[1], 8, 32);
        upload(names[2], 12, 10);  // not a power of two
        // raster_path is a global, not part of the fixture, so TearDown sets it back to
        // RASTER_FAST; otherwise later tests would inherit this parameter.
        vorn::raster_path = GetParam();
    }
    void TearDown() override
    {
        vorn::raster_path = RASTER_FAST;
        // Names made inside the steps are not recorded, so the whole range 1 to 127 is released
        // while the context still exists.
        for (GLuint name = 1; name < 128; name++) glDeleteTextures(1, &name);
        fglDestroyContext();
    }

    // Random translucent texels into the object name (bound afterwards).
    void upload(GLuint name, int w, int h)
    {
        glBindTexture(GL_TEXTURE_2D, name);
        std::vector<uint32_t> img(static_cast<size_t>(w) * h);
        for (uint32_t &p : img) p = static_cast<uint32_t>(rng());
        glTexImage2D(GL_TEXTURE_2D, 0, 4, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, img.data());
        // ASSERT leaves only this helper, not its caller. A failure during a step is picked up by
        // HasFailure() at the end of that step.
        ASSERT_EQ(glGetError(), GL_NO_ERROR);
    }

    // A quad over most of the frame with texture coordinates wrapping a few
    // times; flat colour and depth unless asked otherwise.
    std::vector<vertex> quad(bool vary_colour, bool vary_depth)
    {
        // Counter-clockwise on the screen: front facing with GL_CCW.
        const fixed xs[4] = {fixed_from_int(3), fixed_from_int(1), fixed_from_int(W - 2), fixed_from_int(W - 5)};
        // Corners (3,2), (1,42), (62,45), (59,4) with y counted downwards: the sides slant, so
        // rows start and end at different columns.
        const fixed ys[4] = {fixed_from_int(2), fixed_from_int(H - 6), fixed_from_int(H - 3), fixed_from_int(4)};
        // The remainder by 0x10001 gives 0 to 0x10000 inclusive, so a full 1.0 in 16.16 fixed
        // point can occur.
        const fixed r = static_cast<fixed>(rng() % 0x10001u), g = static_cast<fixed>(rng() % 0x10001u),
                    b = static_cast<fixed>(rng() % 0x10001u), a = static_cast<fixed>(rng() % 0x10001u);
        std::vector<vertex> pts(4, vertex{});
        for (int i = 0; i < 4; i++) {
            vertex &p = pts[i];
            p.x = xs[i];
            p.y = ys[i];
            p.r = vary_colour ? static_cast<fixed>(rng() % 0x10001u) : r;
            p.g = g;
            p.b = b;
            p.a = a;
            // Varying depth lies from -0.5 to just under 0.5; flat depth is -0.25 at all four
            // corners.
            p.z = vary_depth ? static_cast<fixed>(rng() % 0x10000u) - 0x8000 : -0x4000;
            // u runs from about 0.07 to 3.07 and v from about -0.03 to 1.97, so v also starts
            // slightly negative and neither begins on a texel edge at 0.
            p.u = fixed_from_int(i == 1 || i == 2 ? 3 : 0) + 0x1234;
            p.v = fixed_from_int(i >= 2 ? 2 : 0) - 0x777;
        }
        return pts;
    }

    // Draws one quad both ways and compares; returns the pixels it changed.
    size_t draw_and_compare(const std::string &after, bool vary_colour = false, bool vary_depth = false)
    {
        const std::vector<vertex> pts = quad(vary_colour, vary_depth);
        // The copy is needed because the reference draws over its own frame. The count of changed
        // pixels is taken from the reference alone; the comparison below ties the rasterizer to
        // it.
        const std::vector<uint16_t> before = ref_target.color;
        // The cast is there because gl_draw_polygon takes a non-const pointer. The vertices must
        // come through unchanged, since the reference reads the same array next.
        gl_draw_polygon(const_cast<vertex *>(pts.data()), 4);
        ref::draw_polygon(ref_target, pts.data(), 4);
        size_t bad = 0, first = ref_target.color.size(), changed = 0;
        for (size_t i = 0; i < before.size(); i++) changed += before[i] != ref_target.color[i];
        for (size_t i = 0; i < ref_target.color.size(); i++) {
            // Depth is compared too, so a wrong depth write shows even where the colours agree.
            if (state.fb.color_buffer[i] != ref_target.color[i] || state.fb.depth_buffer[i] != ref_target.depth[i]) {
                // Only the first differing index is kept. Index 200 means column 8 of row 3, as 3
                // * 64 + 8 = 200.
                if (bad++ == 0) first = i;
            }
        }
        EXPECT_EQ(bad, 0u) << "after " << after << ": first difference at pixel " << first;
        return changed;
    }

    // The reference's own frame, the same size as the context's. It outlives the context change in
    // the last step and refills the new frame buffer there.
    ref::target ref_target;
};

TEST_P(DrawStatePick, EachStateChangeBetweenPolygonsIsSeen)
{
    // The game's state first: the fast textured alpha-blended rows.
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glShadeModel(GL_SMOOTH);
    glBindTexture(GL_TEXTURE_2D, names[0]);
    // The quad's area is 2368 of the 3072 pixels. Asking for more than 1536 changed leaves room
    // for pixels that blending keeps as they were.
    EXPECT_GT(draw_and_compare("the game's state"), static_cast<size_t>(W * H / 2));

    // Many entries come in pairs, a change and its undoing, so both directions are tried.
    // Uploading a 64 x 4 image twice keeps the size and replaces the texels, which size-based
    // checks alone would not notice.
    const Step steps[] = {
        {"binding a texture of another size", [&] { glBindTexture(GL_TEXTURE_2D, names[1]); }},
        {"a new image of another size for the bound texture", [&] { upload(names[1], 64, 4); }},
        {"a new image of the same size for the bound texture", [&] { upload(names[1], 64, 4); }},
        {"an image that is no power of two", [&] { upload(names[1], 5, 7); }},
        {"binding a power-of-two texture again", [&] { glBindTexture(GL_TEXTURE_2D, names[0]); }},
        {"binding a texture that is no power of two", [&] { glBindTexture(GL_TEXTURE_2D, names[2]); }},
        {"binding texture 0", [&] { glBindTexture(GL_TEXTURE_2D, 0); }},
        {"binding the first texture again", [&] { glBindTexture(GL_TEXTURE_2D, names[0]); }},
        {"another blend function", [&] { glBlendFunc(GL_ONE, GL_ONE); }},
        {"the blend function that replaces", [&] { glBlendFunc(GL_ONE, GL_ZERO); }},
        {"the alpha blend function again", [&] { glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA); }},
        {"blending off", [&] { glDisable(GL_BLEND); }},
        {"blending on", [&] { glEnable(GL_BLEND); }},
        {"texturing off", [&] { glDisable(GL_TEXTURE_2D); }},
        {"texturing on", [&] { glEnable(GL_TEXTURE_2D); }},
        {"the depth test on", [&] { glEnable(GL_DEPTH_TEST); }},
        {"depth writes off", [&] { glDepthMask(GL_FALSE); }},
        {"the depth test off", [&] { glDisable(GL_DEPTH_TEST); }},
        {"depth writes on", [&] { glDepthMask(GL_TRUE); }},
        {"flat shading", [&] { glShadeModel(GL_FLAT); }},
        {"smooth shading", [&] { glShadeModel(GL_SMOOTH); }},
        {"the other front face", [&] { glFrontFace(GL_CW); }, false},
        {"culling on", [&] { glEnable(GL_CULL_FACE); }, false},
        {"culling off and the front face back",
         [&] {
             // Both settings are undone together: with GL_CW as front face the quad already drew
             // nothing while culling was still off, so disabling culling alone would not bring it
             // back.
             glDisable(GL_CULL_FACE);
             glFrontFace(GL_CCW);
         }},
        {"the bound texture deleted", [&] { glDeleteTextures(1, &names[0]); }},
        {"its name made an object again, without an image",
         [&] {
             GLuint again = 0;
             glGenTextures(1, &again);
             // Generation hands out the lowest free name, so the deleted one returns. There is no
             // bind call here: the binding still holds that number, and the new object appears
             // under it.
             ASSERT_EQ(again, names[0]);
         }},
        {"an image for it", [&] { upload(names[0], 32, 32); }},
        {"a new context with the same kind of texture",
         [&] {
             fglCreateContext();
             glViewport(0, 0, W, H);
             // The reference frame is copied into the new context's buffers so both sides start
             // equal again; otherwise leftovers would count as drawing errors.
             std::copy(ref_target.color.begin(), ref_target.color.end(), state.fb.color_buffer);
             std::copy(ref_target.depth.begin(), ref_target.depth.end(), state.fb.depth_buffer);
             GLuint again = 0;
             glGenTextures(1, &again);
             glEnable(GL_TEXTURE_2D);
             glEnable(GL_BLEND);
             glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
             glBindTexture(GL_TEXTURE_2D, again);
         }},
    };
    for (const Step &s : steps) {
        s.change();
        // The same state for several polygons, each of another flat colour,
        // and with colour or depth varying across the polygon.
        size_t changed = draw_and_compare(s.what);
        changed += draw_and_compare(std::string(s.what) + " (another colour)");
        changed += draw_and_compare(std::string(s.what) + " (colour varying)", true, false);
        changed += draw_and_compare(std::string(s.what) + " (depth varying)", false, true);
        changed += draw_and_compare(std::string(s.what) + " (flat again)");
        if (s.draws)
            EXPECT_GT(changed, 0u) << "after " << s.what;
        else
            EXPECT_EQ(changed, 0u) << "after " << s.what;
        // After a mismatch the two frames differ, and later steps would report the same pixels
        // again, so the walk stops at the first failing step.
        if (HasFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, DrawStatePick, ::testing::Values(RASTER_FAST, RASTER_FAST_NARROW),
                         [](const ::testing::TestParamInfo<raster_path_kind> &info) {
                             // Test name suffixes may hold only letters, digits and underscores,
                             // so the label is spelled out here.
                             return std::string(info.param == RASTER_FAST ? "Fast" : "FastNarrow");
                         });

}  // namespace
