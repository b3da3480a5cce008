// Context, frame buffer, clearing, the state word, error recording and queries.
#include <gtest/gtest.h>

#include "param_name.h"

#include <cstring>
#include <vector>

#include "context.h"

namespace {

// Tests the context as a whole: defaults, the frame buffer made by glViewport, clearing, the state
// word, error recording, calls refused between glBegin and glEnd, and queries. The library keeps
// its data in the global struct state, which the tests read and sometimes write directly. SetUp
// calls glViewport after fglCreateContext because a new context has no frame buffer; the
// table-driven classes inherit this 16 x 8 buffer. Tests set in_beg_end by hand to act as if
// glBegin had been called, and TearDown clears it before the context is destroyed.
class CoreContext : public ::testing::Test {
protected:
    static constexpr int W = 16;
    static constexpr int H = 8;
    void SetUp() override
    {
        fglCreateContext();
        glViewport(0, 0, W, H);
        ASSERT_NE(fglGetFrameBuffer(), nullptr);
    }
    void TearDown() override
    {
        state.in_beg_end = 0;
        fglDestroyContext();
    }
    // True when every colour pixel equals p.
    static bool all_pixels(uint16_t p)
    {
        const uint16_t *fbp = fglGetFrameBuffer();
        for (int i = 0; i < W * H; i++) {
            if (fbp[i] != p) return false;
        }
        return true;
    }
    // The same check for the depth buffer, whose 32-bit words hold 16.16 depths. Like all_pixels,
    // it reads W * H entries through the pointer, so the buffer must exist and have the fixture's
    // size.
    static bool all_depth(uint32_t d)
    {
        for (int i = 0; i < W * H; i++) {
            if (state.fb.depth_buffer[i] != d) return false;
        }
        return true;
    }
};

// ---------------------------------------------------------------------------
// Defaults
// ---------------------------------------------------------------------------

TEST_F(CoreContext, Defaults)
{
    EXPECT_EQ(state.s, 0x8001u);
    EXPECT_EQ(state.matrix_mode, 0);
    for (int m = 0; m < 3; m++) {
        // The first matrix sits at index 0 while stack_top is 1, so stack_top counts entries and
        // is not the index of the top one.
        EXPECT_EQ(state.stack_top[m], 1);
        for (int i = 0; i < 16; i++) {
            // i % 5 == 0 picks 0, 5, 10 and 15, the diagonal of a 4 x 4 matrix: each stack starts
            // with the identity.
            EXPECT_EQ(state.mstack[m][0][i], (i % 5 == 0) ? fixed_one : 0);
        }
    }
    EXPECT_EQ(state.mvp_valid, 0);
    EXPECT_EQ(state.btex, 0u);
    for (tex2d *t : state.tex) EXPECT_EQ(t, nullptr);
    EXPECT_EQ(state.front_face, 36);
    EXPECT_EQ(state.prim, 204u);
    EXPECT_EQ(state.r, 0);
    EXPECT_EQ(state.a, fixed_one);
    EXPECT_EQ(state.lpos[0].z, -fixed_one);
    // As in OpenGL, w = 0 makes the light a direction rather than a point.
    EXPECT_EQ(state.lpos[0].w, 0);
    // 0x8000 is 0.5 in 16.16 fixed point.
    EXPECT_EQ(state.diffuse.x, 0x8000);
    EXPECT_EQ(state.diffuse.w, fixed_one);
    EXPECT_EQ(state.specular.x, 0);
    EXPECT_EQ(state.shininess, fixed_one);
    EXPECT_EQ(state.src_blend, 501u);
    EXPECT_EQ(state.dst_blend, 500u);
    EXPECT_EQ(state.gl_error, 0u);
    EXPECT_EQ(state.in_beg_end, 0);
    EXPECT_EQ(state.point_sz, 0);
    EXPECT_EQ(state.clear_depth, 0);
}

TEST_F(CoreContext, CreateResetsAndKeepsSize)
{
    glEnable(GL_BLEND);
    glClearColor(1, 1, 1, 1);
    // Called with no fglDestroyContext before it: creating has to reset a context that is still in
    // use.
    fglCreateContext();
    EXPECT_EQ(state.s, 0x8001u);
    EXPECT_EQ(state.clear_r, 0);
    EXPECT_EQ(fglGetFrameBuffer(), nullptr);
    // The size outlives the buffer, so code that draws must test the pointer and not rely on fb.x
    // and fb.y.
    EXPECT_EQ(state.fb.x, W);
    EXPECT_EQ(state.fb.y, H);
    // Clearing without a buffer is harmless.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

// Everything a context holds belongs to that context: a new one starts from
// nothing of the old one's attribute stack, raster position, rasterizer tables
// or sphere-map scratch.
TEST_F(CoreContext, CreateKeepsNothingOfTheOldContext)
{
    // A push before the new context: popping in the new one must not write
    // the old state word (blend on) into the new context.
    glEnable(GL_BLEND);
    glPushAttrib(GL_ENABLE_BIT);
    glPushAttrib(GL_ENABLE_BIT);
    // Moves the raster position off the origin; if it survived, the blit further down would miss
    // pixel 0.
    ras_set_pos(3, 2);
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glEnable(GL_TEXTURE_GEN_S);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glEnable(GL_TEXTURE_GEN_T);
    glNormal3x(0, 0x8000, 0x8000);  // reflection (0, 0.5, -0.5)
    glBegin(GL_POINTS);
    glVertex3x(0, 0, 0);
    glEnd();
    // Makes sure that the old context really holds a reflection, as the last check of this test
    // would prove nothing without one.
    EXPECT_NE(state.sphere_m, 0);

    fglCreateContext();
    glPopAttrib();
    EXPECT_EQ(glGetError(), GL_STACK_UNDERFLOW);
    EXPECT_EQ(state.s, 0x8001u);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(state.atlist, nullptr);

    // No frame buffer yet, so no tables either; a polygon draws nothing.
    EXPECT_EQ(state.ras.yres, 0);
    EXPECT_EQ(state.ras.left_edge, nullptr);
    EXPECT_EQ(state.ras.scanline_offset, nullptr);

    // Blits land at the origin again.
    glViewport(0, 0, W, H);
    uint16_t white = 0xFFFF;
    // Wraps the frame buffer and a single white pixel as 16-bit pixmaps; bytes_per_line is the
    // width times 2.
    ras_pixmap dst, src;
    ras_init_pixmap(&dst);
    dst.fmt = RAS_FMT_16;
    dst.bytes_per_pixel = 2;
    dst.width = W;
    dst.height = H;
    dst.bytes_per_line = 2 * W;
    dst.pixels = fglGetFrameBuffer();
    ras_init_pixmap(&src);
    src.fmt = RAS_FMT_16;
    src.bytes_per_pixel = 2;
    src.width = src.height = 1;
    src.bytes_per_line = 2;
    src.pixels = &white;
    // The clear colour is black after the reset, so white at pixel 0 can come only from the blit.
    glClear(GL_COLOR_BUFFER_BIT);
    ras_blit(&dst, &src, 0, 0, -1, -1);
    EXPECT_EQ(fglGetFrameBuffer()[0], 0xFFFF);

    // T generation alone reads the reflection the new context has (none):
    // 0 + 0.5.
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glEnable(GL_TEXTURE_GEN_T);
    glBegin(GL_POINTS);
    glVertex3x(0, 0, 0);
    glEnd();
    // A sphere_m left over from the old context would move this away from 0.5.
    EXPECT_EQ(state.v[0].v, fixed_half);
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

// ---------------------------------------------------------------------------
// Frame buffer
// ---------------------------------------------------------------------------

TEST_F(CoreContext, ViewportIgnoresOriginAndReportsSize)
{
    glViewport(10, 20, 320, 240);
    ASSERT_NE(fglGetFrameBuffer(), nullptr);
    // The -1 entries show that the query writes all four values. The origin (10, 20) is dropped
    // and reads back as 0, 0.
    GLint vi[4] = {-1, -1, -1, -1};
    glGetIntegerv(GL_VIEWPORT, vi);
    EXPECT_EQ(vi[0], 0);
    EXPECT_EQ(vi[1], 0);
    EXPECT_EQ(vi[2], 320);
    EXPECT_EQ(vi[3], 240);
    GLfixed vx[4];
    glGetFixedv(GL_VIEWPORT, vx);
    // The fixed-point query reports whole pixels in 16.16, so 320 becomes 320 << 16.
    EXPECT_EQ(vx[2], 320 << 16);
    EXPECT_EQ(vx[3], 240 << 16);
    GLfloat vf[4];
    glGetFloatv(GL_VIEWPORT, vf);
    EXPECT_FLOAT_EQ(vf[2], 320.0f);
    GLdouble vd[4];
    glGetDoublev(GL_VIEWPORT, vd);
    EXPECT_DOUBLE_EQ(vd[3], 240.0);
    // The rasterizer's tables follow the frame buffer.
    EXPECT_EQ(state.ras.xres, 320);
    EXPECT_EQ(state.ras.yres, 240);
    EXPECT_EQ(state.ras.fb, &state.fb);
    // Offsets count pixels, not bytes: the last row starts at 239 * 320 = 76480.
    EXPECT_EQ(state.ras.scanline_offset[239], 239 * 320);
    // The whole buffer is writable.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

struct BadSize {
    GLsizei w, h;
};
// GoogleTest finds PrintTo through the namespace of its argument, so it has to stay beside
// BadSize. Without it a failing case would print as raw bytes.
void PrintTo(const BadSize &c, std::ostream *os) { *os << c.w << "x" << c.h; }

class CoreViewportBad : public CoreContext, public ::testing::WithParamInterface<BadSize> {};

TEST_P(CoreViewportBad, LeavesNoBufferAndDrawsNothing)
{
    // The fixture has already made a good 16 x 8 buffer, so a bad size must also drop the old one,
    // not just fail to make a new one.
    glViewport(0, 0, GetParam().w, GetParam().h);
    EXPECT_EQ(fglGetFrameBuffer(), nullptr);
    EXPECT_EQ(state.fb.depth_buffer, nullptr);
    EXPECT_EQ(state.ras.yres, 0);
    GLint vi[4];
    glGetIntegerv(GL_VIEWPORT, vi);
    // Tests the product, so it is enough for one of the two reported sides to be zero.
    EXPECT_EQ(vi[2] * vi[3], 0);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
    // A later good size works again.
    glViewport(0, 0, 4, 4);
    EXPECT_NE(fglGetFrameBuffer(), nullptr);
    EXPECT_EQ(state.ras.yres, 4);
}

// INT32_MAX on both sides would overflow a 32-bit product. 40000 x 1 has fewer pixels than the 320
// x 240 that works above, so the length of a side is limited too, not just the area. The pair of
// -5 has a positive product, which a check of the area alone would let through.
INSTANTIATE_TEST_SUITE_P(Table, CoreViewportBad,
                         ::testing::Values(BadSize{-1, 10}, BadSize{10, -1}, BadSize{-5, -5}, BadSize{0, 10},
                                           BadSize{10, 0}, BadSize{INT32_MAX, INT32_MAX}, BadSize{40000, 1},
                                           BadSize{INT32_MIN, INT32_MIN}),
                         scrawlix_test::PrintedName());

TEST_F(CoreContext, DestroyReleasesBuffers)
{
    // With the call below and the one in TearDown, the context is destroyed three times in a row.
    fglDestroyContext();
    EXPECT_EQ(fglGetFrameBuffer(), nullptr);
    EXPECT_EQ(state.fb.depth_buffer, nullptr);
    EXPECT_EQ(state.ras.yres, 0);
    fglDestroyContext();  // twice is harmless
}

// ---------------------------------------------------------------------------
// Clearing
// ---------------------------------------------------------------------------

struct ClearCase {
    float r, g, b;
    // Expected 5-6-5 pixel: red in the top 5 bits, green in the middle 6, blue in the low 5.
    uint16_t pixel;
};
void PrintTo(const ClearCase &c, std::ostream *os) { *os << "rgb " << c.r << " " << c.g << " " << c.b; }

class CoreClearColor : public CoreContext, public ::testing::WithParamInterface<ClearCase> {};

TEST_P(CoreClearColor, FillsEveryPixel)
{
    const ClearCase &c = GetParam();
    glClearColor(c.r, c.g, c.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_TRUE(all_pixels(c.pixel)) << std::hex << fglGetFrameBuffer()[0];
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

// 0.5 gives 0x7BEF, which is red and blue 15 of 31 and green 31 of 63, so 15.5 and 31.5 are cut
// down and not rounded up. The last case clamps 2, -1 and 7 to 1, 0 and 1, full red and blue.
INSTANTIATE_TEST_SUITE_P(Table, CoreClearColor,
                         ::testing::Values(ClearCase{0.5f, 0.5f, 0.5f, 0x7BEF}, ClearCase{1, 1, 1, 0xFFFF},
                                           ClearCase{1, 0, 0, 0xF800}, ClearCase{0, 1, 0, 0x07E0},
                                           ClearCase{0, 0, 1, 0x001F}, ClearCase{0, 0, 0, 0x0000},
                                           ClearCase{2, -1, 7, 0xF81F}),
                         scrawlix_test::PrintedName());  // clamped

struct ClampCase {
    float in;
    // The clamped value in 16.16, from 0 to fixed_one (0x10000).
    fixed stored;
};
void PrintTo(const ClampCase &c, std::ostream *os) { *os << "in " << c.in; }

class CoreClearClamp : public CoreContext, public ::testing::WithParamInterface<ClampCase> {};

TEST_P(CoreClearClamp, ClampsToUnitRange)
{
    const ClampCase &c = GetParam();
    glClearColor(c.in, c.in, c.in, c.in);
    EXPECT_EQ(state.clear_r, c.stored);
    EXPECT_EQ(state.clear_a, c.stored);
    // The fixed-point calls must clamp like the float ones. 1e20 is far beyond 16.16, so those
    // cases also need fixed_from_float to return at least one for it, and at most zero for -1e20.
    glClearColorx(fixed_from_float(c.in), 0, 0, 0);
    EXPECT_EQ(state.clear_r, c.stored);
    glClearDepth(c.in);
    EXPECT_EQ(state.clear_depth, c.stored);
    glClearDepthx(fixed_from_float(c.in));
    EXPECT_EQ(state.clear_depth, c.stored);
}

INSTANTIATE_TEST_SUITE_P(Table, CoreClearClamp,
                         ::testing::Values(ClampCase{2.0f, fixed_one}, ClampCase{-1.0f, 0}, ClampCase{0.5f, 0x8000},
                                           ClampCase{1.0f, fixed_one}, ClampCase{1e20f, fixed_one},
                                           ClampCase{-1e20f, 0}),
                         scrawlix_test::PrintedName());

TEST_F(CoreContext, ClearColorStoresEachComponent)
{
    glClearColor(2.0f, -1.0f, 0.5f, 1.0f);
    EXPECT_EQ(state.clear_r, fixed_one);
    EXPECT_EQ(state.clear_g, 0);
    EXPECT_EQ(state.clear_b, 0x8000);
    EXPECT_EQ(state.clear_a, fixed_one);
}

TEST_F(CoreContext, ClearDepthOnlyLeavesColours)
{
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearDepth(1.0);
    glClear(GL_DEPTH_BUFFER_BIT);
    // Depth 1.0 is stored as 0x10000, one more than 16 bits can hold, hence the 32-bit depth
    // words.
    EXPECT_TRUE(all_depth(0x10000));
    EXPECT_TRUE(all_pixels(0xF800));
    // New values for both buffers, so that a clear which skips one of them leaves the old red or
    // the old depth behind.
    glClearColor(0, 0, 1, 1);
    glClearDepth(0.5);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    EXPECT_TRUE(all_depth(0x8000));
    EXPECT_TRUE(all_pixels(0x001F));
}

struct ClearBitsCase {
    GLbitfield what;
    GLenum error;
    // False also for masks that are valid but leave the colour buffer alone.
    bool colour_changes;
};
void PrintTo(const ClearBitsCase &c, std::ostream *os) { *os << "mask 0x" << std::hex << c.what; }

class CoreClearBits : public CoreContext, public ::testing::WithParamInterface<ClearBitsCase> {};

TEST_P(CoreClearBits, ValidatesMask)
{
    const ClearBitsCase &c = GetParam();
    // Makes the buffer black and the clear colour white, so a pixel turns white only if the mask
    // under test really cleared it.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(1, 1, 1, 1);
    glClear(c.what);
    EXPECT_EQ(glGetError(), c.error);
    EXPECT_TRUE(all_pixels(c.colour_changes ? 0xFFFF : 0x0000));
}

// One unknown bit refuses the whole call: 0x4001 contains bit 0, which glClear rejects. Stencil
// and accumulation bits are accepted but change no pixel here, and next to the colour bit they do
// not stop the colour clear.
INSTANTIATE_TEST_SUITE_P(
    Table, CoreClearBits,
    ::testing::Values(ClearBitsCase{0x4001, GL_INVALID_VALUE, false},
                      ClearBitsCase{0x80000000u, GL_INVALID_VALUE, false},
                      ClearBitsCase{GL_STENCIL_BUFFER_BIT, GL_NO_ERROR, false},
                      ClearBitsCase{GL_ACCUM_BUFFER_BIT, GL_NO_ERROR, false}, ClearBitsCase{0, GL_NO_ERROR, false},
                      ClearBitsCase{GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT, GL_NO_ERROR, true}),
    scrawlix_test::PrintedName());

// ---------------------------------------------------------------------------
// State word
// ---------------------------------------------------------------------------

TEST_F(CoreContext, EnableDisableAnyBit)
{
    // glEnable takes a bit number from 0 to 31, with or without a GL name. The loop ends with all
    // 32 bits off, the default ones included.
    for (GLenum bit = 0; bit < 32; bit++) {
        glEnable(bit);
        EXPECT_TRUE(state.s & (1u << bit)) << bit;
        glDisable(bit);
        EXPECT_FALSE(state.s & (1u << bit)) << bit;
    }
    // Numbers from 32 up are ignored without an error. They must not reach the shift, which C++
    // leaves undefined for such counts; a processor that uses the low five bits would turn 40 into
    // bit 8 and 0xFFFFFFFF into bit 31.
    uint32_t before = state.s;
    glEnable(40);
    glDisable(32);
    glEnable(0xFFFFFFFFu);
    EXPECT_EQ(state.s, before);
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

TEST_F(CoreContext, IsEnabled)
{
    EXPECT_EQ(glIsEnabled(15), GL_TRUE);  // the depth write mask
    EXPECT_EQ(glIsEnabled(GL_BLEND), GL_FALSE);
    glEnable(GL_BLEND);
    EXPECT_EQ(glIsEnabled(GL_BLEND), GL_TRUE);
    glEnable(GL_PHONG);
    EXPECT_EQ(glIsEnabled(24), GL_TRUE);
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
    // glEnable accepts bit 25, but glIsEnabled stops at 24, the number of GL_PHONG. The query
    // therefore answers GL_FALSE with an error although the bit is set.
    glEnable(25);
    EXPECT_EQ(glIsEnabled(25), GL_FALSE);
    EXPECT_EQ(glGetError(), GL_INVALID_ENUM);
}

TEST_F(CoreContext, ShadeModel)
{
    glShadeModel(GL_FLAT);
    EXPECT_FALSE(glIsEnabled(GL_SMOOTH));
    // Phong has a bit of its own beside the smooth bit, so the two can be on together.
    glShadeModel(GL_PHONG);
    glShadeModel(GL_SMOOTH);
    EXPECT_TRUE(glIsEnabled(GL_SMOOTH));
    EXPECT_TRUE(glIsEnabled(GL_PHONG));  // only glDisable clears it
    glShadeModel(GL_FLAT);
    EXPECT_TRUE(glIsEnabled(GL_PHONG));
    glDisable(GL_PHONG);
    EXPECT_FALSE(glIsEnabled(GL_PHONG));
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
    uint32_t before = state.s;
    glShadeModel(45);
    EXPECT_EQ(glGetError(), GL_INVALID_ENUM);
    EXPECT_EQ(state.s, before);
}

TEST_F(CoreContext, BlendFunc)
{
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // This library numbers the factors itself: GL_SRC_ALPHA is 506 and GL_ONE_MINUS_SRC_ALPHA is
    // 507, unlike in the usual OpenGL headers.
    EXPECT_EQ(state.src_blend, 506u);
    EXPECT_EQ(state.dst_blend, 507u);
    glBlendFunc(499, GL_ONE);
    EXPECT_EQ(glGetError(), GL_INVALID_ENUM);
    // The source is valid here, yet src_blend keeps its old value below: both factors are checked
    // before either is stored.
    glBlendFunc(GL_ONE, 510);
    EXPECT_EQ(glGetError(), GL_INVALID_ENUM);
    EXPECT_EQ(state.src_blend, 506u);
    EXPECT_EQ(state.dst_blend, 507u);
}

TEST_F(CoreContext, DepthMaskUsesLowByte)
{
    glDepthMask(GL_FALSE);
    EXPECT_FALSE(glIsEnabled(15));
    // Any non-zero low byte turns the mask on, not just GL_TRUE.
    glDepthMask(2);
    EXPECT_TRUE(glIsEnabled(15));
}

TEST_F(CoreContext, FrontFaceAndPointSizeUncheckedEvenInsideBeginEnd)
{
    state.in_beg_end = 1;
    glFrontFace(999);
    glPointSize(3.5f);
    state.in_beg_end = 0;
    EXPECT_EQ(state.front_face, 999);
    // 3.5 * 65536 = 229376, which is 0x38000.
    EXPECT_EQ(state.point_sz, 0x38000);
    glPointSizex(0x20000);
    EXPECT_EQ(state.point_sz, 0x20000);
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

// ---------------------------------------------------------------------------
// Errors
// ---------------------------------------------------------------------------

TEST_F(CoreContext, FirstErrorIsKeptUntilFetched)
{
    glShadeModel(1234);  // GL_INVALID_ENUM
    glClear(0x1);        // GL_INVALID_VALUE, not stored
    EXPECT_EQ(glGetError(), GL_INVALID_ENUM);
    // Fetching the error cleared it, and the second one was not queued behind it.
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

TEST_F(CoreContext, GetErrorInsideBeginEnd)
{
    glShadeModel(1234);
    state.in_beg_end = 1;
    // Here glGetError is itself the mistake: it returns GL_NO_ERROR and records
    // GL_INVALID_OPERATION. This overwrites the pending code, unlike other errors, which leave the
    // first one in place.
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
    state.in_beg_end = 0;
    EXPECT_EQ(glGetError(), GL_INVALID_OPERATION);  // replaced the pending code
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

// Every call that is refused between glBegin and glEnd.
struct RefusedCase {
    const char *name;
    // A plain function pointer, so the lambdas in the table cannot capture; what they need, such
    // as a matrix, is a local inside them.
    void (*call)();
};
void PrintTo(const RefusedCase &c, std::ostream *os) { *os << c.name; }

class CoreBeginEnd : public CoreContext, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(CoreBeginEnd, RefusedInsideBeginEnd)
{
    gl_context before;
    // A plain assignment would not have to copy the padding bytes, and memcmp below compares those
    // too.
    std::memcpy(&before, &state, sizeof(state));
    // state holds just a pointer to the pixels, so they need a copy of their own; memcmp would not
    // notice a changed pixel.
    std::vector<uint16_t> pixels(fglGetFrameBuffer(), fglGetFrameBuffer() + W * H);
    state.in_beg_end = 1;
    // Set in both copies, as the flag is the test's own doing and must not count as a difference.
    before.in_beg_end = 1;
    GetParam().call();
    state.in_beg_end = 0;
    EXPECT_EQ(state.gl_error, GL_INVALID_OPERATION) << GetParam().name;
    // The error code is the one change that a refused call may make, so it is put back to 0 before
    // the comparison.
    state.gl_error = 0;
    state.in_beg_end = 1;
    // before is a byte copy of state, padding included.
    // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison)
    EXPECT_EQ(std::memcmp(&before, &state, sizeof(state)), 0) << GetParam().name;
    state.in_beg_end = 0;
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), fglGetFrameBuffer())) << GetParam().name;
}

// A call that must be refused between glBegin and glEnd belongs in this table. Its arguments have
// to be valid, because a bad one can be reported first, with another error code. The glIsEnabled
// entry also checks the answer: GL_FALSE although smooth shading is on by default.
INSTANTIATE_TEST_SUITE_P(
    Table, CoreBeginEnd,
    ::testing::Values(
        RefusedCase{"glViewport", [] { glViewport(0, 0, 4, 4); }},
        RefusedCase{"glClear", [] { glClear(GL_COLOR_BUFFER_BIT); }},
        RefusedCase{"glClearColor", [] { glClearColor(1, 1, 1, 1); }},
        RefusedCase{"glClearColorx", [] { glClearColorx(1, 1, 1, 1); }},
        RefusedCase{"glClearDepth", [] { glClearDepth(1); }}, RefusedCase{"glClearDepthx", [] { glClearDepthx(1); }},
        RefusedCase{"glEnable", [] { glEnable(GL_BLEND); }}, RefusedCase{"glDisable", [] { glDisable(GL_SMOOTH); }},
        RefusedCase{"glIsEnabled", [] { EXPECT_EQ(glIsEnabled(GL_SMOOTH), GL_FALSE); }},
        RefusedCase{"glShadeModel", [] { glShadeModel(GL_FLAT); }},
        RefusedCase{"glBlendFunc", [] { glBlendFunc(GL_ONE, GL_ONE); }},
        RefusedCase{"glDepthMask", [] { glDepthMask(GL_FALSE); }},
        RefusedCase{"glMatrixMode", [] { glMatrixMode(GL_PROJECTION); }},
        RefusedCase{"glLoadIdentity", [] { glLoadIdentity(); }},
        RefusedCase{"glLoadMatrixx",
                    [] {
                        // All zeros, so a call that got through would replace the identity and
                        // show up in the comparison.
                        fixed m[16] = {};
                        glLoadMatrixx(m);
                    }},
        RefusedCase{"glLoadMatrixf",
                    [] {
                        float m[16] = {};
                        glLoadMatrixf(m);
                    }},
        RefusedCase{"glMultMatrixx",
                    [] {
                        fixed m[16] = {};
                        glMultMatrixx(m);
                    }},
        RefusedCase{"glMultMatrixf",
                    [] {
                        float m[16] = {};
                        glMultMatrixf(m);
                    }},
        RefusedCase{"glPushMatrix", [] { glPushMatrix(); }}, RefusedCase{"glTranslatef", [] { glTranslatef(1, 2, 3); }},
        RefusedCase{"glTranslatex", [] { glTranslatex(1, 2, 3); }}, RefusedCase{"glScalef", [] { glScalef(2, 2, 2); }},
        RefusedCase{"glScalex", [] { glScalex(2, 2, 2); }}, RefusedCase{"glRotatef", [] { glRotatef(90, 0, 0, 1); }},
        RefusedCase{"glRotatex", [] { glRotatex(90 << 16, 0, 0, 1 << 16); }},
        RefusedCase{"glRotateEulerf", [] { glRotateEulerf(10, 20, 30); }},
        RefusedCase{"glOrtho", [] { glOrtho(-1, 1, -1, 1, -1, 1); }},
        RefusedCase{"gluPerspective", [] { gluPerspective(60, 1, 1, 10); }},
        RefusedCase{"gluLookAt", [] { gluLookAt(0, 0, 1, 0, 0, 0, 0, 1, 0); }},
        RefusedCase{"glPushAttrib", [] { glPushAttrib(GL_ENABLE_BIT); }},
        RefusedCase{"glPopAttrib", [] { glPopAttrib(); }}),
    scrawlix_test::PrintedName());

TEST_F(CoreContext, ArgumentChecksComeBeforeBeginEnd)
{
    state.in_beg_end = 1;
    // The flag is set and the mask is bad as well; the code that gets recorded tells which check
    // ran first.
    glClear(0x4001);
    EXPECT_EQ(state.gl_error, GL_INVALID_VALUE);
    // Reset by hand, because the first error would otherwise stay and hide the next, and
    // glGetError does not work while the flag is set.
    state.gl_error = 0;
    glBlendFunc(1, GL_ONE);
    EXPECT_EQ(state.gl_error, GL_INVALID_ENUM);
    state.gl_error = 0;
    EXPECT_EQ(glIsEnabled(30), GL_FALSE);
    EXPECT_EQ(state.gl_error, GL_INVALID_ENUM);
    state.gl_error = 0;
    glMatrixMode(103);
    EXPECT_EQ(state.gl_error, GL_INVALID_ENUM);
    state.in_beg_end = 0;
}

// ---------------------------------------------------------------------------
// Queries
// ---------------------------------------------------------------------------

TEST_F(CoreContext, Strings)
{
    // glGetString returns unsigned characters, which the C string functions do not take without a
    // cast.
    auto str = [](GLenum n) { return reinterpret_cast<const char *>(glGetString(n)); };
    EXPECT_STREQ(str(GL_RENDERER), "libvorn");
    EXPECT_STREQ(str(GL_EXTENSIONS), "GL_VORN_fixed_point");
    ASSERT_NE(str(GL_VENDOR), nullptr);
    EXPECT_GT(std::strlen(str(GL_VENDOR)), 0u);
    // An unknown name gives null and, as the last line of the test shows, records no error.
    EXPECT_EQ(str(999), nullptr);
    // Programs search this string for optional features, so it must not list one that is not
    // offered.
    EXPECT_EQ(std::strstr(str(GL_EXTENSIONS), "EXT_texture_filter_anisotropic"), nullptr);
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

TEST_F(CoreContext, UnknownQueriesLeaveOutputUntouched)
{
    GLint vi[4] = {7, 7, 7, 7};
    // A known name, but the integer query does not serve matrices and so treats it like an unknown
    // one.
    glGetIntegerv(GL_MODELVIEW_MATRIX, vi);
    glGetIntegerv(12345, vi);
    EXPECT_EQ(vi[0], 7);
    GLboolean b[4] = {9, 9, 9, 9};
    // The boolean query does not serve the viewport either.
    glGetBooleanv(GL_VIEWPORT, b);
    EXPECT_EQ(b[0], 9);
    // 5 goes into the first element and the rest are zero, so the first one is the marker to
    // check.
    GLfixed fx[16] = {5};
    glGetFixedv(12345, fx);
    EXPECT_EQ(fx[0], 5);
    GLfloat ff[16] = {5};
    glGetFloatv(12345, ff);
    EXPECT_EQ(ff[0], 5.0f);
    // Null outputs are ignored.
    glGetIntegerv(GL_VIEWPORT, nullptr);
    glGetFixedv(GL_MODELVIEW_MATRIX, nullptr);
    glGetFloatv(GL_VIEWPORT, nullptr);
    glGetDoublev(GL_PROJECTION_MATRIX, nullptr);
    // Neither an unknown name nor a null output counts as an error.
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

TEST_F(CoreContext, QueriesAllowedInsideBeginEnd)
{
    state.in_beg_end = 1;
    GLint vi[4];
    // These calls keep working with the flag set, unlike glIsEnabled and glGetError, which are
    // refused there.
    glGetIntegerv(GL_VIEWPORT, vi);
    glFlush();
    glFinish();
    EXPECT_NE(glGetString(GL_RENDERER), nullptr);
    state.in_beg_end = 0;
    EXPECT_EQ(vi[2], W);
    EXPECT_EQ(state.gl_error, GL_NO_ERROR);
}

}  // namespace
