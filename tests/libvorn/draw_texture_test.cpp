// Texture objects, image upload and frame-buffer read-back.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "context.h"

namespace {

// Checks texture naming, binding, upload and read-back, looking at the global state directly as
// well as at what the calls return. Each test gets a new context; many then call bound_new() for
// an empty bound object, upload into it and inspect state.tex[name]. Reading glGetError() also
// clears the error, so each read covers the calls since the last one. The read-back tests write
// 16-bit pixels straight into state.fb and fetch them through glReadPixels.
class DrawTexture : public ::testing::Test {
protected:
    void SetUp() override
    {
        fglCreateContext();
        glViewport(0, 0, 320, 240);
    }
    void TearDown() override
    {
        // Tests do not record the names they make, so each name from 1 to 127 is deleted, used or
        // not, before the context goes.
        for (GLuint name = 1; name < 128; name++) glDeleteTextures(1, &name);
        fglDestroyContext();
    }
    // The object exists but has no image yet: its pixels pointer stays null until an upload stores
    // something.
    GLuint bound_new()
    {
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        return name;
    }
};

TEST_F(DrawTexture, NamesAreTheLowestFreeIndices)
{
    // The 9s are values the call must overwrite; an entry left untouched would fail the checks
    // below.
    GLuint n[3] = {9, 9, 9};
    glGenTextures(3, n);
    EXPECT_EQ(n[0], 1u);
    EXPECT_EQ(n[1], 2u);
    EXPECT_EQ(n[2], 3u);
    // Frees the middle name while 1 and 3 stay taken, so the next request must fill the gap with 2
    // and not go on to 4.
    glDeleteTextures(1, &n[1]);
    EXPECT_FALSE(glIsTexture(2));
    GLuint again = 0;
    glGenTextures(1, &again);
    EXPECT_EQ(again, 2u);
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

TEST_F(DrawTexture, FullTableYieldsZeroWithoutError)
{
    // Names run from 1 to 127, as 0 is not handed out, so this one request fills the table.
    std::vector<GLuint> names(127);
    glGenTextures(127, names.data());
    EXPECT_EQ(names[126], 127u);
    // Starting from 5 shows that the failed request writes zeros and does not just leave the array
    // alone.
    GLuint more[2] = {5, 5};
    glGenTextures(2, more);
    EXPECT_EQ(more[0], 0u);
    EXPECT_EQ(more[1], 0u);
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

TEST_F(DrawTexture, BindingChecksTargetAndExistence)
{
    glBindTexture(GL_TEXTURE_2D, 5);  // never generated
    EXPECT_EQ(state.btex, 0u);
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
    const GLuint name = bound_new();
    EXPECT_EQ(state.btex, name);
    for (GLenum target : {GL_TEXTURE_1D, GL_TEXTURE_3D}) {
        glBindTexture(target, name);
        EXPECT_EQ(glGetError(), GL_NO_ERROR);
    }
    glBindTexture(9, name);
    EXPECT_EQ(glGetError(), GL_INVALID_ENUM);
    // Out of range while a live texture is bound: the binding falls back to 0 and does not keep
    // the old name.
    glBindTexture(GL_TEXTURE_2D, 200);
    EXPECT_EQ(state.btex, 0u);
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

TEST_F(DrawTexture, DeletingTheBoundTextureLeavesTheBindingDangling)
{
    const GLuint name = bound_new();
    glDeleteTextures(1, &name);
    // The binding is only a number, so it outlives the object; the table slot behind it is null.
    EXPECT_EQ(state.btex, name);
    EXPECT_EQ(state.tex[name], nullptr);
    uint32_t px = 0;  // an upload through the stale binding finds no object
    glTexImage2D(GL_TEXTURE_2D, 0, 4, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &px);
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
    EXPECT_EQ(state.tex[name], nullptr);
    // Name 0, the first number past the table, and the largest unsigned value, which would be -1
    // if taken as signed.
    const GLuint junk[3] = {0, 128, 0xFFFFFFFFu};
    glDeleteTextures(3, junk);  // ignored
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

TEST_F(DrawTexture, CallsInsideBeginEndAreRejected)
{
    const GLuint name = bound_new();
    glBegin(GL_QUADS);
    GLuint n = 7;
    glGenTextures(1, &n);
    // The name is a live texture, yet the query answers GL_FALSE because it too is rejected
    // between glBegin and glEnd.
    EXPECT_EQ(glIsTexture(name), GL_FALSE);
    glEnd();
    EXPECT_EQ(glGetError(), GL_INVALID_OPERATION);
    EXPECT_EQ(n, 7u);
    // A second pair tests the upload by itself: the error from the first pair has been read, so
    // the next one must come from here.
    glBegin(GL_QUADS);
    uint32_t px = 0;
    glTexImage2D(GL_TEXTURE_2D, 0, 4, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &px);
    glEnd();
    EXPECT_EQ(glGetError(), GL_INVALID_OPERATION);
    EXPECT_EQ(state.tex[name]->pixels, nullptr);
}

TEST_F(DrawTexture, UploadArgumentChecks)
{
    const GLuint name = bound_new();
    uint32_t px[4] = {1, 2, 3, 4};
    // Error and storage are separate columns because they can disagree: a level 1 upload reports
    // no error and still stores nothing.
    struct Case {
        GLenum targ;
        GLint lvl, ifmt, border;
        GLsizei w, h;
        GLenum err;
        bool stored;
    } cases[] = {
        {GL_TEXTURE_2D, 1, 4, 0, 2, 2, GL_NO_ERROR, false},  // other levels are ignored
        {GL_TEXTURE_2D, 0, 0, 0, 2, 2, GL_INVALID_VALUE, false},
        {GL_TEXTURE_2D, 0, 5, 0, 2, 2, GL_INVALID_VALUE, false},
        {GL_TEXTURE_2D, 0, 4, 2, 2, 2, GL_INVALID_VALUE, false},
        {GL_TEXTURE_2D, 0, 4, -1, 2, 2, GL_INVALID_VALUE, false},
        {GL_TEXTURE_2D, -1, 4, 0, 2, 2, GL_INVALID_VALUE, false},
        {GL_TEXTURE_2D, 0, 4, 0, -2, 2, GL_INVALID_VALUE, false},  // negative sizes
        {GL_TEXTURE_2D, 0, 4, 0, 2, -2, GL_INVALID_VALUE, false},
        {GL_TEXTURE_1D, 0, 4, 0, 2, 2, GL_INVALID_ENUM, false},
        {GL_PROXY_TEXTURE_2D, 0, 1, 1, 2, 2, GL_NO_ERROR, true},
        {GL_TEXTURE_2D, 0, 4, 0, 2, 2, GL_NO_ERROR, true},
    };
    for (const Case &c : cases) {
        // Clears the image left by an earlier case, so a non-null pointer afterwards can only come
        // from this upload. The pointer must be nulled as well as freed, or it would dangle.
        std::free(state.tex[name]->pixels);
        state.tex[name]->pixels = nullptr;
        glTexImage2D(c.targ, c.lvl, c.ifmt, c.w, c.h, c.border, GL_RGBA, GL_UNSIGNED_BYTE, px);
        EXPECT_EQ(glGetError(), c.err) << c.targ << " " << c.lvl << " " << c.ifmt << " " << c.border;
        EXPECT_EQ(state.tex[name]->pixels != nullptr, c.stored);
    }
    // The last case follows the proxy target, which also stored an image, so type must end as
    // GL_TEXTURE_2D whatever the proxy upload left there.
    EXPECT_EQ(state.tex[name]->type, static_cast<unsigned>(GL_TEXTURE_2D));
}

TEST_F(DrawTexture, UploadWithNothingBoundIsIgnored)
{
    uint32_t px = 0;
    glTexImage2D(GL_TEXTURE_2D, 0, 4, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &px);
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

TEST_F(DrawTexture, SizesShiftsAndMasks)
{
    const GLuint name = bound_new();
    struct Case {
        // xpow is the shift for a power-of-two width: 256 gives 8 and 1024 gives 10. A width of 3
        // gives 0, the same as a width of 1, so xpow alone cannot tell them apart.
        int w, h, xpow;
    } cases[] = {{256, 512, 8}, {1, 1, 0}, {64, 3, 6}, {3, 64, 0}, {1024, 1, 10}};
    for (const Case &c : cases) {
        std::vector<uint32_t> img(static_cast<size_t>(c.w) * c.h, 0xFF123456u);
        glTexImage2D(GL_TEXTURE_2D, 0, 4, c.w, c.h, 0, GL_RGBA, GL_UNSIGNED_BYTE, img.data());
        const tex2d *t = state.tex[name];
        EXPECT_EQ(t->x, c.w);
        EXPECT_EQ(t->y, c.h);
        EXPECT_EQ(t->xpow, c.xpow) << c.w;
        // The masks are size minus one even when that is no usable bit mask: a width of 3 gives 2.
        EXPECT_EQ(t->xmask, c.w - 1);
        EXPECT_EQ(t->ymask, c.h - 1);
        EXPECT_EQ(t->pixels[c.w * c.h - 1], 0xFF123456u);
    }
}

TEST_F(DrawTexture, PixelsAreConvertedOnUpload)
{
    const GLuint name = bound_new();
    const uint16_t p16[2] = {0xF800, 0x07E0};
    glTexImage2D(GL_TEXTURE_2D, 0, 3, 2, 1, 0, GL_RGBA, GL_UNSIGNED_SHORT_5_6_5, p16);
    // The 5 red bits move up by 3, so 31 becomes 0xF8, and the 6 green bits by 2, so 63 becomes
    // 0xFC. The low bits stay zero and alpha is set to 0xFF.
    EXPECT_EQ(state.tex[name]->pixels[0], 0xFFF80000u);
    EXPECT_EQ(state.tex[name]->pixels[1], 0xFF00FC00u);
    const uint32_t p32[2] = {0x80FF8040u, 0x01020304u};
    gluBuild2DMipmaps(GL_TEXTURE_2D, 4, 2, 1, GL_BGRA, GL_UNSIGNED_BYTE, p32);
    // 32-bit texels keep their value, alpha included.
    EXPECT_EQ(state.tex[name]->pixels[0], 0x80FF8040u);
    EXPECT_EQ(state.tex[name]->pixels[1], 0x01020304u);
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

TEST_F(DrawTexture, UploadWithoutPixelsAndEmptyImages)
{
    const GLuint name = bound_new();
    glTexImage2D(GL_TEXTURE_2D, 0, 4, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    EXPECT_NE(state.tex[name]->pixels, nullptr);
    // Zero width means no texels, so the 4 x 4 image from the call above must be dropped, not
    // kept.
    glTexImage2D(GL_TEXTURE_2D, 0, 4, 0, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    EXPECT_EQ(state.tex[name]->pixels, nullptr);  // nothing to hold: samples as without an image
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

TEST_F(DrawTexture, ParametersAreIgnored)
{
    const GLuint name = bound_new();
    // A copy, not a pointer, so the comparison sees the values from before the calls.
    const tex2d before = *state.tex[name];
    const uint32_t s = state.s;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameterf(12345, GL_TEXTURE_MAX_ANISOTROPY_EXT, 4.0f);
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
    EXPECT_EQ(state.s, s);
    EXPECT_EQ(state.tex[name]->xpow, before.xpow);
}

TEST_F(DrawTexture, ReadPixelsCountsRowsFromTheTop)
{
    for (int i = 0; i < 320 * 240; i++) state.fb.color_buffer[i] = 0;
    state.fb.color_buffer[0] = 0x07E0;
    // Row 5, column 7, at index 1607. It comes back at the same index, so rows are not flipped as
    // they would be when counting from the bottom.
    state.fb.color_buffer[5 * 320 + 7] = 0xF800;
    std::vector<uint32_t> all(320 * 240);
    glReadPixels(0, 0, 320, 240, GL_RGBA, GL_UNSIGNED_BYTE, all.data());
    EXPECT_EQ(all[0], 0xFF00FC00u);
    EXPECT_EQ(all[5 * 320 + 7], 0xFFF80000u);
    EXPECT_EQ(all[1], 0xFF000000u);
    uint16_t part[4] = {1, 1, 1, 1};
    glReadPixels(7, 5, 2, 2, GL_RGBA, GL_UNSIGNED_SHORT_5_6_5, part);
    EXPECT_EQ(part[0], 0xF800);
    EXPECT_EQ(part[1], 0);
}

TEST_F(DrawTexture, ReadPixelsOutsideTheFrameReadsOnlyWhatExists)
{
    for (int i = 0; i < 320 * 240; i++) state.fb.color_buffer[i] = 0x001F;
    // A 4 x 4 rectangle hanging over the top-left corner by 2 pixels each way:
    // only its lower-right 2 x 2 lies in the frame buffer.
    std::vector<uint16_t> buf(16, 0xAAAA);
    glReadPixels(-2, -2, 4, 4, GL_RGBA, GL_UNSIGNED_SHORT_5_6_5, buf.data());
    // Entry 10 (x 2, y 2) receives frame pixel (0,0); entries outside the frame keep 0xAAAA.
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 4; x++) EXPECT_EQ(buf[y * 4 + x], (x >= 2 && y >= 2) ? 0x001F : 0xAAAA) << x << "," << y;
    std::vector<uint32_t> far(16, 7);
    // Only columns 318 and 319 exist, so far[2] would be column 320 and keeps its 7.
    glReadPixels(318, 238, 4, 4, GL_RGBA, GL_UNSIGNED_BYTE, far.data());
    EXPECT_EQ(far[0], 0xFF0000F8u);
    EXPECT_EQ(far[2], 7u);
    // Nothing is asserted after these two: entirely outside, and with a negative width, the calls
    // only have to return.
    glReadPixels(1000, 1000, 4, 4, GL_RGBA, GL_UNSIGNED_BYTE, far.data());
    glReadPixels(0, 0, -1, 4, GL_RGBA, GL_UNSIGNED_BYTE, far.data());
}

}  // namespace
