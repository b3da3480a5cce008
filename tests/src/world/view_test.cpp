// The view: its model-view pan and projection scale are what the renderer's
// matrices hold (so nothing has to be read back), the pointer mapping, and
// the cull box, which keeps every stroke that reaches the frame.
#include <gtest/gtest.h>

#include <vorn/gl.h>

#include "polyline.h"
#include "fast_draw.h"
#include "view.h"

namespace {

class ViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fglCreateContext();
        glViewport(0, 0, 320, 240);
    }
    void TearDown() override { fglDestroyContext(); }
};

TEST_F(ViewTest, PanAndScaleAreThoseOfTheMatrices)
{
    for (float aspect : {4.0f / 3.0f, 1.0f, 16.0f / 9.0f, 0.75f}) {
        for (float pan : {0.0f, 0.001f, 0.0039f, -0.4f, 1.2345f, -100.7f, 16000.0f}) {
            SCOPED_TRACE(testing::Message() << "aspect " << aspect << ", pan " << pan);
            View v;
            v.pan = pan;
            v.aspect = aspect;
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            glOrtho(-aspect, aspect, -1.0f, 1.0f, -1.0f, 1.0f);
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            glTranslatef(-pan, 0, 0);
            GLfixed mv[16], pr[16];
            glGetFixedv(GL_MODELVIEW_MATRIX, mv);
            glGetFixedv(GL_PROJECTION_MATRIX, pr);
            EXPECT_EQ(v.pan_x(), mv[3]);
            EXPECT_EQ(v.clip_scale_x(), pr[0]);
            // The same matrix from the fixed-point pan.
            glLoadIdentity();
            glTranslatex(v.pan_x(), 0, 0);
            GLfixed again[16];
            glGetFixedv(GL_MODELVIEW_MATRIX, again);
            EXPECT_EQ(again[3], mv[3]);
        }
    }
}

TEST_F(ViewTest, PixelToWorld)
{
    View v;
    v.pan = 0.5f;
    v.aspect = 4.0f / 3.0f;
    v.width = 320;
    v.height = 240;
    const struct {
        int x, y;
        float wx, wy;
    } cases[] = {{160, 120, 0.5f, 0.0f}, {0, 0, 0.5f - 4.0f / 3.0f, 1.0f}, {320, 240, 0.5f + 4.0f / 3.0f, -1.0f}};
    for (const auto &c : cases) {
        const Vector2 w = v.pixel_to_world(c.x, c.y);
        EXPECT_FLOAT_EQ(w.x, c.wx);
        EXPECT_FLOAT_EQ(w.y, c.wy);
    }
}

// A stroke of one quad covering world x lo .. hi at y 0.
StrokeGeometry stroke_across(float lo, float hi, float y = 0)
{
    StrokeGeometry g;
    g.valid = true;
    g.verts.resize(4);
    g.min_x = (int)(lo * 65536.0f);
    g.max_x = (int)(hi * 65536.0f);
    g.min_y = (int)((y - 0.01f) * 65536.0f);
    g.max_y = (int)((y + 0.01f) * 65536.0f);
    return g;
}

TEST_F(ViewTest, CullBoxKeepsWhatReachesTheFrame)
{
    View v;
    v.pan = 2.0f;
    v.aspect = 4.0f / 3.0f;
    v.width = 320;
    v.height = 240;
    const CullBox box = v.cull_box(v.pan_x());
    const float px = 2.0f * v.aspect / 320.0f;  // world units per pixel
    const float left = 2.0f - v.aspect, right = 2.0f + v.aspect;
    const struct {
        float lo, hi, y;
        bool outside;
    } cases[] = {
        {left - 1.0f, left + px, 0, false},      // reaches into the first column
        {right - px, right + 1.0f, 0, false},    // into the last
        {left - 1.0f, left - 2 * px, 0, false},  // within the margin
        {left - 1.0f, left - 12 * px, 0, true},  // beyond it
        {right + 12 * px, right + 1.0f, 0, true},
        {left, right, 0.99f, false},
        {left, right, 1.2f, true},
        {left, right, -1.2f, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.lo << " .. " << c.hi << " at " << c.y);
        EXPECT_EQ(stroke_outside_view(stroke_across(c.lo, c.hi, c.y), box), c.outside);
    }
    EXPECT_TRUE(stroke_outside_view(StrokeGeometry(), box));  // no quads
    // One frame width to the right: what the static layer records beside the frame.
    const CullBox next = v.cull_box(v.pan_x(), 1);
    EXPECT_TRUE(stroke_outside_view(stroke_across(left, left + px), next));
    EXPECT_FALSE(stroke_outside_view(stroke_across(right + px, right + 2 * px), next));
}

}  // namespace
