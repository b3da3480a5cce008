// Immediate mode: primitive assembly, window mapping, lighting, texture
// coordinates and their generation, and the error rules of these calls.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "context.h"
#include "frame_fixture.h"

namespace {

// The ratio of the 320 by 240 window, 4/3, used as the half-width of the orthographic volume.
// Scaling x by it makes the range -1 to 1 span the volume's whole width.
constexpr float A = 1.3333334f;

class DrawImmed : public FrameTest {
protected:
    // Leaves the modelview matrix current, so a glScalef made after this call scales the vertices
    // and not the projection.
    void game_projection()
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-A, A, -1, 1, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    // Counts pixels that are not black, so it sees a primitive only if the primitive is drawn in
    // another colour over a black frame. The tests that use it therefore draw in white.
    int lit() const
    {
        int n = 0;
        for (int i = 0; i < W * H; i++) n += state.fb.color_buffer[i] != 0;
        return n;
    }
    // A device-space square, counter-clockwise, from (x0, y0) to (x1, y1).
    void square(float x0, float y0, float x1, float y1)
    {
        glVertex2f(x0, y0);
        glVertex2f(x1, y0);
        glVertex2f(x1, y1);
        glVertex2f(x0, y1);
    }
    // Colour the pipeline gives one vertex with normal n.
    vec3 vertex_colour(float nx, float ny, float nz)
    {
        glBegin(GL_POLYGON);
        glNormal3f(nx, ny, nz);
        glVertex2f(0, 0);
        // The vertex is read between glBegin and glEnd, while the polygon is still being
        // collected, and copied before glEnd can touch the buffer. The w field of the result
        // carries alpha.
        const vertex &v = state.v[0];
        const vec3 c = {v.r, v.g, v.b, v.a};
        glEnd();
        return c;
    }
};

TEST_F(DrawImmed, WindowMappingUnderTheGameProjection)
{
    game_projection();
    struct Case {
        float x, y;
        fixed wx, wy;
    } cases[] = {
        {0, 0, 160 << 16, 120 << 16},
        {-A, 1, -40960, 0},            // -0.625, 0.0
        {A, -1, 20930560, 240 << 16},  // 319.375, 240.0
    };
    // The expected values are exact, which pins the fixed-point rounding as well as the mapping.
    // The left edge lands 0.625 pixels outside the window and the right edge 0.625 inside; 0.625
    // is 160/256, or 1/256 of the half-width. Window y grows downwards, so y = 1 maps to row 0.
    for (const Case &c : cases) {
        glBegin(GL_POLYGON);
        glVertex2f(c.x, c.y);
        EXPECT_EQ(state.v[0].x, c.wx) << c.x;
        EXPECT_EQ(state.v[0].y, c.wy) << c.y;
        EXPECT_EQ(state.v[0].w, fixed_one);
        glEnd();
    }
    // The same edges reached through a modelview scale round differently on the left: -1 scaled by
    // A gives 0.625, where -A given directly gives -0.625. The right edge is 319.375 either way.
    glScalef(A, 1, 1);
    glBegin(GL_POLYGON);
    glVertex2f(-1, -1);
    glVertex2f(1, 1);
    EXPECT_EQ(state.v[0].x, 40960);  // 0.625
    EXPECT_EQ(state.v[0].y, 240 << 16);
    EXPECT_EQ(state.v[1].x, 20930560);  // 319.375
    EXPECT_EQ(state.v[1].y, 0);
    glEnd();
}

// The scaled square runs from x = 0.625 to 319.375, so the pixel centres at 0.5 and 319.5 lie
// outside it and columns 0 and 319 keep the white of the clear. Inside, black at alpha 0.5 halves
// white to 0x7BEF, which is 15, 31 and 15 in the three channels. The square is counter-clockwise,
// so it survives the culling.
TEST_F(DrawImmed, TranslucentOverlayLeavesTheOuterColumns)
{
    game_projection();
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glScalef(A, 1, 1);
    glEnable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBegin(GL_QUADS);
    glColor4f(0, 0, 0, 0.5f);
    square(-1, -1, 1, 1);
    glEnd();
    for (int y = 0; y < H; y++) {
        ASSERT_EQ(state.fb.color_buffer[y * W + 0], 0xFFFF) << y;
        ASSERT_EQ(state.fb.color_buffer[y * W + 1], 0x7BEF) << y;
        ASSERT_EQ(state.fb.color_buffer[y * W + 318], 0x7BEF) << y;
        ASSERT_EQ(state.fb.color_buffer[y * W + 319], 0xFFFF) << y;
    }
}

TEST_F(DrawImmed, QuadReachesTheRasterizerAsOnePolygon)
{
    glBegin(GL_QUADS);
    glColor3f(1, 1, 1);
    glVertex3x(-fixed_one, -fixed_one, 0);
    glVertex3x(fixed_one, -fixed_one, 0);
    glVertex3x(fixed_one, fixed_one, 0);
    EXPECT_EQ(lit(), 0);  // nothing before the fourth vertex
    glVertex3x(-fixed_one, fixed_one, 0);
    // The count is back at 0 before glEnd: the fourth vertex itself draws the quad and frees the
    // buffer for the next one. With identity matrices the corners at -1 and 1 cover every pixel.
    EXPECT_EQ(state.cur_vert, 0);
    EXPECT_EQ(lit(), W * H);
    glEnd();
}

TEST_F(DrawImmed, IncompleteTrianglesAreDropped)
{
    glBegin(GL_TRIANGLES);
    glColor3f(1, 1, 1);
    glVertex2f(-1, -1);
    glVertex2f(0, -1);
    glVertex2f(-1, 0);
    const int first = lit();
    glVertex2f(0.5f, 0.5f);
    glVertex2f(1, 0.5f);
    glEnd();
    EXPECT_GT(first, 0);
    EXPECT_EQ(lit(), first);
    // The third vertex drew its triangle and reset the count, and the two that followed raised it
    // to 2. glEnd neither draws these leftovers nor clears the count.
    EXPECT_EQ(state.cur_vert, 2);
}

TEST_F(DrawImmed, ModesThatDrawNothing)
{
    // Each mode gets six white vertices, enough for at least one complete primitive of its kind.
    // An empty frame therefore means that the mode is accepted without drawing, not that its
    // primitive was incomplete.
    for (GLenum mode : {GL_LINES, GL_LINE_STRIP, GL_LINE_LOOP, GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN, GL_QUAD_STRIP}) {
        glBegin(mode);
        glColor3f(1, 1, 1);
        square(-1, -1, 1, 1);
        glVertex2f(0, 0);
        glVertex2f(0.5f, -1);
        glEnd();
        EXPECT_EQ(lit(), 0) << mode;
        EXPECT_EQ(glGetError(), GL_NO_ERROR);
    }
}

// A polygon has no fixed vertex count, so drawing has to wait for glEnd. The square from -0.5 to
// 0.5 covers half the window each way, 160 by 120 pixels.
TEST_F(DrawImmed, PolygonDrawsAtEnd)
{
    glBegin(GL_POLYGON);
    glColor3f(1, 1, 1);
    square(-0.5f, -0.5f, 0.5f, 0.5f);
    EXPECT_EQ(lit(), 0);
    glEnd();
    EXPECT_EQ(lit(), 160 * 120);
}

// Errors follow two rules here. An ordinary call leaves a pending error in place, so the first one
// survives, while a failing glBegin or glEnd overwrites it. glGetError clears the error it
// returns, which lets each step start afresh.
TEST_F(DrawImmed, BeginAndEndErrorsReplaceAPendingOne)
{
    glMatrixMode(999);  // GL_INVALID_ENUM pending
    glBegin(GL_QUADS);
    glMatrixMode(GL_PROJECTION);  // GL_INVALID_OPERATION, not recorded over the first
    glEnd();
    EXPECT_EQ(glGetError(), GL_INVALID_ENUM);
    glBlendFunc(1, 1);  // GL_INVALID_ENUM pending
    glEnd();
    EXPECT_EQ(glGetError(), GL_INVALID_OPERATION);
    glBlendFunc(1, 1);
    glBegin(210);
    EXPECT_EQ(glGetError(), GL_INVALID_ENUM);
    glBegin(GL_QUADS);
    // The nested glBegin records an error but leaves the first primitive open, so the glEnd below
    // still has something to close.
    glBegin(GL_QUADS);
    EXPECT_EQ(state.in_beg_end, 1);
    glEnd();
    EXPECT_EQ(glGetError(), GL_INVALID_OPERATION);
}

// With identity matrices z passes through unchanged: -0.5 is rejected and 0.25 is drawn. The
// rejected point must not stay in the vertex buffer either, hence the check of the count. The
// origin maps to column 160 of row 120.
TEST_F(DrawImmed, PointsBehindTheProjectionPlaneAreSkipped)
{
    glPointSize(1);
    glBegin(GL_POINTS);
    glColor3f(1, 1, 1);
    glVertex3f(0.0f, 0.0f, -0.5f);
    EXPECT_EQ(lit(), 0);
    EXPECT_EQ(state.cur_vert, 0);
    glVertex3f(0.0f, 0.0f, 0.25f);
    glEnd();
    EXPECT_EQ(lit(), 1);
    EXPECT_EQ(state.fb.color_buffer[120 * W + 160], 0xFFFF);
}

TEST_F(DrawImmed, FlatShadingTakesTheFirstVertexColour)
{
    glShadeModel(GL_FLAT);
    glBegin(GL_QUADS);
    glColor3f(0, 0, 1);
    glVertex2f(-1, -1);
    glColor3f(1, 0, 0);
    glVertex2f(1, -1);
    glColor3f(0, 1, 0);
    glVertex2f(1, 1);
    glColor3f(1, 1, 1);
    glVertex2f(-1, 1);
    glEnd();
    // 0x001F is full blue, the colour current at the first vertex; any other vertex's colour would
    // show red or green bits. The step of 97 shares no factor with the row width of 320, so the
    // samples wander over the columns.
    for (int i = 0; i < W * H; i += 97) ASSERT_EQ(state.fb.color_buffer[i], 0x001F) << i;
}

TEST_F(DrawImmed, MoreThanSixtyFourVerticesStayInTheBuffer)
{
    glBegin(GL_POLYGON);
    glColor3f(1, 1, 1);
    for (int i = 0; i < 200; i++) glVertex2f(i % 2 ? 0.5f : -0.5f, static_cast<float>(i) / 200);
    // The count stops at the capacity of the buffer and the surplus vertices are dropped without
    // an error. Without that limit, 200 vertices would be written past the end of state.v.
    EXPECT_EQ(state.cur_vert, MAX_PRIM_VERTICES);
    glEnd();
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

TEST_F(DrawImmed, NormalsAndTextureCoordinatesAreTransformed)
{
    glRotatef(90, 0, 0, 1);
    glTranslatef(5, 5, 5);  // translations do not move normals
    glNormal3f(1, 0, 0);
    // A quarter turn about z takes (1, 0, 0) to (0, 1, 0). The tolerances leave room for
    // fixed-point sine and cosine; 256 is 1/256 of one.
    EXPECT_NEAR(state.nx, 0, 2);
    EXPECT_NEAR(state.ny, fixed_one, 256);
    glLoadIdentity();
    glScalef(2, 2, 2);
    glEnable(GL_NORMALIZE);
    glNormal3f(0, 0, 1);
    EXPECT_EQ(state.nz, fixed_one);
    glDisable(GL_NORMALIZE);
    glNormal3f(0, 0, 1);
    // A scale of 2 doubles the normal, so it goes through the modelview matrix itself; an inverse
    // transpose would give one half. GL_NORMALIZE brings the length back to one in the case above.
    EXPECT_EQ(state.nz, 2 * fixed_one);

    glMatrixMode(GL_TEXTURE);
    glScalef(2, 3, 1);
    glTranslatef(7, 7, 7);
    glTexCoord2f(0.5f, 0.5f);
    // 0.5 becomes 0.5 * 2 = 1 and 0.5 * 3 = 1.5. The translation by 7 has no effect; applied, it
    // would add 14 and 21 here and 7 to the third coordinate.
    EXPECT_EQ(state.tu, fixed_one);
    EXPECT_EQ(state.tv, fixed_one + fixed_half);
    EXPECT_EQ(state.tw, 0);
}

// No light is enabled, so the ambient light alone makes the colour and arrives at its full 0.2.
// Its own alpha of 0 is not used.
TEST_F(DrawImmed, AmbientOnlyLighting)
{
    const GLfloat amb[4] = {0.2f, 0.2f, 0.2f, 0};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, amb);
    glEnable(GL_LIGHTING);
    const vec3 c = vertex_colour(0, 0, 1);
    const fixed expect = fixed_from_float(0.2f);
    EXPECT_EQ(c.x, expect);
    EXPECT_EQ(c.y, expect);
    EXPECT_EQ(c.z, expect);
    EXPECT_EQ(c.w, fixed_one);  // the material's diffuse alpha
}

TEST_F(DrawImmed, DefaultLightZeroLightsTheViewerFacingNormal)
{
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    const vec3 c = vertex_colour(0, 0, 1);
    EXPECT_EQ(c.x, fixed_half);
    EXPECT_EQ(c.y, fixed_half);
    EXPECT_EQ(c.z, fixed_half);
    EXPECT_EQ(c.w, fixed_one);
    // A normal turned away from the light gives 0, not a negative colour.
    const vec3 back = vertex_colour(0, 0, -1);
    EXPECT_EQ(back.x, 0);
    glEnable(GL_PHONG);  // lighting is then skipped altogether
    glColor4f(0.25f, 0.25f, 0.25f, 1);
    EXPECT_EQ(vertex_colour(0, 0, 1).x, fixed_one / 4);
}

// A normal is lit when it points against the stored vector: position (0, 0, 1, 0) lights (0, 0,
// -1) at 0.5 and leaves (0, 0, 1) black. Under the identity modelview the position is stored as
// given, and w = 0 marks it as directional.
TEST_F(DrawImmed, DirectionalLightPosition)
{
    const GLfloat pos[4] = {0, 0, 1, 0};
    glLightfv(GL_LIGHT0, GL_POSITION, pos);
    EXPECT_EQ(state.lpos[0].x, 0);
    EXPECT_EQ(state.lpos[0].y, 0);
    EXPECT_EQ(state.lpos[0].z, fixed_one);
    EXPECT_EQ(state.lpos[0].w, 0);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    EXPECT_EQ(vertex_colour(0, 0, -1).x, fixed_half);
    EXPECT_EQ(vertex_colour(0, 0, 1).x, 0);
}

TEST_F(DrawImmed, PositionalLightIsTransformedByTheModelview)
{
    // The position is transformed when it is set, so the translation has to come first. Integer
    // coordinates count as whole units: (1, 1, 1) moved by (1, 2, 3) is stored as (2, 3, 4).
    glTranslatef(1, 2, 3);
    const GLint pos[4] = {1, 1, 1, 1};
    glLightiv(GL_LIGHT1, GL_POSITION, pos);
    EXPECT_EQ(state.lpos[1].x, 2 * fixed_one);
    EXPECT_EQ(state.lpos[1].y, 3 * fixed_one);
    EXPECT_EQ(state.lpos[1].z, 4 * fixed_one);
    EXPECT_EQ(state.lpos[1].w, fixed_one);
}

TEST_F(DrawImmed, SpecularHighlightAddsAndClamps)
{
    const GLfloat spec[4] = {0.75f, 0.75f, 0.75f, 1};
    glMaterialfv(GL_FRONT, GL_SPECULAR, spec);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    const vec3 c = vertex_colour(0, 0, 1);
    EXPECT_EQ(c.x, fixed_one);  // 0.5 diffuse + 0.75 specular, clamped
    const GLfloat half_spec[4] = {0.25f, 0.25f, 0.25f, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, half_spec);
    // 0.5 diffuse plus 0.25 specular stays below one, which shows the plain sum that the clamp
    // hides in the case above.
    EXPECT_EQ(vertex_colour(0, 0, 1).x, fixed_half + fixed_one / 4);
}

TEST_F(DrawImmed, LightCallErrors)
{
    const GLfloat v[4] = {0, 0, 1, 0};
    struct Case {
        GLenum light, pname;
        GLenum err;
    } vector_cases[] = {
        {GL_LIGHT0, GL_POSITION, GL_NO_ERROR},       {GL_LIGHT3, GL_DIFFUSE, GL_NO_ERROR},
        {GL_LIGHT1, GL_SPOT_DIRECTION, GL_NO_ERROR}, {GL_LIGHT0, GL_AMBIENT_AND_DIFFUSE, GL_INVALID_ENUM},
        {GL_LIGHT0, GL_SHININESS, GL_INVALID_ENUM},  {GL_LIGHT0, GL_EMISSION, GL_INVALID_ENUM},
        {6, GL_POSITION, GL_INVALID_ENUM},           {1, GL_POSITION, GL_INVALID_ENUM},
    };
    // Lights are named by their GL_LIGHT0-based constants, so the bare numbers 1 and 6 are
    // rejected. Reading the error in each round also clears it for the next case.
    for (const Case &c : vector_cases) {
        glLightfv(c.light, c.pname, v);
        EXPECT_EQ(glGetError(), c.err) << c.light << "/" << c.pname;
    }
    glLightf(99, GL_SPOT_CUTOFF, 1);  // the light is not examined
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
    // The single-value calls refuse parameters that need a vector, even for a valid light.
    glLighti(GL_LIGHT0, GL_SPOT_DIRECTION, 1);
    EXPECT_EQ(glGetError(), GL_INVALID_ENUM);
    glLightx(GL_LIGHT0, GL_POSITION, 1);
    EXPECT_EQ(glGetError(), GL_INVALID_ENUM);
    glBegin(GL_QUADS);
    glLightfv(GL_LIGHT0, GL_POSITION, v);
    glEnd();
    EXPECT_EQ(glGetError(), GL_INVALID_OPERATION);
    glBegin(GL_QUADS);
    glLightfv(9, GL_POSITION, v);  // the light is checked first
    glEnd();
    EXPECT_EQ(glGetError(), GL_INVALID_ENUM);
}

TEST_F(DrawImmed, MaterialCalls)
{
    glMaterialf(GL_FRONT, GL_SHININESS, 129);
    EXPECT_EQ(glGetError(), GL_INVALID_VALUE);
    glMateriali(GL_FRONT, GL_SHININESS, 128);
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
    EXPECT_EQ(state.shininess, 128 << 16);
    // The fixed-point call stores its raw value, so -5 stays -5, whereas the integer 128 above
    // became 128 << 16. GL_BACK writes the same field as GL_FRONT, as both faces share one
    // material.
    glMaterialx(GL_BACK, GL_SHININESS, -5);  // no lower limit
    EXPECT_EQ(state.shininess, -5);
    glMaterialf(453, GL_SHININESS, 1);
    EXPECT_EQ(glGetError(), GL_INVALID_ENUM);
    glMaterialf(GL_FRONT, GL_DIFFUSE, 1);
    EXPECT_EQ(glGetError(), GL_INVALID_ENUM);
    const GLint four[4] = {1, 2, 3, 4};
    // Integers become whole fixed-point units here, 3 giving 3 << 16, unlike the ambient light
    // model, which maps the full integer range to one.
    glMaterialiv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, four);
    EXPECT_EQ(state.ambient.z, 3 << 16);
    EXPECT_EQ(state.diffuse.w, 4 << 16);
    const GLfixed fx[4] = {1, 2, 3, 4};
    glMaterialxv(GL_FRONT, GL_EMISSION, fx);
    glMaterialxv(GL_FRONT, GL_COLOR_INDEXES, fx);
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
    glMaterialxv(GL_FRONT, GL_POSITION, fx);
    EXPECT_EQ(glGetError(), GL_INVALID_ENUM);
    // The vector form checks the same upper limit of 128 on its first element.
    const GLfloat big[4] = {200, 0, 0, 0};
    glMaterialfv(GL_FRONT, GL_SHININESS, big);
    EXPECT_EQ(glGetError(), GL_INVALID_VALUE);
    glBegin(GL_QUADS);  // allowed inside a primitive
    glMaterialx(GL_FRONT, GL_SHININESS, fixed_one);
    glEnd();
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

TEST_F(DrawImmed, LightModelCalls)
{
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 1);
    EXPECT_TRUE(glIsEnabled(STATE_BIT_LOCAL_VIEWER));
    glLightModelf(GL_LIGHT_MODEL_LOCAL_VIEWER, 0.0f);
    EXPECT_FALSE(glIsEnabled(STATE_BIT_LOCAL_VIEWER));
    struct Case {
        GLenum pname;
        GLint val;
        GLenum err;
    } cases[] = {
        {GL_LIGHT_MODEL_TWO_SIDE, 1, GL_NO_ERROR},
        {GL_LIGHT_MODEL_COLOR_CONTROL, GL_SINGLE_COLOR, GL_NO_ERROR},
        {GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR, GL_NO_ERROR},
        {GL_LIGHT_MODEL_COLOR_CONTROL, 49, GL_INVALID_ENUM},
        {GL_LIGHT_MODEL_AMBIENT, 0, GL_INVALID_ENUM},  // not a single value
        {17, 0, GL_INVALID_ENUM},
    };
    for (const Case &c : cases) {
        glLightModeli(c.pname, c.val);
        EXPECT_EQ(glGetError(), c.err) << c.pname << " " << c.val;
    }
    // The full integer range maps to -1 to 1. 0x40000000 becomes exactly one half, and the largest
    // integer 0xFFFF, one step below one.
    const GLint amb[4] = {0x7FFFFFFF, 0x40000000, 0, -0x40000000};
    glLightModeliv(GL_LIGHT_MODEL_AMBIENT, amb);
    EXPECT_EQ(state.ambient_light.x, 0xFFFF);
    EXPECT_EQ(state.ambient_light.y, fixed_half);
    EXPECT_EQ(state.ambient_light.w, -fixed_half);
    glBegin(GL_QUADS);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 1);
    glEnd();
    EXPECT_EQ(glGetError(), GL_INVALID_OPERATION);
    // The rejected call must also leave the state alone, so the bit is still off from the earlier
    // call.
    EXPECT_FALSE(glIsEnabled(STATE_BIT_LOCAL_VIEWER));
    const GLfloat nan_value[1] = {__builtin_nanf("")};
    // NaN compares unequal to zero, so testing the float directly would switch the bit on.
    glLightModelfv(GL_LIGHT_MODEL_LOCAL_VIEWER, nan_value);  // converts to 0
    EXPECT_FALSE(glIsEnabled(STATE_BIT_LOCAL_VIEWER));
}

TEST_F(DrawImmed, TexGenModes)
{
    struct Case {
        GLenum coord, pname;
        GLint param;
        GLenum err;
    } cases[] = {
        {GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP, GL_NO_ERROR},
        {GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP, GL_NO_ERROR},
        {GL_R, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP, GL_INVALID_ENUM},
        {GL_Q, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR, GL_NO_ERROR},
        {GL_R, GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR, GL_NO_ERROR},
        {905, GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR, GL_INVALID_ENUM},
        {GL_S, 901, GL_SPHERE_MAP, GL_INVALID_ENUM},
        {GL_S, GL_TEXTURE_GEN_MODE, 908, GL_INVALID_ENUM},
    };
    for (const Case &c : cases) {
        glTexGeni(c.coord, c.pname, c.param);
        EXPECT_EQ(glGetError(), c.err) << c.coord << " " << c.param;
    }
    // The modes are indexed in the order S, T, R, Q. S still holds the sphere map although a later
    // call for it failed, so a rejected mode does not overwrite the stored one.
    EXPECT_EQ(state.tgen[0].mode, static_cast<int>(GL_SPHERE_MAP));
    EXPECT_EQ(state.tgen[2].mode, static_cast<int>(GL_EYE_LINEAR));
    glBegin(GL_QUADS);
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
    glEnd();
    EXPECT_EQ(glGetError(), GL_INVALID_OPERATION);
}

TEST_F(DrawImmed, SphereMapGeneration)
{
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    // The current coordinate differs from the 0.5 expected below, so a generated value cannot be
    // mistaken for one passed through.
    glTexCoord2f(0.9f, 0.9f);
    glBegin(GL_POLYGON);
    glNormal3f(0, 0, 1);
    glVertex2f(0, 0);
    EXPECT_EQ(state.v[0].u, fixed_half);
    EXPECT_EQ(state.v[0].v, fixed_half);
    glNormal3f(0.6f, 0, 0.8f);  // reflection (0.96, 0, 0.28), m = 3.2: S = 0.3 + 0.5
    glVertex2f(0, 0);
    EXPECT_NEAR(state.v[1].u, fixed_from_float(0.8f), 700);
    EXPECT_EQ(state.v[1].v, fixed_half);
    // This is the case where the sphere-map formula would divide by zero, so it needs a path of
    // its own.
    glNormal3f(1, 0, 0);  // reflection (0, 0, -1): m = 0 gives rx + 0.5
    glVertex2f(0, 0);
    EXPECT_EQ(state.v[2].u, fixed_half);
    glEnd();
    // The linear modes generate 0; with generation off the current coordinates pass.
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
    glDisable(GL_TEXTURE_GEN_T);
    // Generation for S is still enabled, so u becomes 0 instead of the current 0.9, while v takes
    // the current coordinate. Its expected value goes through fixed_mul too, so that any rounding
    // there is matched.
    glBegin(GL_POLYGON);
    glVertex2f(0, 0);
    EXPECT_EQ(state.v[0].u, 0);
    EXPECT_EQ(state.v[0].v, fixed_mul(fixed_one, fixed_from_float(0.9f)));  // through the texture matrix
    glEnd();
}

}  // namespace
