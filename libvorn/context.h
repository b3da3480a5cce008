// Private to libvorn: the rendering context record and the helpers shared by
// the renderer's source files.
#ifndef VORN_CONTEXT_H
#define VORN_CONTEXT_H

#include <cstdio>

#include "vorn/gl.h"

// Four fixed values; for colours x, y, z, w are r, g, b, a.
struct vec3 {
    fixed x, y, z, w;
};

// One vertex as the pipeline hands it to the rasterizer.
struct vertex {
    fixed x, y;        // window position in pixels (16.16), origin top-left, y down
    fixed z;           // normalised device depth
    fixed w;           // clip-space w
    fixed nx, ny, nz;  // normal (eye space)
    fixed vx, vy, vz;  // eye-space position
    fixed r, g, b, a;  // colour
    fixed u, v;        // texture coordinates
};

// Texture object. Objects and their pixel arrays are allocated with
// std::malloc/std::calloc and released with std::free (fglCreateContext
// releases any objects left over from an earlier context).
struct tex2d {
    uint32_t *pixels;  // x * y words 0xAARRGGBB, row-major; null until uploaded
    int x;             // width in texels
    int y;             // height in texels
    int xpow;          // log2 of the width
    int xmask;         // width - 1
    int ymask;         // height - 1
    unsigned type;     // target given at upload
};

struct frame_buffer {
    uint16_t *color_buffer;  // RGB565, row-major, top row first
    uint32_t *depth_buffer;  // one fixed per pixel, compared unsigned
    int x;                   // width in pixels
    int y;                   // height in pixels
};

// Texture-coordinate generation for one of S, T, R, Q.
struct tex_gen {
    int mode;
    float eye_plane[4];
    float obj_plane[4];
};

constexpr int MATRIX_STACK_DEPTH = 32;
constexpr int MAX_TEXTURES = 128;
constexpr int MAX_PRIM_VERTICES = 64;

// State-word bits that have no capability name of their own.
constexpr GLenum STATE_BIT_DEPTH_WRITE = 15;
constexpr GLenum STATE_BIT_LOCAL_VIEWER = 18;

struct edge {
    int x;
    fixed r, g, b, a, u, v, z, w, nx, ny, nz, vx, vy, vz;
};

// Per-scanline tables of the rasterizer for the frame buffer's size.
struct raster_tables {
    frame_buffer *fb;      // frame buffer being drawn into (&state.fb)
    int xres, yres;        // its width and height when the tables were built
    edge *left_edge;       // yres records, indexed by scanline
    edge *right_edge;      // yres records
    int *scanline_offset;  // yres entries: row y starts at element y * xres
};

// Packed results of blending one flat translucent colour over each value of
// a destination channel (the rasterizer's long untextured spans); valid for
// the polygon being drawn only.
struct flat_alpha_tables {
    bool built;
    uint16_t r[32], g[64], b[32];
};

struct attrib_block {
    void **addr;         // where each saved range lives
    void **data;         // the saved copy of each range
    int *size;           // byte length of each range
    int num_attr;        // ranges recorded
    attrib_block *next;  // block below on the stack
    int capacity;        // entries the block was created for
};

struct gl_context {
    uint32_t s;                               // state word, one bit per capability
    int matrix_mode;                          // 0 modelview, 1 projection, 2 texture
    fixed mstack[3][MATRIX_STACK_DEPTH][16];  // the three matrix stacks, row-major
    int stack_top[3];                         // matrices on each stack (>= 1)
    fixed mvp_mat[16];                        // projection top x modelview top
    int mvp_valid;                            // nonzero while mvp_mat is current
    tex2d *tex[MAX_TEXTURES];                 // texture objects by name; [0] unused
    unsigned btex;                            // bound texture name, 0 for none
    tex_gen tgen[4];                          // S, T, R, Q
    int front_face;                           // GL_CCW or anything else
    unsigned prim;                            // primitive of the current/last glBegin
    frame_buffer fb;
    fixed clear_r, clear_g, clear_b, clear_a;  // each 0..1.0
    fixed clear_depth;                         // 0..1.0
    fixed point_sz;                            // point diameter in pixels
    vec3 lpos[4];                              // light positions/directions, eye space
    vec3 ambient, diffuse, specular;           // material colours
    fixed shininess;
    vec3 ambient_light;  // light-model ambient
    unsigned src_blend, dst_blend;
    unsigned gl_error;            // pending error code
    int in_beg_end;               // nonzero between glBegin and glEnd
    fixed r, g, b, a;             // current colour, unclamped
    fixed nx, ny, nz;             // current normal, eye space
    fixed tu, tv, tw;             // current texture coordinates
    vertex v[MAX_PRIM_VERTICES];  // vertices of the primitive being built
    int cur_vert;                 // vertices held in v
    int prim_elem;                // vertices per primitive, -1 until glEnd

    // Everything below is the context's too, so that a new context starts
    // from nothing of an old one.
    raster_tables ras;            // rasterizer tables (gl_rasterizer_setup)
    attrib_block *atlist;         // top of the attribute stack, null when empty
    int raster_x, raster_y;       // raster position of blits and fills
    flat_alpha_tables fa_tables;  // rasterizer scratch
    vec3 sphere_r;                // reflection vector of the last S generation
    fixed sphere_m;               // and its scale; T generation reuses both
    fgl_fragments *capture;       // open fragment capture, null for none (fragments.cpp)
    int capture_x0;               // its first window column
    uint32_t changes;             // state-setting calls so far (fglStateChanges)
    uint32_t uploads;             // texture images given or taken away so far
    uint32_t sig_changes;         // changes when sig was computed
    uint64_t sig;                 // fglStateSignature of the state at sig_changes
};

// The one rendering context. It lives in a namespace so that its plain name
// cannot collide with a global of the program that links the library.
namespace vorn {
extern gl_context state;
}
using vorn::state;

// ---------------------------------------------------------------------------
// Errors (gl.cpp)
// ---------------------------------------------------------------------------

// Records code unless an error is already pending (the first error is kept).
inline void gl_record_error(GLenum code)
{
    if (state.gl_error == GL_NO_ERROR) state.gl_error = code;
}

// Records code even when another error is pending (glBegin with a bad mode,
// glEnd outside a primitive).
inline void gl_force_error(GLenum code) { state.gl_error = code; }

// True (after recording GL_INVALID_OPERATION) when called between glBegin and
// glEnd: the caller must then return without doing anything else.
inline bool gl_reject_in_begin_end()
{
    if (state.in_beg_end) {
        gl_record_error(GL_INVALID_OPERATION);
        return true;
    }
    return false;
}

// Notes a call that set state the rendered output may depend on.
inline void gl_state_changed() { state.changes++; }

inline bool gl_state_bit(unsigned bit) { return ((state.s >> bit) & 1u) != 0; }

// Current matrix of a stack (0 modelview, 1 projection, 2 texture). Before
// fglCreateContext (all stacks empty) this is the stack's first entry.
inline fixed *gl_stack_top(int mode)
{
    int top = state.stack_top[mode];
    return state.mstack[mode][top > 0 ? top - 1 : 0];
}

// ---------------------------------------------------------------------------
// Vector and matrix utilities (vecmath.cpp)
// ---------------------------------------------------------------------------

vec3 vec3_add(vec3 a, vec3 b);
vec3 vec3_sub(vec3 a, vec3 b);
vec3 vec3_mul(vec3 v, fixed s);
fixed vec3_dot(vec3 a, vec3 b);
vec3 vec3_transform(vec3 v, const fixed *m);
void mat_mult(fixed *t, const fixed *m1, const fixed *m2);
void vec3_normalize(vec3 *v);
vec3 vec3_normalized(vec3 v);
void mat_print(FILE *stream, const fixed *m);

// ---------------------------------------------------------------------------
// Rasterizer tables (gl_rasterizer_setup.cpp), rebuilt by glViewport
// ---------------------------------------------------------------------------

// Remembers fbuf and rebuilds the per-scanline tables for its size. Returns 0,
// or -1 when an allocation failed (the tables are then empty: xres = yres = 0).
int gl_rasterizer_setup(frame_buffer *fbuf);
// Releases the tables (state.ras is left empty).
void gl_rasterizer_release();

// ---------------------------------------------------------------------------
// Rasterizer entry points (gl_rasterizer.cpp)
// ---------------------------------------------------------------------------

void gl_draw_polygon(vertex *points, int count);
void gl_draw_point(vertex *pt);

// Which code the rasterizer draws with. RASTER_FAST takes the specialised
// span loops and edge set-up; RASTER_REFERENCE the plain ones, kept as the
// oracle the fast ones are compared with pixel for pixel;
// RASTER_FAST_NARROW the fast loops in the form chosen for 32-bit machines
// (RASTER_FAST picks that form by itself there).
enum raster_path_kind { RASTER_FAST, RASTER_REFERENCE, RASTER_FAST_NARROW };
namespace vorn {
#ifdef VORN_TEST_PATHS
// The library the renderer's tests link (vorn_test_paths, built from the
// same sources with VORN_TEST_PATHS) lets them choose; the shipped one
// always takes the fast path, and the oracle loops are not in it.
extern raster_path_kind raster_path;
// Whether fglReplayFragments blends eight fragments at a time where the
// machine has 128-bit integer vectors (x86-64; elsewhere it blends one at a
// time whatever this says). false takes the loop that blends one at a time,
// kept as the oracle the wide one is compared with pixel for pixel.
extern bool wide_replay;
#else
constexpr raster_path_kind raster_path = RASTER_FAST;
constexpr bool wide_replay = true;
#endif
}  // namespace vorn

// ---------------------------------------------------------------------------
// Vertex pipeline and lighting (immed.cpp, shade.cpp)
// ---------------------------------------------------------------------------

vec3 gl_shade(vec3 vcs_pos, vec3 vcs_n);
fixed texgen(int coord, vertex *v);

// ---------------------------------------------------------------------------
// Attribute stack (attr.cpp)
// ---------------------------------------------------------------------------

attrib_block *alloc_attrib_block(int atnum);
int add_attrib(attrib_block *attr, void *addr, int size);
int push_attrib(attrib_block *attr);
int pop_attrib();
void free_attrib_block(attrib_block *attr);
// Releases every block on the stack without restoring anything.
void release_attrib_stack();

#endif  // VORN_CONTEXT_H
