// The three matrix stacks (modelview, projection, texture) and the calls that
// load, multiply, push and pop them and build transforms. Matrices are
// row-major: element (i, j) at index 4 * i + j.
#include <cmath>
#include <cstring>

#include "context.h"

namespace {

constexpr double deg_to_rad = 0.017453292519943295;

fixed *current() { return gl_stack_top(state.matrix_mode); }

void set_identity(fixed *m)
{
    std::memset(m, 0, 16 * sizeof(fixed));
    m[0] = m[5] = m[10] = m[15] = fixed_one;
}

void set_identity_f(float *m)
{
    for (int i = 0; i < 16; i++) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

// current <- current x m (m applies to vertices first). Checks begin/end.
void mult_current(const fixed *m)
{
    if (gl_reject_in_begin_end()) return;
    fixed *cur = current();
    // cur is both destination and left operand, so mat_mult has to cope with that overlap.
    // Swapping the operands would apply m after the existing transform instead of before it.
    mat_mult(cur, cur, m);
    // Cleared wherever a top matrix takes a new value: load, multiply and pop. A new call that
    // alters a matrix has to do the same, or a product built from the old one would still count as
    // valid.
    state.mvp_valid = 0;
    gl_state_changed();
}

void mult_current_f(const float *mf)
{
    fixed m[16];
    for (int i = 0; i < 16; i++) m[i] = fixed_from_float(mf[i]);
    mult_current(m);
}

struct vec3f {
    float x, y, z;
};

vec3f normalised(vec3f v)
{
    float inv = 1.0f / sqrtf(v.x * v.x + v.y * v.y + v.z * v.z);
    return vec3f{v.x * inv, v.y * inv, v.z * inv};
}

vec3f cross(vec3f a, vec3f b) { return vec3f{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

}  // namespace

// ---------------------------------------------------------------------------
// Selecting and loading
// ---------------------------------------------------------------------------

void glMatrixMode(GLenum mode)
{
    if (mode < GL_MODELVIEW || mode > GL_TEXTURE) {
        gl_record_error(GL_INVALID_ENUM);
        return;
    }
    if (gl_reject_in_begin_end()) return;
    state.matrix_mode = static_cast<int>(mode - GL_MODELVIEW);
}

void glLoadIdentity()
{
    if (gl_reject_in_begin_end()) return;
    set_identity(current());
    state.mvp_valid = 0;
    gl_state_changed();
}

void glLoadMatrixf(const GLfloat *mat)
{
    if (gl_reject_in_begin_end() || !mat) return;
    fixed *cur = current();
    // Copied index for index, so the caller's array is row-major too, with translation at 3, 7 and
    // 11 rather than at 12, 13 and 14.
    for (int i = 0; i < 16; i++) cur[i] = fixed_from_float(mat[i]);
    state.mvp_valid = 0;
    gl_state_changed();
}

void glLoadMatrixx(const GLfixed *mat)
{
    if (gl_reject_in_begin_end() || !mat) return;
    std::memcpy(current(), mat, 16 * sizeof(fixed));
    state.mvp_valid = 0;
    gl_state_changed();
}

void glMultMatrixf(const GLfloat *m2)
{
    if (!m2) return;
    mult_current_f(m2);
}

void glMultMatrixx(const GLfixed *m2)
{
    if (!m2) return;
    // The copy keeps the operand apart from the stack, so m2 may even point at the current matrix
    // while mult_current overwrites it.
    fixed m[16];
    std::memcpy(m, m2, sizeof(m));
    mult_current(m);
}

// ---------------------------------------------------------------------------
// The stack
// ---------------------------------------------------------------------------

void glPushMatrix()
{
    int mode = state.matrix_mode;
    // stack_top counts entries rather than naming the top slot, so the stack is full when it
    // equals MATRIX_STACK_DEPTH.
    if (state.stack_top[mode] >= MATRIX_STACK_DEPTH) {
        gl_record_error(GL_STACK_OVERFLOW);
        return;
    }
    if (gl_reject_in_begin_end()) return;
    const fixed *top = gl_stack_top(mode);
    // A count of 0 is treated like 1: the existing top is the first entry, the copy goes to slot 1
    // and the count becomes 2. With a count of 3 the copy goes to slot 3 and the count becomes 4.
    int next = state.stack_top[mode] > 0 ? state.stack_top[mode] : 1;
    std::memmove(state.mstack[mode][next], top, 16 * sizeof(fixed));
    // The new top equals the old one, so mvp_valid can stay as it is.
    state.stack_top[mode] = next + 1;
}

void glPopMatrix()
{
    int mode = state.matrix_mode;
    if (state.stack_top[mode] <= 1) {
        gl_record_error(GL_STACK_UNDERFLOW);
        return;
    }
    if (gl_reject_in_begin_end()) return;
    // Nothing is copied back: lowering the count exposes the saved matrix beneath, so the top
    // changes value and mvp_valid has to be cleared.
    state.stack_top[mode]--;
    state.mvp_valid = 0;
    gl_state_changed();
}

// ---------------------------------------------------------------------------
// Building transforms
// ---------------------------------------------------------------------------

void glTranslatef(GLfloat x, GLfloat y, GLfloat z)
{
    float m[16];
    set_identity_f(m);
    m[3] = x;
    m[7] = y;
    m[11] = z;
    mult_current_f(m);
}

void glTranslatex(GLfixed x, GLfixed y, GLfixed z)
{
    fixed m[16];
    set_identity(m);
    m[3] = x;
    m[7] = y;
    m[11] = z;
    mult_current(m);
}

void glScalef(GLfloat x, GLfloat y, GLfloat z)
{
    float m[16];
    set_identity_f(m);
    m[0] = x;
    m[5] = y;
    m[10] = z;
    mult_current_f(m);
}

void glScalex(GLfixed x, GLfixed y, GLfixed z)
{
    fixed m[16];
    set_identity(m);
    m[0] = x;
    m[5] = y;
    m[10] = z;
    mult_current(m);
}

void glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z)
{
    if (gl_reject_in_begin_end()) return;
    float inv = 1.0f / sqrtf(x * x + y * y + z * z);
    x *= inv;
    y *= inv;
    z *= inv;
    double a = angle * deg_to_rad;
    float s = static_cast<float>(std::sin(a));
    float c = static_cast<float>(std::cos(a));
    float k = 1.0f - c;

    float m[16];
    set_identity_f(m);
    // Rotation about the unit axis (x, y, z). For 90 degrees about z, s is 1, c about 0 and k
    // about 1, giving m[1] = -1 and m[4] = 1, so (1, 0, 0) turns to (0, 1, 0).
    m[0] = x * x + (1.0f - x * x) * c;
    m[1] = x * k * y - z * s;
    m[2] = x * k * z + y * s;
    m[4] = x * k * y + z * s;
    m[5] = y * y + (1.0f - y * y) * c;
    m[6] = y * k * z - x * s;
    m[8] = x * k * z - y * s;
    m[9] = y * k * z + x * s;
    m[10] = z * z + (1.0f - z * z) * c;
    m[15] = 1.0f;
    mult_current_f(m);
}

void glRotatex(GLfixed angle, GLfixed x, GLfixed y, GLfixed z)
{
    glRotatef(fixed_to_float(angle), fixed_to_float(x), fixed_to_float(y), fixed_to_float(z));
}

void glRotateEulerf(GLfloat x, GLfloat y, GLfloat z)
{
    // Angles are in degrees. The three products build current x Rx x Ry x Rz, so a vertex turns
    // about z first, then y, then x; reordering the blocks changes the result.
    float ax = static_cast<float>(x * deg_to_rad);
    float ay = static_cast<float>(y * deg_to_rad);
    float az = static_cast<float>(z * deg_to_rad);
    float sx = sinf(ax), cx = cosf(ax);
    float sy = sinf(ay), cy = cosf(ay);
    float sz = sinf(az), cz = cosf(az);

    float m[16];
    set_identity_f(m);
    m[5] = cx;
    m[6] = -sx;
    m[9] = sx;
    m[10] = cx;
    mult_current_f(m);

    // The reset clears the x rotation's entries at 5, 6 and 9, which this block does not
    // overwrite.
    set_identity_f(m);
    m[0] = cy;
    m[2] = sy;
    m[8] = -sy;
    m[10] = cy;
    mult_current_f(m);

    set_identity_f(m);
    m[0] = cz;
    m[1] = -sz;
    m[4] = sz;
    m[5] = cz;
    mult_current_f(m);
}

void glRotateEulerx(GLfixed x, GLfixed y, GLfixed z)
{
    glRotateEulerf(fixed_to_float(x), fixed_to_float(y), fixed_to_float(z));
}

void glOrtho(GLfloat left, GLfloat right, GLfloat bottom, GLfloat top, GLfloat znear, GLfloat zfar)
{
    float m[16];
    set_identity_f(m);
    // Maps left..right, bottom..top and -znear..-zfar to -1..1. With left = 0 and right = 640,
    // m[0] is 0.003125 and m[3] is -1, so x = 640 lands on 2 - 1 = 1.
    m[0] = 2.0f / (right - left);
    m[5] = 2.0f / (top - bottom);
    m[10] = -2.0f / (zfar - znear);
    m[3] = (right + left) / (left - right);
    m[7] = (top + bottom) / (bottom - top);
    m[11] = (zfar + znear) / (znear - zfar);
    m[15] = 1.0f;
    mult_current_f(m);
}

void gluPerspective(GLfloat fovy, GLfloat aspect, GLfloat znear, GLfloat zfar)
{
    float rad = static_cast<float>(fovy * deg_to_rad);
    float half = rad / 2.0f;
    float f = static_cast<float>(1.0 / std::tan(static_cast<double>(half)));

    float m[16];
    set_identity_f(m);
    m[0] = f / aspect;
    m[5] = f;
    // With znear = 1 and zfar = 3 this pair is -2 and -3: z = -1 gives -1 with w = 1, and z = -3
    // gives 3 with w = 3, so depth runs from -1 to 1 after the divide.
    m[10] = (znear + zfar) / (znear - zfar);
    m[11] = 2.0f * znear * zfar / (znear - zfar);
    m[14] = -1.0f;
    // Clears the identity's 1 so that w is exactly -z, as set by m[14].
    m[15] = 0.0f;
    mult_current_f(m);
}

void gluLookAt(GLfloat x, GLfloat y, GLfloat z, GLfloat tx, GLfloat ty, GLfloat tz, GLfloat ux, GLfloat uy, GLfloat uz)
{
    vec3f f = normalised(vec3f{tx - x, ty - y, tz - z});
    vec3f u0 = normalised(vec3f{ux, uy, uz});
    vec3f s = cross(f, u0);
    vec3f u = cross(s, f);

    float m[16];
    set_identity_f(m);
    m[0] = s.x;
    m[1] = s.y;
    m[2] = s.z;
    m[4] = u.x;
    m[5] = u.y;
    m[6] = u.z;
    m[8] = -f.x;
    m[9] = -f.y;
    m[10] = -f.z;
    mult_current_f(m);
    // Multiplied in last, so it acts on vertices first: the eye moves to the origin before the
    // axes are turned.
    glTranslatef(-x, -y, -z);
}

GLint gluUnProject(GLdouble winx, GLdouble winy, GLdouble winz, const GLdouble *model, const GLdouble *proj,
                   const GLint *view, GLdouble *objx, GLdouble *objy, GLdouble *objz)
{
    (void)winx;
    (void)winy;
    (void)winz;
    (void)model;
    (void)proj;
    (void)view;
    (void)objx;
    (void)objy;
    (void)objz;
    return GL_FALSE;
}
