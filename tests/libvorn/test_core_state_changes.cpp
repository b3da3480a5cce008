// The state-change counter and the state signature: every kind of call that
// sets rendering state moves the counter (and, when it changes a value, the
// signature); drawing, clearing and queries move neither; state put back
// gives the signature it had.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "context.h"

namespace {

// Reads a change counter and a 64-bit signature before and after groups of GL calls and compares
// them. The fixture makes a context and a 2 x 2 texture that is left unbound for the tests to use.
// One test runs each row of a call table in a context of its own; the others cover calls that must
// move neither value, state that is put back, and a new context. Values are only tested as equal
// or different, so the size of a counter step is left open.
constexpr int W = 16, H = 8;

class CoreStateChanges : public ::testing::Test {
protected:
    GLuint tex = 0;
    void SetUp() override
    {
        fglCreateContext();
        glViewport(0, 0, W, H);
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        const uint32_t texels[4] = {0xFFFFFFFFu, 0xFF000000u, 0xFF00FF00u, 0xFFFF0000u};
        glTexImage2D(GL_TEXTURE_2D, 0, 4, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
        // Unbinding matters: the BindTexture row needs to find another binding than the one it
        // sets.
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    void TearDown() override { fglDestroyContext(); }
};

struct ChangeCase {
    const char *name;
    // A plain function pointer, so the lambdas in the table cannot capture anything; the fixture's
    // texture name is passed in instead.
    void (*call)(GLuint tex);
};

// Adds the table parameter to the fixture while the plain tests go on using CoreStateChanges
// without one.
class CoreStateChangeKinds : public CoreStateChanges, public ::testing::WithParamInterface<ChangeCase> {};

// Each call sets a value other than the one it finds.
const ChangeCase change_cases[] = {
    {"LoadIdentityOfModelView",
     [](GLuint) {
         // Gives glLoadIdentity something to change. The counter is checked around that call
         // alone; the second translation then leaves a matrix unlike the first one, or the
         // signature would be back where it started.
         glTranslatef(0.5f, 0, 0);
         const GLuint c = fglStateChanges();
         glLoadIdentity();
         ASSERT_NE(fglStateChanges(), c);
         glTranslatef(0.5f, 0, 0);
     }},
    {"Translate", [](GLuint) { glTranslatef(0.25f, 0, 0); }},
    {"TranslateFixed", [](GLuint) { glTranslatex(0x4000, 0, 0); }},
    {"Scale", [](GLuint) { glScalef(2, 1, 1); }},
    {"Rotate", [](GLuint) { glRotatef(30, 0, 0, 1); }},
    {"LoadMatrix",
     [](GLuint) {
         // 0x20000 is 2.0 in 16.16 fixed point, so this is the identity except for a doubled x.
         const GLfixed m[16] = {0x20000, 0, 0, 0, 0, 0x10000, 0, 0, 0, 0, 0x10000, 0, 0, 0, 0, 0x10000};
         glLoadMatrixx(m);
     }},
    {"MultMatrix",
     [](GLuint) {
         // The identity plus 0.5 off the diagonal, so the product differs from the matrix it
         // finds.
         const GLfixed m[16] = {0x10000, 0, 0, 0x8000, 0, 0x10000, 0, 0, 0, 0, 0x10000, 0, 0, 0, 0, 0x10000};
         glMultMatrixx(m);
     }},
    {"Projection",
     [](GLuint) {
         glMatrixMode(GL_PROJECTION);
         glOrtho(-2, 2, -1, 1, -1, 1);
         // Back to the model-view mode, so the projection matrix is the only thing left changed.
         glMatrixMode(GL_MODELVIEW);
     }},
    {"TextureMatrix",
     [](GLuint) {
         glMatrixMode(GL_TEXTURE);
         glScalef(2, 2, 1);
         glMatrixMode(GL_MODELVIEW);
     }},
    {"PopMatrix",
     [](GLuint) {
         // This translation comes before the push, so it survives the pop and makes the final
         // signature differ. The identity loaded in between is discarded.
         glTranslatef(0.5f, 0, 0);
         glPushMatrix();
         glLoadIdentity();
         glPopMatrix();
     }},
    {"Enable", [](GLuint) { glEnable(GL_BLEND); }},
    {"Disable", [](GLuint) { glDisable(GL_SMOOTH); }},
    {"ShadeModel", [](GLuint) { glShadeModel(GL_FLAT); }},
    {"BlendFunc", [](GLuint) { glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA); }},
    {"DepthMask", [](GLuint) { glDepthMask(GL_FALSE); }},
    {"FrontFace", [](GLuint) { glFrontFace(GL_CW); }},
    {"PointSize", [](GLuint) { glPointSize(3); }},
    {"ClearColour", [](GLuint) { glClearColor(1, 0, 0, 1); }},
    {"ClearDepth", [](GLuint) { glClearDepth(0.5); }},
    {"BindTexture", [](GLuint tex) { glBindTexture(GL_TEXTURE_2D, tex); }},
    {"TextureImage",
     [](GLuint tex) {
         glBindTexture(GL_TEXTURE_2D, tex);
         const uint32_t texel = 0xFF123456u;
         glTexImage2D(GL_TEXTURE_2D, 0, 4, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &texel);
         // The binding ends as it began, so the signature has to notice a new image in a texture
         // that is not bound.
         glBindTexture(GL_TEXTURE_2D, 0);
     }},
    {"DeleteTexture", [](GLuint tex) { glDeleteTextures(1, &tex); }},
    {"TextureGeneration", [](GLuint) { glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP); }},
    {"LightPosition",
     [](GLuint) {
         const GLfloat p[4] = {1, 2, 3, 1};
         glLightfv(GL_LIGHT0, GL_POSITION, p);
     }},
    {"Material",
     [](GLuint) {
         const GLfloat c[4] = {0.1f, 0.2f, 0.3f, 1};
         glMaterialfv(GL_FRONT, GL_DIFFUSE, c);
     }},
    {"Shininess", [](GLuint) { glMaterialf(GL_FRONT, GL_SHININESS, 20); }},
    {"LightModel",
     [](GLuint) {
         const GLfloat c[4] = {0.3f, 0.3f, 0.3f, 1};
         glLightModelfv(GL_LIGHT_MODEL_AMBIENT, c);
     }},
    {"PopAttrib",
     [](GLuint) {
         glPushAttrib(GL_ENABLE_BIT);
         glEnable(GL_TEXTURE_2D);
         // Popping turns texturing off again, which must move the counter by itself. Texturing is
         // then enabled once more, because the restored state would have its old signature.
         const GLuint c = fglStateChanges();
         glPopAttrib();
         ASSERT_NE(fglStateChanges(), c);
         glEnable(GL_TEXTURE_2D);
     }},
    {"Viewport", [](GLuint) { glViewport(0, 0, W + 1, H); }},
};

TEST_P(CoreStateChangeKinds, MovesTheCounterAndTheSignature)
{
    const GLuint c = fglStateChanges();
    const uint64_t sig = fglStateSignature();
    GetParam().call(tex);
    // A rejected call could not count as a state change, so each row must run without an error.
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    EXPECT_NE(fglStateChanges(), c);
    EXPECT_NE(fglStateSignature(), sig);
}

INSTANTIATE_TEST_SUITE_P(Calls, CoreStateChangeKinds, ::testing::ValuesIn(change_cases),
                         [](const ::testing::TestParamInfo<ChangeCase> &info) { return std::string(info.param.name); });

// Drawing, clearing, the current vertex attributes, fragment capture and
// replay, and queries leave both as they are.
TEST_F(CoreStateChanges, DrawingAndQueriesChangeNothing)
{
    // Enabling and binding do move both values, so they come before the first reading.
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, tex);
    const GLuint c = fglStateChanges();
    const uint64_t sig = fglStateSignature();
    fgl_fragments *list = fglCreateFragments();
    ASSERT_NE(list, nullptr);
    // The first pass draws directly and the second records the same calls into the list, which is
    // replayed afterwards.
    for (int capture = 0; capture < 2; capture++) {
        if (capture) fglBeginCapture(list, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glBegin(GL_QUADS);
        glColor4f(1, 0.5f, 0.25f, 1);
        glNormal3f(0, 0, 1);
        glTexCoord2f(0, 0);
        glVertex2f(-0.5f, -0.5f);
        glTexCoord2f(1, 0);
        glVertex2f(0.5f, -0.5f);
        glTexCoord2f(1, 1);
        glVertex2f(0.5f, 0.5f);
        glTexCoord2f(0, 1);
        glVertex2f(-0.5f, 0.5f);
        glEnd();
        glBegin(GL_TRIANGLES);
        glVertex2f(0, 0);
        glVertex2f(1, 0);
        glVertex2f(0, 1);
        glEnd();
        if (capture) {
            EXPECT_EQ(fglEndCapture(), (GLboolean)GL_TRUE);
        }
    }
    fglReplayFragments(list, 1, 0);
    fglDestroyFragments(list);
    GLfixed m[16];
    glGetFixedv(GL_MODELVIEW_MATRIX, m);
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    // Choosing which matrix later calls act on changes no matrix, so it counts as no state change.
    glMatrixMode(GL_PROJECTION);
    glMatrixMode(GL_MODELVIEW);
    // The push copies the top matrix, so the current one keeps its value.
    glPushMatrix();
    EXPECT_EQ(fglStateChanges(), c);
    EXPECT_EQ(fglStateSignature(), sig);
    // Popped only after the checks, since a pop may move the counter; it just balances the push.
    glPopMatrix();
}

// State changed and put back gives the signature it had (the counter moves
// on); a copy of the same state elsewhere in the stack does too.
TEST_F(CoreStateChanges, StatePutBackHasItsSignatureAgain)
{
    // Starts from a matrix other than the identity, so the glLoadIdentity below is a real change
    // that the pop has to undo.
    glTranslatef(-0.3f, 0, 0);
    const uint64_t sig = fglStateSignature();
    const GLuint c = fglStateChanges();
    glPushAttrib(GL_ENABLE_BIT);
    glEnable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, tex);
    glPushMatrix();
    glLoadIdentity();
    glScalef(2, 2, 1);
    EXPECT_NE(fglStateSignature(), sig);
    glPopMatrix();
    glPopAttrib();
    // The attribute group saved above covers the enables only, so the binding must be put back by
    // hand.
    glBindTexture(GL_TEXTURE_2D, 0);
    // The counter differs although the state is the same: it tells that something was set, and the
    // signature tells whether the values differ.
    EXPECT_NE(fglStateChanges(), c);
    EXPECT_EQ(fglStateSignature(), sig);
    // Builds the same matrix afresh instead of restoring a saved one; the signature must follow
    // the values, not the way they were reached.
    glLoadIdentity();
    glTranslatef(-0.3f, 0, 0);
    EXPECT_EQ(fglStateSignature(), sig);
}

// A new context is a change of everything, even of a context with the same
// values: a kept value must not match across contexts.
TEST_F(CoreStateChanges, NewContextMovesBoth)
{
    const GLuint c = fglStateChanges();
    const uint64_t sig = fglStateSignature();
    fglCreateContext();
    // The same viewport as in SetUp, so its size cannot be what makes the signature differ.
    glViewport(0, 0, W, H);
    EXPECT_NE(fglStateChanges(), c);
    EXPECT_NE(fglStateSignature(), sig);
}

}  // namespace
