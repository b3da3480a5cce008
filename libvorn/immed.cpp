// Immediate mode: primitive assembly, the per-vertex transform to window
// coordinates, and sphere-map texture-coordinate generation.
#include <cmath>

#include "context.h"

namespace {

// Vertices per primitive, indexed by mode - GL_POINTS; -1 collects until glEnd.
const int prim_vertices[10] = {1, 2, -1, -1, 3, -1, -1, 4, -1, -1};

inline fixed wadd(fixed a, fixed b) { return static_cast<fixed>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
inline fixed wsub(fixed a, fixed b) { return static_cast<fixed>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }

// Upper-left 3 x 3 of m times (x, y, z): no translation.
vec3 rotate3(const fixed *m, fixed x, fixed y, fixed z)
{
    vec3 r;
    r.x = wadd(wadd(fixed_mul(m[0], x), fixed_mul(m[1], y)), fixed_mul(m[2], z));
    r.y = wadd(wadd(fixed_mul(m[4], x), fixed_mul(m[5], y)), fixed_mul(m[6], z));
    r.z = wadd(wadd(fixed_mul(m[8], x), fixed_mul(m[9], y)), fixed_mul(m[10], z));
    r.w = 0;
    return r;
}

// Row r of a matrix times (x, y, z, 1), as vec3_transform computes it: the
// product with z is left out when z is 0 (fixed_mul of 0 is 0, and the
// wrapping sum does not depend on the order of its terms).
inline fixed row_xyz1(const fixed *r, fixed x, fixed y, fixed z)
{
    fixed sum = wadd(fixed_mul(r[0], x), fixed_mul(r[1], y));
    if (z != 0) sum = wadd(sum, fixed_mul(r[2], z));
    return wadd(sum, r[3]);
}

}  // namespace

void glBegin(GLenum primitive)
{
    if (primitive < GL_POINTS || primitive > GL_POLYGON) {
        gl_force_error(GL_INVALID_ENUM);
        return;
    }
    if (gl_reject_in_begin_end()) return;
    state.prim = primitive;
    state.cur_vert = 0;
    state.prim_elem = prim_vertices[primitive - GL_POINTS];
    if (!state.mvp_valid) {
        mat_mult(state.mvp_mat, gl_stack_top(1), gl_stack_top(0));
        state.mvp_valid = 1;
    }
    state.in_beg_end = 1;
}

void glEnd()
{
    if (!state.in_beg_end) {
        gl_force_error(GL_INVALID_OPERATION);
        return;
    }
    const int n = state.cur_vert;
    vertex *v = state.v;
    if (n > 0) {
        // Incomplete primitives are dropped; lines, strips and fans draw nothing.
        if (state.prim == GL_POLYGON) gl_draw_polygon(v, n);
    }
    state.in_beg_end = 0;
}

void glVertex3x(GLfixed x, GLfixed y, GLfixed z)
{
    // At most MAX_PRIM_VERTICES are held; further vertices of one primitive are dropped.
    if (state.cur_vert < 0 || state.cur_vert >= MAX_PRIM_VERTICES) return;
    vertex &V = state.v[state.cur_vert];
    V.r = state.r;
    V.g = state.g;
    V.b = state.b;
    V.a = state.a;
    V.nx = state.nx;
    V.ny = state.ny;
    V.nz = state.nz;

    // The eye-space position is read by lighting only (the rasterizer and
    // sphere mapping never look at it): without lighting it is not formed.
    const bool lit = gl_state_bit(GL_LIGHTING) && !gl_state_bit(GL_PHONG);
    const fixed *mv = gl_stack_top(0);
    vec3 eye = {0, 0, 0, 0};
    if (lit) eye = vec3_transform(vec3{x, y, z, fixed_one}, mv);
    V.vx = eye.x;
    V.vy = eye.y;
    V.vz = eye.z;

    V.u = gl_state_bit(GL_TEXTURE_GEN_S) ? texgen(static_cast<int>(GL_S), &V) : state.tu;
    V.v = gl_state_bit(GL_TEXTURE_GEN_T) ? texgen(static_cast<int>(GL_T), &V) : state.tv;

    if (lit) {
        const vec3 c = gl_shade(eye, vec3{V.nx, V.ny, V.nz, 0});
        V.r = c.x;
        V.g = c.y;
        V.b = c.z;
        V.a = c.w;
    }

    const fixed *m = state.mvp_mat;
    const vec3 clip = {row_xyz1(m, x, y, z), row_xyz1(m + 4, x, y, z), row_xyz1(m + 8, x, y, z),
                       row_xyz1(m + 12, x, y, z)};
    V.x = clip.x;
    V.y = clip.y;
    V.z = clip.z;
    V.w = clip.w;
    if (state.prim == GL_POINTS && clip.z < 0) return;
    // Division by w = 1.0 (every affine projection) changes nothing: skip it.
    if (clip.w != 0 && clip.w != fixed_one) {
        V.x = fixed_div(clip.x, clip.w);
        V.y = fixed_div(clip.y, clip.w);
        V.z = fixed_div(clip.z, clip.w);
    }
    const fixed hw = fixed_mul(fixed_from_int(state.fb.x), fixed_half);
    const fixed hh = fixed_mul(fixed_from_int(state.fb.y), fixed_half);
    V.x = fixed_mul(wadd(fixed_one, V.x), hw);
    V.y = fixed_mul(wsub(fixed_one, V.y), hh);

    state.cur_vert++;
    if (state.cur_vert != state.prim_elem) return;
    state.cur_vert = 0;
    switch (state.prim) {
    case GL_POINTS: gl_draw_point(&state.v[0]); break;
    case GL_TRIANGLES:
    case GL_QUADS: gl_draw_polygon(state.v, state.prim_elem); break;
    default: break;
    }
}

void glColor4x(GLfixed r, GLfixed g, GLfixed b, GLfixed a)
{
    state.r = r;
    state.g = g;
    state.b = b;
    state.a = a;
}

void glNormal3x(GLfixed x, GLfixed y, GLfixed z)
{
    vec3 n = rotate3(gl_stack_top(0), x, y, z);
    if (gl_state_bit(GL_NORMALIZE)) vec3_normalize(&n);
    state.nx = n.x;
    state.ny = n.y;
    state.nz = n.z;
}

void glTexCoord3x(GLfixed s, GLfixed t, GLfixed r)
{
    const fixed *m = gl_stack_top(2);
    if (r == 0) {
        // The texture coordinates the game sends: the third one is 0, and
        // so are its products.
        state.tu = wadd(fixed_mul(m[0], s), fixed_mul(m[1], t));
        state.tv = wadd(fixed_mul(m[4], s), fixed_mul(m[5], t));
        state.tw = wadd(fixed_mul(m[8], s), fixed_mul(m[9], t));
        return;
    }
    const vec3 c = rotate3(m, s, t, r);
    state.tu = c.x;
    state.tv = c.y;
    state.tw = c.z;
}

void glTexGeni(GLenum coord, GLenum pname, GLint param)
{
    if (gl_reject_in_begin_end()) return;
    const bool coord_ok = coord >= GL_S && coord <= GL_Q;
    const bool param_ok = param == static_cast<GLint>(GL_OBJECT_LINEAR) || param == static_cast<GLint>(GL_EYE_LINEAR) ||
                          (param == static_cast<GLint>(GL_SPHERE_MAP) && (coord == GL_S || coord == GL_T));
    if (!coord_ok || pname != GL_TEXTURE_GEN_MODE || !param_ok) {
        gl_record_error(GL_INVALID_ENUM);
        return;
    }
    gl_state_changed();
    state.tgen[coord - GL_S].mode = param;
}

fixed texgen(int coord, vertex *v)
{
    const int idx = coord - static_cast<int>(GL_S);
    if (idx < 0 || idx > 3 || state.tgen[idx].mode != static_cast<int>(GL_SPHERE_MAP)) return 0;
    const fixed two = 2 * fixed_one;
    vec3 &sphere_r = state.sphere_r;
    fixed &sphere_m = state.sphere_m;
    if (coord == static_cast<int>(GL_S)) {
        const vec3 n = {v->nx, v->ny, v->nz, 0};
        const vec3 eye_dir = {0, 0, -fixed_one, 0};
        const fixed d = vec3_dot(n, eye_dir);
        sphere_r.x = wsub(0, fixed_mul(fixed_mul(n.x, two), d));
        sphere_r.y = wsub(0, fixed_mul(fixed_mul(n.y, two), d));
        sphere_r.z = wsub(-fixed_one, fixed_mul(fixed_mul(n.z, two), d));
        const float rx = fixed_to_float(sphere_r.x);
        const float ry = fixed_to_float(sphere_r.y);
        const float xy = rx * rx + ry * ry;
        const double rz1 = static_cast<double>(fixed_to_float(sphere_r.z)) + 1.0;
        const float len = static_cast<float>(std::sqrt(static_cast<double>(xy) + rz1 * rz1));
        sphere_m = fixed_mul(fixed_from_float(len), two);
        return wadd(sphere_m == 0 ? sphere_r.x : fixed_div(sphere_r.x, sphere_m), fixed_half);
    }
    if (coord == static_cast<int>(GL_T))
        return wadd(sphere_m == 0 ? sphere_r.y : fixed_div(sphere_r.y, sphere_m), fixed_half);
    return 0;
}
