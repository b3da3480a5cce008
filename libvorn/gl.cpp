// Context, frame buffer, clearing, the state word, errors and queries.
#include <cstdlib>
#include <cstring>

#include "context.h"

namespace vorn {
// The single context record, read and written directly by the calls below and by the rasterizer. A
// setter must call gl_state_changed() before it returns, or fglStateSignature() goes on returning
// a signature of the old values.
gl_context state;
}

namespace {

const char vendor_text[] = "Scrawlix";
const char renderer_text[] = "libvorn";
const char extensions_text[] = "GL_VORN_fixed_point";

// Largest frame-buffer side: window coordinates must fit the 16 integer bits
// of a fixed value.
constexpr int max_fb_side = 32767;

// Nulling the pointers makes a second release harmless and tells glClear and the rasterizer that
// there is nothing to write to. The size in state.fb is left alone, so a caller that wants it zero
// resets it.
void release_frame_buffer()
{
    std::free(state.fb.color_buffer);
    std::free(state.fb.depth_buffer);
    state.fb.color_buffer = nullptr;
    state.fb.depth_buffer = nullptr;
}

// Fills n elements with v: a short run element by element, then memcpy of the
// filled part onto the rest, doubling each time (memcpy is the fastest store
// loop the C library has, on the handheld as on the desktop).
template <class T> void fill_buffer(T *buf, size_t n, T v)
{
    size_t filled = n < 64 ? n : 64;
    for (size_t i = 0; i < filled; i++) buf[i] = v;
    while (filled < n) {
        // The chunk is never longer than the filled part, so source and destination do not
        // overlap, as memcpy requires. For n = 200: 64 by the loop, then 64 (128 filled), then the
        // last 72.
        size_t chunk = filled < n - filled ? filled : n - filled;
        std::memcpy(buf + filled, buf, chunk * sizeof(T));
        filled += chunk;
    }
}

fixed clamp01(fixed v) { return v < 0 ? 0 : (v > fixed_one ? fixed_one : v); }

// 8-bit channel of a clear colour component (1.0 gives 255, 0.5 gives 127).
int clear_channel(fixed c) { return fixed_mul(c, fixed_255) >> 16; }

// Null for a name that is not a matrix; the queries then leave the caller's array untouched.
const fixed *matrix_for_query(GLenum name)
{
    switch (name) {
    case GL_MODELVIEW_MATRIX: return gl_stack_top(0);
    case GL_PROJECTION_MATRIX: return gl_stack_top(1);
    case GL_TEXTURE_MATRIX: return gl_stack_top(2);
    default: return nullptr;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Context and frame buffer
// ---------------------------------------------------------------------------

void fglCreateContext()
{
    // Nothing of an earlier context survives: its tables, saved attributes
    // and texture objects are released, then the record starts from zero.
    gl_rasterizer_release();
    release_attrib_stack();
    // The buffers are freed through this copy, which also carries the size past the memset.
    frame_buffer keep = state.fb;
    std::free(keep.color_buffer);
    std::free(keep.depth_buffer);
    for (tex2d *t : state.tex) {
        if (t) {
            std::free(t->pixels);
            std::free(t);
        }
    }
    const uint32_t changes = state.changes, uploads = state.uploads;
    std::memset(&state, 0, sizeof(state));
    // The counters go on: a new context is a change of everything.
    state.changes = changes + 1;
    // The rasterizer's cached choice outlives the context and is keyed on the texture's address
    // and this count. Moving the count keeps a new texture at a reused address from matching the
    // old entry.
    state.uploads = uploads + 1;
    state.sig_changes = changes;  // not the current count: computed on first use
    // Only the size is restored. Without buffers glClear and drawing do nothing until glViewport
    // allocates them.
    state.fb.x = keep.x;
    state.fb.y = keep.y;

    // Capability names below 32 serve directly as bit numbers in this word. Smooth shading and
    // depth writes start switched on.
    state.s = (1u << GL_SMOOTH) | (1u << STATE_BIT_DEPTH_WRITE);
    for (int m = 0; m < 3; m++) {
        state.stack_top[m] = 1;
        fixed *mat = state.mstack[m][0];
        // The diagonal of a 4x4 matrix; the memset has left the other elements zero, so each stack
        // starts with an identity.
        mat[0] = mat[5] = mat[10] = mat[15] = fixed_one;
    }
    state.matrix_mode = 0;
    state.mvp_valid = 0;
    state.front_face = GL_CCW;
    state.prim = GL_TRIANGLES;
    state.a = fixed_one;
    state.lpos[0] = vec3{0, 0, -fixed_one, 0};
    state.diffuse = vec3{fixed_one / 2, fixed_one / 2, fixed_one / 2, fixed_one};
    state.shininess = fixed_one;
    // This pair replaces the destination, and the rasterizer treats it as no blending even when
    // GL_BLEND is on.
    state.src_blend = GL_ONE;
    state.dst_blend = GL_ZERO;
    // The rasterizer must not keep tables over buffers that are gone.
    gl_rasterizer_setup(&state.fb);
}

void fglDestroyContext()
{
    gl_state_changed();
    release_frame_buffer();
    release_attrib_stack();
    gl_rasterizer_setup(&state.fb);
}

// The context keeps ownership. The pointer is null without a frame buffer and goes stale at the
// next accepted glViewport, fglCreateContext or fglDestroyContext.
uint16_t *fglGetFrameBuffer() { return state.fb.color_buffer; }

// Sizes the frame buffer itself, whose origin stays at 0, 0. Even a call with the same size frees
// and reallocates both buffers, so the picture is lost and the new contents are undefined until
// glClear.
void glViewport(GLint x, GLint y, GLsizei w, GLsizei h)
{
    (void)x;
    (void)y;
    if (gl_reject_in_begin_end()) return;
    gl_state_changed();
    release_frame_buffer();
    if (w < 0 || h < 0 || w > max_fb_side || h > max_fb_side) {
        // Not a size a frame buffer can have: leave the context without one.
        state.fb.x = 0;
        state.fb.y = 0;
        gl_rasterizer_setup(&state.fb);
        return;
    }
    state.fb.x = w;
    state.fb.y = h;
    // At the limit this is 32767 * 32767 = 1073676289 pixels; at 4 bytes each the depth buffer
    // takes 4294705156 bytes, which still fits a 32-bit size_t.
    size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
    if (n > 0) {
        state.fb.color_buffer = static_cast<uint16_t *>(std::malloc(n * sizeof(uint16_t)));
        if (state.fb.color_buffer) {
            state.fb.depth_buffer = static_cast<uint32_t *>(std::malloc(n * sizeof(uint32_t)));
        }
        // Both buffers exist or neither does: if one allocation fails the other is given back and
        // the size drops to zero.
        if (!state.fb.color_buffer || !state.fb.depth_buffer) {
            release_frame_buffer();
            state.fb.x = 0;
            state.fb.y = 0;
        }
    }
    // Must follow the final size and pointers, since drawing is refused while the rasterizer's own
    // size differs from state.fb.
    gl_rasterizer_setup(&state.fb);
}

void glClearColor(GLclampf r, GLclampf g, GLclampf b, GLclampf a)
{
    glClearColorx(fixed_from_float(r), fixed_from_float(g), fixed_from_float(b), fixed_from_float(a));
}

void glClearColorx(GLfixed r, GLfixed g, GLfixed b, GLfixed a)
{
    if (gl_reject_in_begin_end()) return;
    gl_state_changed();
    // Clamping on the way in keeps clear_channel() within 0..255, so glClear can pack the channels
    // without one spilling into another.
    state.clear_r = clamp01(r);
    state.clear_g = clamp01(g);
    state.clear_b = clamp01(b);
    state.clear_a = clamp01(a);
}

void glClearDepth(GLclampd d) { glClearDepthx(fixed_from_double(d)); }

void glClearDepthx(GLfixed d)
{
    if (gl_reject_in_begin_end()) return;
    gl_state_changed();
    state.clear_depth = clamp01(d);
}

void glClear(GLbitfield what)
{
    constexpr GLbitfield known =
        GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_ACCUM_BUFFER_BIT;
    // One unknown bit rejects the whole call, so nothing is cleared. The stencil and accumulation
    // bits are accepted but have no buffer to clear.
    if (what & ~known) {
        gl_record_error(GL_INVALID_VALUE);
        return;
    }
    if (gl_reject_in_begin_end()) return;

    int r8 = clear_channel(state.clear_r);
    int g8 = clear_channel(state.clear_g);
    int b8 = clear_channel(state.clear_b);
    // Keeps the top 5, 6 and 5 bits of the channels. Grey at 0.5 is 127 in each, giving 0x7800 |
    // 0x03E0 | 0x000F = 0x7BEF.
    uint16_t pixel = static_cast<uint16_t>(((r8 << 8) & 0xf800) | ((g8 << 3) & 0x7e0) | (b8 >> 3));
    uint32_t depth = static_cast<uint32_t>(state.clear_depth);

    if (state.fb.x <= 0 || state.fb.y <= 0) return;
    size_t n = static_cast<size_t>(state.fb.x) * static_cast<size_t>(state.fb.y);
    if ((what & GL_COLOR_BUFFER_BIT) && state.fb.color_buffer) {
        fill_buffer(state.fb.color_buffer, n, pixel);
    }
    if ((what & GL_DEPTH_BUFFER_BIT) && state.fb.depth_buffer) {
        fill_buffer(state.fb.depth_buffer, n, depth);
    }
}

// ---------------------------------------------------------------------------
// State
// ---------------------------------------------------------------------------

void glEnable(GLenum what)
{
    if (gl_reject_in_begin_end()) return;
    gl_state_changed();
    // Shifting a 32-bit word by 32 or more is undefined, so larger names change nothing.
    if (what < 32) state.s |= 1u << what;
}

void glDisable(GLenum what)
{
    if (gl_reject_in_begin_end()) return;
    gl_state_changed();
    if (what < 32) state.s &= ~(1u << what);
}

GLboolean glIsEnabled(GLenum what)
{
    if (what > GL_PHONG) {
        gl_record_error(GL_INVALID_ENUM);
        return GL_FALSE;
    }
    if (gl_reject_in_begin_end()) return GL_FALSE;
    return gl_state_bit(what) ? GL_TRUE : GL_FALSE;
}

void glShadeModel(GLenum mode)
{
    if (gl_reject_in_begin_end()) return;
    gl_state_changed();
    switch (mode) {
    case GL_SMOOTH: state.s |= 1u << GL_SMOOTH; break;
    // With this bit off, gl_draw_polygon paints the whole polygon in the colour of its first
    // vertex.
    case GL_FLAT: state.s &= ~(1u << GL_SMOOTH); break;
    case GL_PHONG: state.s |= 1u << GL_PHONG; break;
    default: gl_record_error(GL_INVALID_ENUM); break;
    }
}

void glBlendFunc(GLenum src, GLenum dst)
{
    // Both factors are checked before either is stored, so a bad one leaves the old pair in force.
    if (src < GL_ZERO || src > GL_ONE_MINUS_DST_ALPHA || dst < GL_ZERO || dst > GL_ONE_MINUS_DST_ALPHA) {
        gl_record_error(GL_INVALID_ENUM);
        return;
    }
    if (gl_reject_in_begin_end()) return;
    gl_state_changed();
    state.src_blend = src;
    state.dst_blend = dst;
}

void glDepthMask(GLboolean boolval)
{
    if (gl_reject_in_begin_end()) return;
    gl_state_changed();
    if (boolval & 0xFF) {
        state.s |= 1u << STATE_BIT_DEPTH_WRITE;
    } else {
        state.s &= ~(1u << STATE_BIT_DEPTH_WRITE);
    }
}

void glFrontFace(GLenum mode)
{
    gl_state_changed();
    // The rasterizer only compares this with GL_CCW to decide which edge table starts a row; any
    // other value acts as clockwise.
    state.front_face = static_cast<int>(mode);
}

void glPointSize(GLfloat sz) { glPointSizex(fixed_from_float(sz)); }

void glPointSizex(GLfixed sz)
{
    gl_state_changed();
    // Stored unrounded; gl_draw_point rounds it to whole pixels and draws at least one, so 2.5
    // gives 3 and 0 gives 1.
    state.point_sz = sz;
}

GLuint fglStateChanges() { return state.changes; }

uint64_t fglStateSignature()
{
    // The hash is computed at most once per value of the change counter.
    if (state.sig_changes == state.changes) return state.sig;
    // A multiplicative hash, two 32-bit values a step, of every value the
    // rendered output depends on (but the contents of the frame buffer and
    // of the current vertex). The texture-generation planes are left out:
    // no call sets them.
    uint64_t h = 14695981039346656037ull;
    auto mix2 = [&h](uint32_t a, uint32_t b) {
        // Multiplication carries differences only towards higher bits; the shifted old value
        // brings high bits back down. The result depends on the order of the steps.
        h = ((h ^ (static_cast<uint64_t>(a) << 32 | b)) * 0x9E3779B97F4A7C15ull) ^ (h >> 29);
    };
    auto mix_fixed = [&mix2](const fixed *p, int n) {
        // Takes values in pairs, so n must be even: an odd last value would be skipped. The zero
        // ending scalars below is there for that.
        for (int i = 0; i + 1 < n; i += 2) mix2(static_cast<uint32_t>(p[i]), static_cast<uint32_t>(p[i + 1]));
    };
    mix2(state.s, state.btex);
    for (int m = 0; m < 3; m++) mix_fixed(gl_stack_top(m), 16);
    // The upload count stands in for the texture images, which are not hashed themselves.
    mix2(state.uploads, static_cast<uint32_t>(state.front_face));
    mix2(static_cast<uint32_t>(state.tgen[0].mode) << 16 ^ static_cast<uint32_t>(state.tgen[1].mode),
         static_cast<uint32_t>(state.tgen[2].mode) << 16 ^ static_cast<uint32_t>(state.tgen[3].mode));
    const fixed scalars[] = {state.clear_r,     state.clear_g,  state.clear_b,   state.clear_a,
                             state.clear_depth, state.point_sz, state.shininess, 0};
    mix_fixed(scalars, 8);
    for (const vec3 &v : state.lpos) mix_fixed(&v.x, 4);
    const vec3 *colours[] = {&state.ambient, &state.diffuse, &state.specular, &state.ambient_light};
    for (const vec3 *v : colours) mix_fixed(&v->x, 4);
    mix2(state.src_blend, state.dst_blend);
    // Widened to 64 bits first, so that the shift by 32 is defined where pointers have 32 bits.
    // Since an address goes in, signatures are not comparable between runs.
    const uint64_t fb = reinterpret_cast<uintptr_t>(state.fb.color_buffer);
    mix2(static_cast<uint32_t>(fb >> 32), static_cast<uint32_t>(fb));
    mix2(static_cast<uint32_t>(state.fb.x), static_cast<uint32_t>(state.fb.y));
    state.sig = h;
    state.sig_changes = state.changes;
    return h;
}

void glFlush() {}

void glFinish() {}

// ---------------------------------------------------------------------------
// Errors and queries
// ---------------------------------------------------------------------------

GLenum glGetError()
{
    if (state.in_beg_end) {
        // The error is left for a call made after the begin/end pair; this one reports none.
        gl_force_error(GL_INVALID_OPERATION);
        return GL_NO_ERROR;
    }
    GLenum e = state.gl_error;
    // Reading clears the error, so a second call in a row returns GL_NO_ERROR.
    state.gl_error = GL_NO_ERROR;
    return e;
}

const GLubyte *glGetString(GLenum name)
{
    const char *s = nullptr;
    switch (name) {
    case GL_VENDOR: s = vendor_text; break;
    case GL_RENDERER: s = renderer_text; break;
    case GL_EXTENSIONS: s = extensions_text; break;
    default: break;
    }
    // The text has static storage and must not be freed; an unknown name gives null.
    return reinterpret_cast<const GLubyte *>(s);
}

void glGetBooleanv(GLenum name, GLboolean *res)
{
    (void)name;
    (void)res;
}

void glGetIntegerv(GLenum name, GLint *res)
{
    if (!res || name != GL_VIEWPORT) return;
    res[0] = 0;
    res[1] = 0;
    res[2] = state.fb.x;
    res[3] = state.fb.y;
}

void glGetFixedv(GLenum name, GLfixed *res)
{
    if (!res) return;
    if (name == GL_VIEWPORT) {
        res[0] = 0;
        res[1] = 0;
        // The side limit of 32767 in glViewport keeps this within a 32-bit fixed value.
        res[2] = fixed_from_int(state.fb.x);
        res[3] = fixed_from_int(state.fb.y);
        return;
    }
    // The caller's array needs room for 16 values here, against 4 for the viewport.
    if (const fixed *m = matrix_for_query(name)) std::memcpy(res, m, 16 * sizeof(fixed));
}

void glGetFloatv(GLenum name, GLfloat *res)
{
    if (!res) return;
    if (name == GL_VIEWPORT) {
        res[0] = 0.0f;
        res[1] = 0.0f;
        res[2] = static_cast<float>(state.fb.x);
        res[3] = static_cast<float>(state.fb.y);
        return;
    }
    if (const fixed *m = matrix_for_query(name)) {
        for (int i = 0; i < 16; i++) res[i] = fixed_to_float(m[i]);
    }
}

void glGetDoublev(GLenum name, GLdouble *res)
{
    if (!res) return;
    if (name == GL_VIEWPORT) {
        res[0] = 0.0;
        res[1] = 0.0;
        res[2] = static_cast<double>(state.fb.x);
        res[3] = static_cast<double>(state.fb.y);
        return;
    }
    if (const fixed *m = matrix_for_query(name)) {
        // The value passes through float, which holds 24 significant bits: 256 + 1/65536 comes out
        // as 256.0.
        for (int i = 0; i < 16; i++) res[i] = static_cast<double>(fixed_to_float(m[i]));
    }
}
