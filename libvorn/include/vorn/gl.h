// libvorn: a fixed-point software renderer for a subset of OpenGL 1.x.
//
// This is the one public header of the library. It uses the library's own
// enumerant values (capabilities are bit numbers of one state word, other
// names live in small numbered ranges); they are NOT the values of the
// standard OpenGL headers, so never mix the two.
//
// Matrices are stored and exchanged row-major: element (row i, column j) is at
// index 4 * i + j, and a point is transformed as a column vector from the left.
//
// All computation is 16.16 fixed point. The float entry points below convert
// once at the boundary.
#ifndef VORN_GL_H
#define VORN_GL_H

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------
// Basic types
// ---------------------------------------------------------------------------

typedef int32_t fixed;  // value * 65536: 16 integer bits (with sign), 16 fraction bits

typedef unsigned int GLenum;
typedef unsigned int GLbitfield;
typedef unsigned int GLuint;
typedef int GLint;
typedef int GLsizei;
typedef fixed GLfixed;
typedef float GLfloat;
typedef double GLdouble;
typedef float GLclampf;
typedef double GLclampd;
typedef unsigned char GLboolean;
typedef unsigned char GLubyte;
typedef signed char GLbyte;
typedef short GLshort;
typedef unsigned short GLushort;
typedef void GLvoid;

// ---------------------------------------------------------------------------
// Fixed-point numbers
// ---------------------------------------------------------------------------

constexpr fixed fixed_one = 0x10000;   // 1.0
constexpr fixed fixed_half = 0x8000;   // 0.5
constexpr fixed fixed_tenth = 0x1999;  // 0.1, truncated
constexpr fixed fixed_255 = 0xff0000;  // 255.0
constexpr fixed fix_two_pi = 0x6487E;  // 2 pi

// Truncates a scaled value toward zero into 32 bits. Values beyond the 32-bit
// range saturate to INT32_MIN / INT32_MAX and NaN gives 0 (a plain cast would
// be undefined there).
inline int32_t fixed_trunc_i32(double scaled)
{
    if (scaled != scaled) return 0;
    if (scaled >= 2147483648.0) return INT32_MAX;
    if (scaled <= -2147483649.0) return INT32_MIN;
    return static_cast<int32_t>(scaled);
}

// float -> fixed: f * 65536.0f (formed in float), truncated toward zero.
inline fixed fixed_from_float(float f) { return fixed_trunc_i32(static_cast<double>(f * 65536.0f)); }

// double -> fixed: d * 65536.0, truncated toward zero.
inline fixed fixed_from_double(double d) { return fixed_trunc_i32(d * 65536.0); }

// int -> fixed: i << 16, wrapping like a 32-bit register (defined through uint32_t).
inline fixed fixed_from_int(int i) { return static_cast<fixed>(static_cast<uint32_t>(i) << 16); }

// fixed -> float: v * 2^-16, in float.
inline float fixed_to_float(fixed v) { return static_cast<float>(v) * (1.0f / 65536.0f); }

// fixed -> int, truncating: v >> 16 (arithmetic shift: rounds toward minus infinity).
inline int fixed_to_int(fixed v) { return v >> 16; }

// fixed -> int, rounding: (v + 0.5) >> 16, formed in 64 bits so that it cannot overflow.
inline int fixed_round(fixed v) { return static_cast<int>((static_cast<int64_t>(v) + 0x8000) >> 16); }

// Multiply: (a >> 8) * (b >> 8). Each factor keeps 8 fraction bits; a product of
// magnitude 32768.0 or more wraps around in 32 bits.
inline fixed fixed_mul(fixed a, fixed b)
{
    return static_cast<fixed>(static_cast<uint32_t>(a >> 8) * static_cast<uint32_t>(b >> 8));
}

// Divide: (a << 16) / b in 64 bits, truncating toward zero, low 32 bits kept.
// Division by zero gives 0 for a == 0 and otherwise saturates with the sign of a.
inline fixed fixed_div(fixed a, fixed b)
{
    if (b == 0) return a == 0 ? 0 : (a > 0 ? INT32_MAX : INT32_MIN);
    int64_t q = (static_cast<int64_t>(a) * 65536) / b;
    return static_cast<fixed>(static_cast<uint32_t>(static_cast<uint64_t>(q)));
}

// Sine and cosine of an angle in radians, through 256-entry tables.
fixed fixed_sin(fixed angle);
fixed fixed_cos(fixed angle);

// Converts a float-convenience argument the way the float immediate-mode forms
// do: the product with 65536.0f is formed in the argument's own precision (float
// for float and integer arguments, double for double ones), then truncated.
template <class T> inline fixed fixed_from_arg(T v) { return fixed_trunc_i32(static_cast<double>(v * 65536.0f)); }

// ---------------------------------------------------------------------------
// Enumerants (the library's own numbering)
// ---------------------------------------------------------------------------

// Booleans
constexpr GLboolean GL_FALSE = 0;
constexpr GLboolean GL_TRUE = 1;

// Error codes
constexpr GLenum GL_NO_ERROR = 0;
constexpr GLenum GL_INVALID_ENUM = 1;
constexpr GLenum GL_INVALID_VALUE = 2;
constexpr GLenum GL_INVALID_OPERATION = 3;
constexpr GLenum GL_STACK_OVERFLOW = 4;
constexpr GLenum GL_STACK_UNDERFLOW = 5;

// Capabilities: bit numbers of the state word
constexpr GLenum GL_SMOOTH = 0;
constexpr GLenum GL_LIGHTING = 1;
constexpr GLenum GL_LIGHT0 = 2;
constexpr GLenum GL_LIGHT1 = 3;
constexpr GLenum GL_LIGHT2 = 4;
constexpr GLenum GL_LIGHT3 = 5;
constexpr GLenum GL_TEXTURE_1D = 6;
constexpr GLenum GL_TEXTURE_2D = 7;
constexpr GLenum GL_TEXTURE_3D = 8;
constexpr GLenum GL_TEXTURE_GEN_S = 10;
constexpr GLenum GL_TEXTURE_GEN_T = 11;
constexpr GLenum GL_DEPTH_TEST = 14;
constexpr GLenum GL_DEPTH_WRITEMASK = 15;  // depth write bit (glDepthMask)
constexpr GLenum GL_CULL_FACE = 16;
constexpr GLenum GL_BLEND = 17;
constexpr GLenum GL_LIGHT_MODEL_LOCAL_VIEWER = 18;  // also the local-viewer bit
constexpr GLenum GL_LIGHT_MODEL_TWO_SIDE = 19;
constexpr GLenum GL_NORMALIZE = 20;
constexpr GLenum GL_PHONG = 24;

// Shade models
constexpr GLenum GL_FLAT = 44;

// Light model
constexpr GLenum GL_LIGHT_MODEL_AMBIENT = 45;
constexpr GLenum GL_LIGHT_MODEL_COLOR_CONTROL = 46;
constexpr GLenum GL_SINGLE_COLOR = 47;
constexpr GLenum GL_SEPARATE_SPECULAR_COLOR = 48;

// Front face
constexpr GLenum GL_CCW = 36;
constexpr GLenum GL_CW = 37;  // any value other than GL_CCW selects clockwise

// Matrix modes
constexpr GLenum GL_MODELVIEW = 100;
constexpr GLenum GL_PROJECTION = 101;
constexpr GLenum GL_TEXTURE = 102;

// Primitives
constexpr GLenum GL_POINTS = 200;
constexpr GLenum GL_LINES = 201;
constexpr GLenum GL_LINE_STRIP = 202;
constexpr GLenum GL_LINE_LOOP = 203;
constexpr GLenum GL_TRIANGLES = 204;
constexpr GLenum GL_TRIANGLE_STRIP = 205;
constexpr GLenum GL_TRIANGLE_FAN = 206;
constexpr GLenum GL_QUADS = 207;
constexpr GLenum GL_QUAD_STRIP = 208;
constexpr GLenum GL_POLYGON = 209;

// Light and material parameter names
constexpr GLenum GL_POSITION = 400;
constexpr GLenum GL_AMBIENT = 401;
constexpr GLenum GL_DIFFUSE = 402;
constexpr GLenum GL_AMBIENT_AND_DIFFUSE = 403;
constexpr GLenum GL_SPECULAR = 404;
constexpr GLenum GL_EMISSION = 405;
constexpr GLenum GL_SHININESS = 406;
constexpr GLenum GL_COLOR_INDEXES = 407;
constexpr GLenum GL_SPOT_EXPONENT = 408;
constexpr GLenum GL_SPOT_CUTOFF = 409;
constexpr GLenum GL_SPOT_DIRECTION = 410;
constexpr GLenum GL_CONSTANT_ATTENUATION = 411;
constexpr GLenum GL_LINEAR_ATTENUATION = 412;
constexpr GLenum GL_QUADRATIC_ATTENUATION = 413;

// Material faces (all three address the one material)
constexpr GLenum GL_FRONT = 450;
constexpr GLenum GL_BACK = 451;
constexpr GLenum GL_FRONT_AND_BACK = 452;

// Blend factors
constexpr GLenum GL_ZERO = 500;
constexpr GLenum GL_ONE = 501;
constexpr GLenum GL_SRC_COLOR = 502;
constexpr GLenum GL_ONE_MINUS_SRC_COLOR = 503;
constexpr GLenum GL_DST_COLOR = 504;
constexpr GLenum GL_ONE_MINUS_DST_COLOR = 505;
constexpr GLenum GL_SRC_ALPHA = 506;
constexpr GLenum GL_ONE_MINUS_SRC_ALPHA = 507;
constexpr GLenum GL_DST_ALPHA = 508;
constexpr GLenum GL_ONE_MINUS_DST_ALPHA = 509;

// Pixel data (formats are not interpreted)
constexpr GLenum GL_RGBA = 703;
constexpr GLenum GL_BGRA = 0x80E1;
constexpr GLenum GL_UNSIGNED_BYTE = 800;         // 32-bit 0xAARRGGBB pixels
constexpr GLenum GL_UNSIGNED_SHORT_5_6_5 = 802;  // 16-bit RGB565 pixels

// Texture-coordinate generation
constexpr GLenum GL_TEXTURE_GEN_MODE = 900;
constexpr GLenum GL_S = 901;
constexpr GLenum GL_T = 902;
constexpr GLenum GL_R = 903;
constexpr GLenum GL_Q = 904;
constexpr GLenum GL_OBJECT_LINEAR = 905;
constexpr GLenum GL_EYE_LINEAR = 906;
constexpr GLenum GL_SPHERE_MAP = 907;

// Texture parameters: accepted by glTexParameter* and never interpreted
// (sampling is always nearest-texel with wrap-around).
constexpr GLenum GL_TEXTURE_MIN_FILTER = 950;
constexpr GLenum GL_TEXTURE_MAG_FILTER = 951;
constexpr GLenum GL_NEAREST = 952;
constexpr GLenum GL_LINEAR = 953;
constexpr GLenum GL_TEXTURE_WRAP_S = 954;
constexpr GLenum GL_TEXTURE_WRAP_T = 955;
constexpr GLenum GL_CLAMP = 956;
constexpr GLenum GL_REPEAT = 957;
constexpr GLenum GL_CLAMP_TO_EDGE = 958;
constexpr GLenum GL_TEXTURE_MAX_ANISOTROPY_EXT = 0x84FE;  // 34046
constexpr GLenum GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT = 0x84FF;

// Second texture-image target accepted by glTexImage2D (treated like GL_TEXTURE_2D)
constexpr GLenum GL_PROXY_TEXTURE_2D = 41;

// Queries
constexpr GLenum GL_VENDOR = 2000;
constexpr GLenum GL_RENDERER = 2001;
constexpr GLenum GL_EXTENSIONS = 2002;
constexpr GLenum GL_VIEWPORT = 2003;
constexpr GLenum GL_MODELVIEW_MATRIX = 2004;
constexpr GLenum GL_PROJECTION_MATRIX = 2005;
constexpr GLenum GL_TEXTURE_MATRIX = 2006;

// Clear bits
constexpr GLbitfield GL_DEPTH_BUFFER_BIT = 0x100;
constexpr GLbitfield GL_ACCUM_BUFFER_BIT = 0x200;
constexpr GLbitfield GL_STENCIL_BUFFER_BIT = 0x400;
constexpr GLbitfield GL_COLOR_BUFFER_BIT = 0x4000;

// Attribute groups
constexpr GLbitfield GL_ENABLE_BIT = 0x2000;

// ---------------------------------------------------------------------------
// Context and frame buffer
// ---------------------------------------------------------------------------

void fglCreateContext();
void fglDestroyContext();
// First (top-left) RGB565 pixel of the colour buffer, rows of width pixels
// without gaps; null while no buffer exists. Valid until the next glViewport.
uint16_t *fglGetFrameBuffer();

// Calls so far that set state the rendered output depends on: matrices,
// enables, shading, blending, depth mask, front face, point size, clear
// colour and depth, texture binds, texture images given or deleted,
// texture generation, lights and materials, attributes popped, the viewport
// and the context itself. Every such call moves it, whether or not the value
// it sets differs; drawing, clearing, the current colour, normal and texture
// coordinates, and queries leave it as it is. Wraps around.
GLuint fglStateChanges();
// A digest of all that state (the frame buffer's address and size and the
// texture images given so far included): equal for equal state, so a value
// kept from an earlier frame still matches when the state has been changed
// and put back since; unequal, but for a one-in-2^64 chance, otherwise.
// Computed again only after fglStateChanges() has moved.
uint64_t fglStateSignature();

void glViewport(GLint x, GLint y, GLsizei w, GLsizei h);
void glClearColor(GLclampf r, GLclampf g, GLclampf b, GLclampf a);
void glClearColorx(GLfixed r, GLfixed g, GLfixed b, GLfixed a);
void glClearDepth(GLclampd d);
void glClearDepthx(GLfixed d);
void glClear(GLbitfield what);

// ---------------------------------------------------------------------------
// State
// ---------------------------------------------------------------------------

void glEnable(GLenum what);
void glDisable(GLenum what);
GLboolean glIsEnabled(GLenum what);
void glShadeModel(GLenum mode);
void glBlendFunc(GLenum src, GLenum dst);
void glDepthMask(GLboolean boolval);
void glFrontFace(GLenum mode);
void glPointSize(GLfloat sz);
void glPointSizex(GLfixed sz);
void glFlush();
void glFinish();

// ---------------------------------------------------------------------------
// Errors and queries
// ---------------------------------------------------------------------------

GLenum glGetError();
const GLubyte *glGetString(GLenum name);
void glGetBooleanv(GLenum name, GLboolean *res);
void glGetIntegerv(GLenum name, GLint *res);
void glGetFixedv(GLenum name, GLfixed *res);
void glGetFloatv(GLenum name, GLfloat *res);
void glGetDoublev(GLenum name, GLdouble *res);

// ---------------------------------------------------------------------------
// Matrix stacks and transforms
// ---------------------------------------------------------------------------

void glMatrixMode(GLenum mode);
void glLoadIdentity();
void glLoadMatrixf(const GLfloat *mat);
void glLoadMatrixx(const GLfixed *mat);
void glMultMatrixf(const GLfloat *m2);
void glMultMatrixx(const GLfixed *m2);
void glPushMatrix();
void glPopMatrix();
void glTranslatef(GLfloat x, GLfloat y, GLfloat z);
void glTranslatex(GLfixed x, GLfixed y, GLfixed z);
void glScalef(GLfloat x, GLfloat y, GLfloat z);
void glScalex(GLfixed x, GLfixed y, GLfixed z);
void glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z);
void glRotatex(GLfixed angle, GLfixed x, GLfixed y, GLfixed z);
void glRotateEulerf(GLfloat x, GLfloat y, GLfloat z);
void glRotateEulerx(GLfixed x, GLfixed y, GLfixed z);
void glOrtho(GLfloat left, GLfloat right, GLfloat bottom, GLfloat top, GLfloat znear, GLfloat zfar);
void gluPerspective(GLfloat fovy, GLfloat aspect, GLfloat znear, GLfloat zfar);
void gluLookAt(GLfloat x, GLfloat y, GLfloat z, GLfloat tx, GLfloat ty, GLfloat tz, GLfloat ux, GLfloat uy, GLfloat uz);
GLint gluUnProject(GLdouble winx, GLdouble winy, GLdouble winz, const GLdouble *model, const GLdouble *proj,
                   const GLint *view, GLdouble *objx, GLdouble *objy, GLdouble *objz);

// ---------------------------------------------------------------------------
// Immediate mode
// ---------------------------------------------------------------------------

void glBegin(GLenum primitive);
void glEnd();
void glVertex3x(GLfixed x, GLfixed y, GLfixed z);
void glColor4x(GLfixed r, GLfixed g, GLfixed b, GLfixed a);
void glNormal3x(GLfixed x, GLfixed y, GLfixed z);
void glTexCoord3x(GLfixed s, GLfixed t, GLfixed r);

// Float conveniences: conversions to the fixed entry points above.
template <class X, class Y> inline void glVertex2f(X x, Y y) { glVertex3x(fixed_from_arg(x), fixed_from_arg(y), 0); }
template <class X, class Y, class Z> inline void glVertex3f(X x, Y y, Z z)
{
    glVertex3x(fixed_from_arg(x), fixed_from_arg(y), fixed_from_arg(z));
}
template <class R, class G, class B> inline void glColor3f(R r, G g, B b)
{
    glColor4x(fixed_from_arg(r), fixed_from_arg(g), fixed_from_arg(b), fixed_one);
}
template <class R, class G, class B, class A> inline void glColor4f(R r, G g, B b, A a)
{
    glColor4x(fixed_from_arg(r), fixed_from_arg(g), fixed_from_arg(b), fixed_from_arg(a));
}
template <class S, class T> inline void glTexCoord2f(S s, T t)
{
    glTexCoord3x(fixed_from_arg(s), fixed_from_arg(t), 0);
}
template <class X, class Y, class Z> inline void glNormal3f(X x, Y y, Z z)
{
    glNormal3x(fixed_from_arg(x), fixed_from_arg(y), fixed_from_arg(z));
}

// Texture-coordinate generation
void glTexGeni(GLenum coord, GLenum pname, GLint param);

// Lights (light = GL_LIGHT0 .. GL_LIGHT3)
void glLightfv(GLenum light, GLenum pname, const GLfloat *params);
void glLightiv(GLenum light, GLenum pname, const GLint *params);
void glLightxv(GLenum light, GLenum pname, const GLfixed *params);
void glLightf(GLenum light, GLenum pname, GLfloat param);
void glLighti(GLenum light, GLenum pname, GLint param);
void glLightx(GLenum light, GLenum pname, GLfixed param);

// Material (face = GL_FRONT, GL_BACK or GL_FRONT_AND_BACK; one material)
void glMaterialfv(GLenum face, GLenum pname, const GLfloat *params);
void glMaterialiv(GLenum face, GLenum pname, const GLint *params);
void glMaterialxv(GLenum face, GLenum pname, const GLfixed *params);
void glMaterialf(GLenum face, GLenum pname, GLfloat param);
void glMateriali(GLenum face, GLenum pname, GLint param);
void glMaterialx(GLenum face, GLenum pname, GLfixed param);

// Light model
void glLightModeli(GLenum pname, GLint val);
void glLightModelf(GLenum pname, GLfloat param);
void glLightModelfv(GLenum pname, const GLfloat *params);
void glLightModeliv(GLenum pname, const GLint *params);

// ---------------------------------------------------------------------------
// Textures
// ---------------------------------------------------------------------------

void glGenTextures(GLsizei n, GLuint *tex);
void glDeleteTextures(GLsizei n, const GLuint *tex);
void glBindTexture(GLenum targ, GLuint tex);
GLboolean glIsTexture(GLuint tex);
void glTexImage2D(GLenum targ, GLint lvl, GLint ifmt, GLsizei w, GLsizei h, GLint border, GLenum fmt, GLenum type,
                  const GLvoid *pixels);
void gluBuild2DMipmaps(GLenum targ, GLint ifmt, GLsizei w, GLsizei h, GLenum fmt, GLenum type, const void *pixels);
void glTexParameteri(GLenum targ, GLenum pname, GLint param);
void glTexParameterf(GLenum targ, GLenum pname, GLfloat param);
// Rows are counted from the top of the frame buffer.
void glReadPixels(GLint x, GLint y, GLsizei xsz, GLsizei ysz, GLenum fmt, GLenum type, GLvoid *pixels);

// ---------------------------------------------------------------------------
// Attribute stack
// ---------------------------------------------------------------------------

void glPushAttrib(GLbitfield mask);
void glPopAttrib();

// ---------------------------------------------------------------------------
// Fragment capture and replay (an extension of this library)
// ---------------------------------------------------------------------------
//
// While a capture is open, polygons change no pixel: every pixel a polygon
// would write is recorded instead as a fragment - its position and the
// source colour and alpha its blend needs - in draw order. Replaying the
// fragments blends them onto the colour buffer with the arithmetic of
// drawing: replayed at offset (0, 0) over the pixels the polygons would have
// been drawn over, they give exactly the pixels drawing would have given,
// and at offset (dx, dy) the pixels of the same polygons moved by whole
// pixels (the rasterization of a polygon moved by a whole number of pixels
// is the same, moved).
//
// A capture covers the frame buffer's rows and the window columns x0 ..
// x0 + width - 1 (width of the frame buffer; x0 may lie outside it: the
// polygons are rasterized as into a frame buffer that reached there, which
// is exact while window coordinates stay within +-32767 pixels).
//
// Fragments stand for unblended polygons and polygons blended with
// GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, of constant depth without the depth
// test. Any other polygon, a point, a change of the frame buffer's size or
// running out of memory fails the capture (whatever was recorded is
// dropped). Depth values are written as by drawing.

// A list of recorded fragments (opaque).
struct fgl_fragments;

// A new, empty list; null when out of memory.
fgl_fragments *fglCreateFragments();
// Releases a list (null is ignored); a capture into it is closed.
void fglDestroyFragments(fgl_fragments *list);
// Empties list and records into it from now on (an open capture into
// another list is closed first, failed).
void fglBeginCapture(fgl_fragments *list, GLint x0);
// Closes the capture. GL_TRUE when everything drawn since fglBeginCapture
// was recorded; otherwise the list is left empty.
GLboolean fglEndCapture();
// Puts the open capture aside: drawing writes pixels again, and what was
// recorded is kept unfinished in its list.
void fglSuspendCapture();
// Records into list again, where a capture put aside with fglSuspendCapture
// left off (same x0; an open capture into another list is closed first,
// failed). A list without such a capture is left alone. A capture taken up
// by pieces between other drawing is one capture: fglEndCapture finishes it
// as if everything had been drawn at once.
void fglResumeCapture(fgl_fragments *list);
// Blends the fragments of list onto the colour buffer moved by dx columns
// and dy rows; fragments that land outside the frame buffer are skipped.
void fglReplayFragments(const fgl_fragments *list, GLint dx, GLint dy);
// The fragments a list holds (while a capture into it is open or put
// aside: those recorded so far) and the bytes of memory it takes.
size_t fglFragmentCount(const fgl_fragments *list);
size_t fglFragmentBytes(const fgl_fragments *list);

// ---------------------------------------------------------------------------
// Pixmaps and blits
// ---------------------------------------------------------------------------

// Pixel formats of a pixmap.
constexpr int RAS_FMT_32 = 0;  // 32-bit 0xAARRGGBB words
constexpr int RAS_FMT_16 = 1;  // 16-bit RGB565

struct ras_pixmap {
    int width;            // pixels, -1 when not set
    int height;           // pixels, -1 when not set
    int fmt;              // RAS_FMT_32 or RAS_FMT_16
    void *pixels;         // first pixel of the top row
    int bytes_per_pixel;  // 4 or 2
    int bytes_per_line;   // distance between the starts of two rows, in bytes
};

void pack_pixel32(void *pix, int r, int g, int b, int a);
void unpack_pixel32(const void *pix, int *r, int *g, int *b, int *a);
void pack_pixel16(void *pix, int r, int g, int b, int a);
void unpack_pixel16(const void *pix, int *r, int *g, int *b, int *a);
void pack_pixel(int fmt, void *pix, int r, int g, int b, int a);
void unpack_pixel(int fmt, const void *pix, int *r, int *g, int *b, int *a);

void ras_init_pixmap(ras_pixmap *pixmap);
void ras_set_pixmap_fmt(ras_pixmap *pixmap, int fmt);
void ras_set_pixmap_pixels(ras_pixmap *pixmap, int xsz, int ysz, int sfmt, void *spix);
void ras_destroy_pixmap(ras_pixmap *pixmap);
void ras_set_pos(int x, int y);
void ras_blit(ras_pixmap *dpix, ras_pixmap *spix, int x, int y, int w, int h);
void ras_fill(ras_pixmap *targ, int r, int g, int b, int x, int y, int w, int h);

#endif  // VORN_GL_H
