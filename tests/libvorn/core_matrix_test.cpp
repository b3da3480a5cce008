// Matrix stacks, transforms, read-back and the vector/matrix utilities.
#include <gtest/gtest.h>

#include "param_name.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "context.h"

namespace {

// Exercises the matrix stacks through the GL calls and then reads the raw 16.16 elements straight
// from the top of a stack. Tests built on this fixture run between creating and destroying a
// context and share the global state with the library, including the begin/end flag that some of
// them set by hand. Transforms multiply into the current matrix, with elements stored by row, so a
// translation sits at 3, 7 and 11. The vector and matrix helpers at the end are tested as plain
// functions and need no context.
class CoreMatrix : public ::testing::Test {
protected:
    void SetUp() override { fglCreateContext(); }
    void TearDown() override
    {
        // Tests raise this flag directly instead of opening a primitive, so it is cleared here
        // before the context is destroyed.
        state.in_beg_end = 0;
        fglDestroyContext();
    }
    // Stack 0 is the modelview stack. Fetch the pointer again for each read, since push and pop
    // change which matrix is on top.
    static const fixed *modelview() { return gl_stack_top(0); }
    static const fixed *projection() { return gl_stack_top(1); }
};

constexpr fixed ONE = fixed_one;

// ---------------------------------------------------------------------------
// Transforms into an identity
// ---------------------------------------------------------------------------

struct BuildCase {
    const char *name;
    // A plain function pointer, so the lambdas in the table cannot capture anything and carry
    // their arguments as literals.
    void (*call)();
    // Flat index, 4 * row + column. One transform appears in several rows of the table, each
    // checking another element.
    int index;
    fixed expected;
    // Zero demands an exact match; the cases that go through sine, cosine or tangent allow a small
    // error.
    fixed tolerance;
};
void PrintTo(const BuildCase &c, std::ostream *os) { *os << c.name << " element " << c.index; }

class CoreMatrixBuild : public CoreMatrix, public ::testing::WithParamInterface<BuildCase> {};

TEST_P(CoreMatrixBuild, ElementOfResult)
{
    const BuildCase &c = GetParam();
    // The modelview matrix is still the identity here, so the element read next is the transform's
    // own, less the low bits that the coarse multiply drops.
    c.call();
    EXPECT_NEAR(modelview()[c.index], c.expected, c.tolerance) << c.name << " m" << c.index;
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

// The width is about 2.6666667, and 2 divided by it rounds to 0.75 in float, which is the exact
// 0xC000 expected for element 0.
void ortho_game() { glOrtho(-1.3333334f, 1.3333334f, -1, 1, -1, 1); }
void translate_23() { glTranslatef(2, 3, 0); }
void rotate_z90() { glRotatef(90, 0, 0, 1); }
void euler_z90() { glRotateEulerf(0, 0, 90); }
// With a 90 degree field of view the cotangent of the half angle is 1, so element 5 is 1 and
// element 0 is 1 / 2. Near 1 and far 3 give -(3 + 1) / (3 - 1) = -2 for element 10 and -2 * 3 * 1
// / (3 - 1) = -3 for element 11.
void persp() { gluPerspective(90, 2, 1, 3); }

// Even a multiply by the identity loses the low 8 bits. -5 >> 8 is -1, so -5 comes back as -0x100,
// while 6 becomes 0 and 0x7FF becomes 0x700. A scale of 4/3 is 87381, or 0x15555, and is stored as
// 0x15500.
INSTANTIATE_TEST_SUITE_P(
    Table, CoreMatrixBuild,
    ::testing::Values(BuildCase{"ortho", ortho_game, 0, 0xC000, 0}, BuildCase{"ortho", ortho_game, 5, ONE, 0},
                      BuildCase{"ortho", ortho_game, 10, -ONE, 0}, BuildCase{"ortho", ortho_game, 3, 0, 0},
                      BuildCase{"ortho", ortho_game, 7, 0, 0}, BuildCase{"ortho", ortho_game, 11, 0, 0},
                      BuildCase{"ortho", ortho_game, 15, ONE, 0}, BuildCase{"translate", translate_23, 3, 0x20000, 0},
                      BuildCase{"translate", translate_23, 7, 0x30000, 0},
                      BuildCase{"translate", translate_23, 11, 0, 0}, BuildCase{"translate", translate_23, 0, ONE, 0},
                      // The coarse multiply keeps the upper 24 bits of each factor.
                      BuildCase{"translatex", [] { glTranslatex(-0x500, 6, 0x700); }, 3, -0x500, 0},
                      BuildCase{"translatex", [] { glTranslatex(-0x500, 6, 0x700); }, 11, 0x700, 0},
                      BuildCase{"translatex", [] { glTranslatex(-5, 6, 0x7FF); }, 3, -0x100, 0},
                      BuildCase{"translatex", [] { glTranslatex(-5, 6, 0x7FF); }, 7, 0, 0},
                      BuildCase{"translatex", [] { glTranslatex(-5, 6, 0x7FF); }, 11, 0x700, 0},
                      BuildCase{"scale", [] { glScalef(4.0f / 3, 2, -1); }, 0, 87381 & ~0xFF, 0},
                      BuildCase{"scale", [] { glScalef(4.0f / 3, 2, -1); }, 5, 2 * ONE, 0},
                      BuildCase{"scalex", [] { glScalex(3 * ONE, 0x8000, ONE); }, 5, 0x8000, 0},
                      BuildCase{"rotate", rotate_z90, 1, -ONE, 1}, BuildCase{"rotate", rotate_z90, 4, ONE, 1},
                      BuildCase{"rotate", rotate_z90, 0, 0, 1}, BuildCase{"rotate", rotate_z90, 5, 0, 1},
                      BuildCase{"rotate", rotate_z90, 10, ONE, 0},
                      BuildCase{"rotatex", [] { glRotatex(90 * ONE, 0, 0, ONE); }, 4, ONE, 1},
                      BuildCase{"euler", euler_z90, 1, -ONE, 1}, BuildCase{"euler", euler_z90, 4, ONE, 1},
                      BuildCase{"euler", euler_z90, 0, 0, 1},
                      BuildCase{"eulerx", [] { glRotateEulerx(0, 0, 90 * ONE); }, 4, ONE, 1},
                      BuildCase{"perspective", persp, 0, 0x8000, 0x100}, BuildCase{"perspective", persp, 5, ONE, 0x100},
                      BuildCase{"perspective", persp, 10, -2 * ONE, 0},
                      BuildCase{"perspective", persp, 11, -3 * ONE, 0}, BuildCase{"perspective", persp, 14, -ONE, 0},
                      BuildCase{"perspective", persp, 15, 0, 0},
                      // Eye at +z looking at the origin: the translation moves the scene by -1 in z.
                      BuildCase{"lookat", [] { gluLookAt(0, 0, 1, 0, 0, 0, 0, 1, 0); }, 11, -ONE, 0},
                      BuildCase{"lookat", [] { gluLookAt(0, 0, 1, 0, 0, 0, 0, 1, 0); }, 0, ONE, 0},
                      BuildCase{"lookat", [] { gluLookAt(0, 0, 1, 0, 0, 0, 0, 1, 0); }, 10, ONE, 0}),
    scrawlix_test::PrintedName());

TEST_F(CoreMatrix, RotatedPointLandsOnYAxis)
{
    glRotatef(90, 0, 0, 1);
    vec3 p = vec3_transform(vec3{ONE, 0, 0, ONE}, modelview());
    // The tolerance leaves room for the coarse multiply: a sine stored as 0xFFFF instead of
    // 0x10000 turns into 0xFF00 when multiplied by ONE, already 0x100 too low.
    EXPECT_NEAR(p.x, 0, 0x200);
    EXPECT_NEAR(p.y, ONE, 0x200);
    EXPECT_NEAR(p.z, 0, 0x200);
}

TEST_F(CoreMatrix, EulerMatchesAxisRotation)
{
    glRotateEulerf(0, 0, 90);
    fixed euler[16];
    // A copy is needed because modelview() points into the live stack, which the next two calls
    // overwrite.
    std::memcpy(euler, modelview(), sizeof(euler));
    glLoadIdentity();
    glRotatef(90, 0, 0, 1);
    for (int i = 0; i < 16; i++) EXPECT_NEAR(euler[i], modelview()[i], 2) << i;
}

TEST_F(CoreMatrix, TransformsComposeRightToLeft)
{
    // current x M: the translation applies after the scale.
    glTranslatef(1, 0, 0);
    glScalef(2, 2, 2);
    // The point is scaled to 2 and then moved to 3; the opposite order would give (1 + 1) * 2 = 4.
    // The translation counts although w is 0, because vec3_transform does not use w.
    vec3 p = vec3_transform(vec3{ONE, 0, 0, 0}, modelview());
    EXPECT_EQ(p.x, 3 * ONE);
}

// ---------------------------------------------------------------------------
// Loading and reading back
// ---------------------------------------------------------------------------

TEST_F(CoreMatrix, LoadMatrixDoesNotTranspose)
{
    // In GL's column-major layout the translation is at 12 to 14. The load copies it there
    // unchanged, so it does not end up at 3, 7 and 11, where glTranslatef puts it.
    float column_major[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
    glLoadMatrixf(column_major);
    EXPECT_EQ(modelview()[12], 5 * ONE);
    EXPECT_EQ(modelview()[13], 6 * ONE);
    EXPECT_EQ(modelview()[3], 0);
    fixed mx[16];
    // Raw values below 0x100 would all become 0 in a coarse multiply, so reading them back intact
    // shows that the load is a plain copy.
    for (int i = 0; i < 16; i++) mx[i] = i;
    glLoadMatrixx(mx);
    for (int i = 0; i < 16; i++) EXPECT_EQ(modelview()[i], i);
    glLoadMatrixf(nullptr);  // ignored
    glLoadMatrixx(nullptr);
    // The matrix loaded before the null calls must still be in place.
    EXPECT_EQ(modelview()[15], 15);
}

TEST_F(CoreMatrix, MultMatrixConvertsAndMultiplies)
{
    glTranslatef(1, 2, 3);
    float s[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
    glMultMatrixf(s);
    EXPECT_EQ(modelview()[0], 2 * ONE);
    EXPECT_EQ(modelview()[3], ONE);
    // A translation by 1 in x in the row layout, with the offset at index 3. The matrix before it
    // scales by 2, which is why the offset counts double.
    fixed t[16] = {ONE, 0, 0, ONE, 0, ONE, 0, 0, 0, 0, ONE, 0, 0, 0, 0, ONE};
    glMultMatrixx(t);
    EXPECT_EQ(modelview()[3], 3 * ONE);  // 1 + 2 * 1
    glMultMatrixf(nullptr);
    glMultMatrixx(nullptr);
    EXPECT_EQ(modelview()[3], 3 * ONE);
}

TEST_F(CoreMatrix, ReadBackRegardlessOfMode)
{
    glTranslatef(2, 3, 0);
    glMatrixMode(GL_PROJECTION);
    glScalef(0.5f, 0.25f, 1);
    glMatrixMode(GL_TEXTURE);
    // 0x700 is a multiple of 0x100, so it passes through the coarse multiply unchanged and can be
    // compared exactly.
    glTranslatex(0x700, 0, 0);

    GLfloat mf[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, mf);
    // The query returns elements in storage order, so the translation is read at 3 and 7 here as
    // well. The texture stack is selected at this point, yet the named matrix is the one returned.
    EXPECT_FLOAT_EQ(mf[3], 2.0f);
    EXPECT_FLOAT_EQ(mf[7], 3.0f);
    EXPECT_FLOAT_EQ(mf[0], 1.0f);
    GLdouble md[16];
    glGetDoublev(GL_PROJECTION_MATRIX, md);
    EXPECT_DOUBLE_EQ(md[0], 0.5);
    EXPECT_DOUBLE_EQ(md[5], 0.25);
    GLfixed mx[16];
    glGetFixedv(GL_TEXTURE_MATRIX, mx);
    EXPECT_EQ(mx[3], 0x700);
    glGetFixedv(GL_MODELVIEW_MATRIX, mx);
    EXPECT_EQ(mx[3], 0x20000);
}

// ---------------------------------------------------------------------------
// Modes and stacks
// ---------------------------------------------------------------------------

TEST_F(CoreMatrix, MatrixModeSelectsStack)
{
    // GL_MODELVIEW comes last so that the loop ends on stack 0, which the rejected calls below
    // must leave selected.
    struct {
        GLenum mode;
        int index;
    } modes[] = {{GL_PROJECTION, 1}, {GL_TEXTURE, 2}, {GL_MODELVIEW, 0}};
    for (auto m : modes) {
        glMatrixMode(m.mode);
        EXPECT_EQ(state.matrix_mode, m.index);
    }
    glMatrixMode(103);
    EXPECT_EQ(glGetError(), GL_INVALID_ENUM);
    glMatrixMode(99);
    EXPECT_EQ(glGetError(), GL_INVALID_ENUM);
    EXPECT_EQ(state.matrix_mode, 0);
    // Within begin/end even a valid mode is refused with GL_INVALID_OPERATION, and the selection
    // stays as it was.
    state.in_beg_end = 1;
    glMatrixMode(GL_PROJECTION);
    state.in_beg_end = 0;
    EXPECT_EQ(glGetError(), GL_INVALID_OPERATION);
    EXPECT_EQ(state.matrix_mode, 0);
}

class CoreMatrixStack : public CoreMatrix, public ::testing::WithParamInterface<GLenum> {};

TEST_P(CoreMatrixStack, OverflowAfterThirtyOnePushes)
{
    glMatrixMode(GetParam());
    int mode = state.matrix_mode;
    // A stack starts with one matrix, so 31 pushes fill it to 32. Each level gets one more unit of
    // translation before it is copied: levels 1 to 31 hold 1 to 31, and level 32 is a copy holding
    // 31 as well.
    for (int i = 0; i < 31; i++) {
        glTranslatex(ONE, 0, 0);
        glPushMatrix();
    }
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
    EXPECT_EQ(state.stack_top[mode], 32);
    EXPECT_EQ(gl_stack_top(mode)[3], 31 * ONE);
    glPushMatrix();
    EXPECT_EQ(glGetError(), GL_STACK_OVERFLOW);
    // A refused push must not change the depth, or the pops below would start from the wrong
    // level.
    EXPECT_EQ(state.stack_top[mode], 32);
    // Overflow is reported before the begin/end test.
    state.in_beg_end = 1;
    glPushMatrix();
    state.in_beg_end = 0;
    EXPECT_EQ(glGetError(), GL_STACK_OVERFLOW);
    // The first pop drops the copy and uncovers level 31; the last leaves level 1 with a
    // translation of 1.
    for (int i = 31; i >= 1; i--) {
        glPopMatrix();
        EXPECT_EQ(gl_stack_top(mode)[3], i * ONE) << i;
    }
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
    EXPECT_EQ(state.stack_top[mode], 1);
}

TEST_P(CoreMatrixStack, UnderflowKeepsIdentity)
{
    glMatrixMode(GetParam());
    int mode = state.matrix_mode;
    glPopMatrix();
    EXPECT_EQ(glGetError(), GL_STACK_UNDERFLOW);
    EXPECT_EQ(state.stack_top[mode], 1);
    // The last matrix cannot be popped, so there is a valid top even after an underflow.
    EXPECT_EQ(gl_stack_top(mode)[0], ONE);
    // Underflow takes precedence over the begin/end error too, so GL_INVALID_OPERATION is not what
    // gets reported.
    state.in_beg_end = 1;
    glPopMatrix();
    state.in_beg_end = 0;
    EXPECT_EQ(glGetError(), GL_STACK_UNDERFLOW);
}

INSTANTIATE_TEST_SUITE_P(Modes, CoreMatrixStack, ::testing::Values(GL_MODELVIEW, GL_PROJECTION, GL_TEXTURE),
                         [](const ::testing::TestParamInfo<GLenum> &i) {
                             // The last branch stands for GL_TEXTURE, the only other value in the
                             // list; a new mode added there needs its own name here.
                             return i.param == GL_MODELVIEW    ? "modelview"
                                    : i.param == GL_PROJECTION ? "projection"
                                                               : "texture";
                         });

TEST_F(CoreMatrix, PushCopiesPopRestores)
{
    glTranslatef(1, 0, 0);
    glPushMatrix();
    EXPECT_EQ(modelview()[3], ONE);
    // Changes only the pushed copy, so the pop brings back the unscaled matrix with its
    // translation.
    glScalef(3, 3, 3);
    glPopMatrix();
    EXPECT_EQ(modelview()[0], ONE);
    EXPECT_EQ(modelview()[3], ONE);
    EXPECT_EQ(state.stack_top[1], 1);  // other stacks untouched
}

TEST_F(CoreMatrix, CachedProductInvalidation)
{
    struct {
        const char *name;
        void (*call)();
        // What mvp_valid must be after the call, given that it was 1 before: 0 if the call drops
        // the cached product, 1 if it keeps it. A push keeps it because the new top equals the old
        // one.
        int expected_valid;
    } cases[] = {
        {"push", [] { glPushMatrix(); }, 1},
        {"pop", [] { glPopMatrix(); }, 0},
        {"identity", [] { glLoadIdentity(); }, 0},
        {"texture stack",
         [] {
             // A change to the texture matrix clears the flag as well. The switch back to
             // modelview keeps the later cases working on stack 0.
             glMatrixMode(GL_TEXTURE);
             glTranslatef(1, 0, 0);
             glMatrixMode(GL_MODELVIEW);
         },
         0},
        {"load",
         [] {
             fixed m[16] = {};
             glLoadMatrixx(m);
         },
         0},
        {"ortho", [] { glOrtho(-1, 1, -1, 1, -1, 1); }, 0},
        {"query",
         [] {
             GLfloat m[16];
             glGetFloatv(GL_MODELVIEW_MATRIX, m);
         },
         1},
        {"mode",
         [] {
             glMatrixMode(GL_PROJECTION);
             glMatrixMode(GL_MODELVIEW);
         },
         1},
    };
    glPushMatrix();  // so that "pop" has something to pop after "push"
    for (auto &c : cases) {
        // Set again for each case, since an earlier one may have cleared it. The cases share one
        // context and run in order, but only the flag is compared, so the matrices they leave
        // behind do not matter.
        state.mvp_valid = 1;
        c.call();
        EXPECT_EQ(state.mvp_valid, c.expected_valid) << c.name;
    }
}

TEST_F(CoreMatrix, UnProjectComputesNothing)
{
    GLdouble model[16] = {}, proj[16] = {};
    GLint view[4] = {0, 0, 320, 240};
    // Distinct marker values, so that a write to any of the outputs would be noticed.
    GLdouble x = 11, y = 12, z = 13;
    EXPECT_EQ(gluUnProject(1, 2, 3, model, proj, view, &x, &y, &z), GL_FALSE);
    EXPECT_EQ(x, 11);
    EXPECT_EQ(y, 12);
    EXPECT_EQ(z, 13);
    // The begin/end flag makes no difference: the result is the same and no error is recorded.
    state.in_beg_end = 1;
    EXPECT_EQ(gluUnProject(1, 2, 3, model, proj, view, &x, &y, &z), GL_FALSE);
    state.in_beg_end = 0;
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

TEST_F(CoreMatrix, DegenerateInputStaysDefined)
{
    // Zero axis, zero-size box, equal planes: NaN and infinity convert to
    // defined fixed values instead of undefined behaviour.
    glRotatef(45, 0, 0, 0);
    // Equal bounds make width, height and depth zero, so the scale factors divide by zero.
    glOrtho(1, 1, 1, 1, 1, 1);
    gluPerspective(0, 0, 1, 1);
    gluLookAt(1, 1, 1, 1, 1, 1, 0, 0, 0);
    // No element is compared in this test; it is enough that the calls return and record no error.
    glScalef(1e30f, -1e30f, NAN);
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

// ---------------------------------------------------------------------------
// Vector and matrix utilities
// ---------------------------------------------------------------------------

TEST(CoreVecmath, ComponentOperations)
{
    // The w values 7 and 9 differ so that the expected 7 shows which operand it comes from: sums,
    // differences and scaled vectors keep the w of the first.
    vec3 a{ONE, 2 * ONE, 3 * ONE, 7};
    vec3 b{ONE, -ONE, 0x8000, 9};
    struct {
        const char *name;
        vec3 got, expected;
    } cases[] = {
        {"add", vec3_add(a, b), {2 * ONE, ONE, 0x38000, 7}},
        {"sub", vec3_sub(a, b), {0, 3 * ONE, 0x28000, 7}},
        {"mul", vec3_mul(a, 0x8000), {0x8000, ONE, 0x18000, 7}},
        {"add wraps", vec3_add(vec3{INT32_MAX, 0, 0, 0}, vec3{1, 0, 0, 0}), {INT32_MIN, 0, 0, 0}},
        {"sub wraps", vec3_sub(vec3{INT32_MIN, 0, 0, 0}, vec3{1, 0, 0, 0}), {INT32_MAX, 0, 0, 0}},
    };
    for (auto &c : cases) {
        EXPECT_EQ(c.got.x, c.expected.x) << c.name;
        EXPECT_EQ(c.got.y, c.expected.y) << c.name;
        EXPECT_EQ(c.got.z, c.expected.z) << c.name;
        EXPECT_EQ(c.got.w, c.expected.w) << c.name;
    }
    // 1 - 2 + 3 * 0.5 = 0.5, which is 0x8000.
    EXPECT_EQ(vec3_dot(a, b), ONE - 2 * ONE + 0x18000);
}

TEST(CoreVecmath, TransformIgnoresW)
{
    // x is 2 * 1 + 1 = 3 and y is 3 * 1 + 2 = 5. If the input w of 12345 were multiplied in, the
    // offsets 1 and 2 would come out far smaller.
    fixed m[16] = {2 * ONE, 0, 0, ONE, 0, 3 * ONE, 0, 2 * ONE, 0, 0, ONE, 0, 0, 0, 0, ONE};
    vec3 p = vec3_transform(vec3{ONE, ONE, ONE, 12345}, m);
    EXPECT_EQ(p.x, 3 * ONE);
    EXPECT_EQ(p.y, 5 * ONE);
    EXPECT_EQ(p.z, ONE);
    EXPECT_EQ(p.w, ONE);
}

TEST(CoreVecmath, MatMultMayAlias)
{
    fixed a[16], b[16];
    for (int i = 0; i < 16; i++) {
        // Multiples of 0x4000 and 0x3000 have empty low bytes, so the coarse products are exact.
        // One matrix rises and the other falls, so that swapped operands or elements overwritten
        // too early change the result.
        a[i] = (i + 1) * 0x4000;
        b[i] = (16 - i) * 0x3000;
    }
    fixed separate[16];
    mat_mult(separate, a, b);
    fixed t[16];
    std::memcpy(t, a, sizeof(t));
    // Destination and left operand are the same array here, and destination and right operand in
    // the next call. Both must match the product written to separate storage.
    mat_mult(t, t, b);
    EXPECT_EQ(0, std::memcmp(t, separate, sizeof(t)));
    std::memcpy(t, b, sizeof(t));
    mat_mult(t, a, t);
    EXPECT_EQ(0, std::memcmp(t, separate, sizeof(t)));
    // Element (0, 0) is a sum of four coarse products.
    fixed e = 0;
    // Row 0 of a meets column 0 of b, hence the step of 4: 0.25 * 3 + 0.5 * 2.25 + 0.75 * 1.5 + 1
    // * 0.75 = 3.75, or 0x3C000.
    for (int k = 0; k < 4; k++) e += fixed_mul(a[k], b[4 * k]);
    EXPECT_EQ(separate[0], e);
}

TEST(CoreVecmath, Normalize)
{
    vec3 v{3 * ONE, 0, 4 * ONE, 99};
    vec3 n = vec3_normalized(v);
    // The length of (3, 0, 4) is 5, giving 0.6 and 0.8; neither is exact in 16.16, so one unit of
    // error is allowed. w takes no part and keeps its value.
    EXPECT_NEAR(n.x, 0.6 * ONE, 1);
    EXPECT_NEAR(n.z, 0.8 * ONE, 1);
    EXPECT_EQ(n.w, 99);
    EXPECT_EQ(v.x, 3 * ONE);  // copy
    vec3_normalize(&v);
    EXPECT_EQ(v.x, n.x);
    vec3 zero{0, 0, 0, 5};
    vec3_normalize(&zero);  // NaN converts to 0
    EXPECT_EQ(zero.x, 0);
    EXPECT_EQ(zero.w, 5);
}

TEST(CoreVecmath, PrintFormat)
{
    fixed m[16] = {};
    m[0] = ONE;
    m[5] = -0x8000;
    m[15] = 0x28000;
    char buf[512] = {};
    // The stream gets one byte less than the buffer, so the last byte stays zero and the text is
    // terminated for std::string.
    FILE *f = fmemopen(buf, sizeof(buf) - 1, "w");
    ASSERT_NE(f, nullptr);
    mat_print(f, m);
    // Closing flushes the stream, so the buffer may be compared only after this call.
    std::fclose(f);
    std::string expected = "    1.000     0.000     0.000     0.000\n"
                           "    0.000    -0.500     0.000     0.000\n"
                           "    0.000     0.000     0.000     0.000\n"
                           "    0.000     0.000     0.000     2.500\n";
    EXPECT_EQ(std::string(buf), expected);
}

}  // namespace
