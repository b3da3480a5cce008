// Per-vertex lighting (four lights, one material) and the light, light-model
// and material calls.
#include <algorithm>
#include <cmath>

#include "context.h"

namespace {

// Adds as unsigned because signed overflow is undefined in C++; a sum past the range wraps
// instead, so 0x7FFFFFFF + 1 comes out negative.
inline fixed wadd(fixed a, fixed b) { return static_cast<fixed>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
inline fixed wneg(fixed a) { return static_cast<fixed>(0u - static_cast<uint32_t>(a)); }

constexpr fixed MAX_SHININESS = 0x800000;  // 128.0

bool is_light(GLenum light) { return light >= GL_LIGHT0 && light <= GL_LIGHT3; }
bool is_face(GLenum face) { return face >= GL_FRONT && face <= GL_FRONT_AND_BACK; }

// GL_POSITION of light (already converted to fixed), through the current modelview.
void set_light_position(GLenum light, const fixed *p)
{
    gl_state_changed();
    // Stack 0 is the modelview stack, read whatever glMatrixMode has selected. The position is
    // stored already transformed, so later modelview changes do not move the light.
    const fixed *m = gl_stack_top(0);
    vec3 &dst = state.lpos[light - GL_LIGHT0];
    if (p[3] != 0) {
        dst = vec3_transform(vec3{p[0], p[1], p[2], fixed_one}, m);
        return;
    }
    vec3 d;
    // Upper 3 x 3 part only: a direction has no position, so the translation at 3, 7 and 11 is
    // left out.
    d.x = wadd(wadd(fixed_mul(m[0], p[0]), fixed_mul(m[1], p[1])), fixed_mul(m[2], p[2]));
    d.y = wadd(wadd(fixed_mul(m[4], p[0]), fixed_mul(m[5], p[1])), fixed_mul(m[6], p[2]));
    d.z = wadd(wadd(fixed_mul(m[8], p[0]), fixed_mul(m[9], p[1])), fixed_mul(m[10], p[2]));
    d.w = 0;
    vec3_normalize(&d);
    // gl_shade recognises a directional light by w being exactly 0, so it is set again in case
    // normalising changed it.
    d.w = 0;
    dst = d;
}

// Common body of glLight{f,i,x}v once the parameters are fixed.
void light_vector(GLenum light, GLenum pname, const fixed *p)
{
    if (!is_light(light)) {
        gl_record_error(GL_INVALID_ENUM);
        return;
    }
    if (gl_reject_in_begin_end()) return;
    switch (pname) {
    case GL_POSITION: set_light_position(light, p); return;
    case GL_AMBIENT:
    case GL_DIFFUSE:
    case GL_SPECULAR:
    case GL_SPOT_EXPONENT:
    case GL_SPOT_CUTOFF:
    case GL_SPOT_DIRECTION:
    case GL_CONSTANT_ATTENUATION:
    case GL_LINEAR_ATTENUATION:
    case GL_QUADRATIC_ATTENUATION: return;  // accepted, no effect
    default: gl_record_error(GL_INVALID_ENUM); return;
    }
}

// Common body of glLight{f,i,x}: only the scalar spot and attenuation names.
void light_scalar(GLenum pname)
{
    // Name check only: a valid name changes no state, and vector names such as GL_POSITION report
    // GL_INVALID_ENUM.
    if (gl_reject_in_begin_end()) return;
    switch (pname) {
    case GL_SPOT_EXPONENT:
    case GL_SPOT_CUTOFF:
    case GL_CONSTANT_ATTENUATION:
    case GL_LINEAR_ATTENUATION:
    case GL_QUADRATIC_ATTENUATION: return;
    default: gl_record_error(GL_INVALID_ENUM); return;
    }
}

void set_shininess(fixed v)
{
    // Exactly 128.0 is accepted. A larger value is reported and the previous shininess stays.
    if (v > MAX_SHININESS) {
        gl_record_error(GL_INVALID_VALUE);
        return;
    }
    gl_state_changed();
    state.shininess = v;
}

void material_vector(GLenum face, GLenum pname, const fixed *p)
{
    // No begin/end check, unlike the light calls, as OpenGL allows material changes between
    // glBegin and glEnd. face is validated and then not used, since one material serves both
    // sides.
    if (!is_face(face)) {
        gl_record_error(GL_INVALID_ENUM);
        return;
    }
    const vec3 c = {p[0], p[1], p[2], p[3]};
    gl_state_changed();
    switch (pname) {
    case GL_AMBIENT: state.ambient = c; return;
    case GL_DIFFUSE: state.diffuse = c; return;
    case GL_AMBIENT_AND_DIFFUSE:
        state.ambient = c;
        state.diffuse = c;
        return;
    case GL_SPECULAR: state.specular = c; return;
    case GL_SHININESS: set_shininess(p[0]); return;
    case GL_EMISSION:
    case GL_COLOR_INDEXES: return;
    default: gl_record_error(GL_INVALID_ENUM); return;
    }
}

void material_scalar(GLenum face, GLenum pname, fixed v)
{
    if (!is_face(face) || pname != GL_SHININESS) {
        gl_record_error(GL_INVALID_ENUM);
        return;
    }
    set_shininess(v);
}

// Light-model names that take one integer value.
void light_model_int(GLenum pname, GLint val)
{
    gl_state_changed();
    switch (pname) {
    case GL_LIGHT_MODEL_LOCAL_VIEWER:
        // Any non-zero value switches the bit on; gl_shade reads it to choose the view direction.
        if (val)
            state.s |= 1u << STATE_BIT_LOCAL_VIEWER;
        else
            state.s &= ~(1u << STATE_BIT_LOCAL_VIEWER);
        return;
    case GL_LIGHT_MODEL_TWO_SIDE: return;
    case GL_LIGHT_MODEL_COLOR_CONTROL:
        if (val != static_cast<GLint>(GL_SINGLE_COLOR) && val != static_cast<GLint>(GL_SEPARATE_SPECULAR_COLOR))
            gl_record_error(GL_INVALID_ENUM);
        return;
    default: gl_record_error(GL_INVALID_ENUM); return;
    }
}

// Lets the float calls carry enum values: GL_SINGLE_COLOR and GL_SEPARATE_SPECULAR_COLOR are far
// below 2^24, so a float holds them exactly.
GLint float_to_int(GLfloat f) { return fixed_trunc_i32(static_cast<double>(f)); }

}  // namespace

vec3 gl_shade(vec3 vcs_pos, vec3 vcs_n)
{
    if (!gl_state_bit(GL_LIGHTING)) return state.ambient_light;
    // The default view direction is +z for each vertex, as for a viewer infinitely far away. With
    // the local viewer bit set the eye is at the origin, so the direction towards it is the
    // negated, normalised vertex position.
    vec3 view = {0, 0, fixed_one, 0};
    if (gl_state_bit(STATE_BIT_LOCAL_VIEWER)) {
        const vec3 p = vec3_normalized(vcs_pos);
        view = vec3{wneg(p.x), wneg(p.y), wneg(p.z), p.w};
    }
    vec3 c = {state.ambient_light.x, state.ambient_light.y, state.ambient_light.z, 0};
    const vec3 &spec = state.specular;
    // The half vector and pow are skipped unless all three specular channels are above zero.
    const bool specular_on = spec.x > 0 && spec.y > 0 && spec.z > 0;
    for (int i = 0; i < 4; i++) {
        if (!gl_state_bit(GL_LIGHT0 + static_cast<unsigned>(i))) continue;
        const vec3 &lp = state.lpos[i];
        // w = 0 marks a directional light, whose vector is the same at each vertex. Otherwise the
        // vector runs from the vertex to the light and changes with vcs_pos.
        vec3 l = lp.w == 0 ? vec3{wneg(lp.x), wneg(lp.y), wneg(lp.z), 0} : vec3_sub(lp, vcs_pos);
        vec3_normalize(&l);
        // The cosine of the angle between normal and light, provided vcs_n has unit length.
        // Negative values become 0, so a light behind the surface adds no diffuse colour rather
        // than subtracting some.
        const fixed ndotl = std::max<fixed>(0, vec3_dot(vcs_n, l));
        c.x = wadd(c.x, fixed_mul(ndotl, state.diffuse.x));
        c.y = wadd(c.y, fixed_mul(ndotl, state.diffuse.y));
        c.z = wadd(c.z, fixed_mul(ndotl, state.diffuse.z));
        if (!specular_on) continue;
        // Halfway vector between viewer and light, the Blinn-Phong form of the highlight.
        vec3 h = vec3_add(view, l);
        vec3_normalize(&h);
        const fixed ndoth = std::max<fixed>(0, vec3_dot(vcs_n, h));
        // Higher shininess narrows the highlight: ndoth = 0.9 gives about 0.034 with shininess 32
        // and 0.9 with 1. A shininess of 0 gives 1 whatever ndoth is.
        const float p = static_cast<float>(
            std::pow(static_cast<double>(fixed_to_float(ndoth)), static_cast<double>(fixed_to_float(state.shininess))));
        c.x = wadd(c.x, fixed_from_float(std::min(1.0f, fixed_to_float(spec.x) * p)));
        c.y = wadd(c.y, fixed_from_float(std::min(1.0f, fixed_to_float(spec.y) * p)));
        c.z = wadd(c.z, fixed_from_float(std::min(1.0f, fixed_to_float(spec.z) * p)));
    }
    // The loop lets sums pass one and they are cut here: 0.2 ambient plus 0.7 and 0.5 from two
    // lights is 1.4, returned as 1.0.
    c.x = std::min(c.x, fixed_one);
    c.y = std::min(c.y, fixed_one);
    c.z = std::min(c.z, fixed_one);
    c.w = state.diffuse.w;
    return c;
}

// ---------------------------------------------------------------------------
// Lights
// ---------------------------------------------------------------------------

void glLightfv(GLenum light, GLenum pname, const GLfloat *params)
{
    fixed p[4] = {0, 0, 0, 0};
    // Values are read just for GL_POSITION, because other names may come with shorter arrays:
    // GL_SPOT_CUTOFF has one value, and reading four would run past it.
    if (params && pname == GL_POSITION)
        for (int i = 0; i < 4; i++) p[i] = fixed_from_float(params[i]);
    light_vector(light, pname, p);
}

void glLightiv(GLenum light, GLenum pname, const GLint *params)
{
    fixed p[4] = {0, 0, 0, 0};
    if (params && pname == GL_POSITION)
        for (int i = 0; i < 4; i++) p[i] = fixed_from_int(params[i]);
    light_vector(light, pname, p);
}

void glLightxv(GLenum light, GLenum pname, const GLfixed *params)
{
    fixed p[4] = {0, 0, 0, 0};
    if (params && pname == GL_POSITION)
        for (int i = 0; i < 4; i++) p[i] = params[i];
    light_vector(light, pname, p);
}

void glLightf(GLenum, GLenum pname, GLfloat) { light_scalar(pname); }
void glLighti(GLenum, GLenum pname, GLint) { light_scalar(pname); }
void glLightx(GLenum, GLenum pname, GLfixed) { light_scalar(pname); }

// ---------------------------------------------------------------------------
// Material
// ---------------------------------------------------------------------------

namespace {
// How many values a material name reads.
int material_values(GLenum pname)
{
    // Limits how far the glMaterial vector calls read, so a one-element GL_SHININESS array is not
    // overrun. A name that material_vector stores but this list lacks would be set to zeros.
    switch (pname) {
    case GL_AMBIENT:
    case GL_DIFFUSE:
    case GL_AMBIENT_AND_DIFFUSE:
    case GL_SPECULAR: return 4;
    case GL_SHININESS: return 1;
    default: return 0;
    }
}
}  // namespace

void glMaterialfv(GLenum face, GLenum pname, const GLfloat *params)
{
    fixed p[4] = {0, 0, 0, 0};
    if (params)
        for (int i = 0; i < material_values(pname); i++) p[i] = fixed_from_float(params[i]);
    material_vector(face, pname, p);
}

void glMaterialiv(GLenum face, GLenum pname, const GLint *params)
{
    fixed p[4] = {0, 0, 0, 0};
    // Integer colours are converted as whole numbers, so 1 means full intensity; glLightModeliv
    // scales differently.
    if (params)
        for (int i = 0; i < material_values(pname); i++) p[i] = fixed_from_int(params[i]);
    material_vector(face, pname, p);
}

void glMaterialxv(GLenum face, GLenum pname, const GLfixed *params)
{
    fixed p[4] = {0, 0, 0, 0};
    if (params)
        for (int i = 0; i < material_values(pname); i++) p[i] = params[i];
    material_vector(face, pname, p);
}

void glMaterialf(GLenum face, GLenum pname, GLfloat param) { material_scalar(face, pname, fixed_from_float(param)); }
void glMateriali(GLenum face, GLenum pname, GLint param) { material_scalar(face, pname, fixed_from_int(param)); }
void glMaterialx(GLenum face, GLenum pname, GLfixed param) { material_scalar(face, pname, param); }

// ---------------------------------------------------------------------------
// Light model
// ---------------------------------------------------------------------------

void glLightModeli(GLenum pname, GLint val)
{
    if (gl_reject_in_begin_end()) return;
    // GL_LIGHT_MODEL_AMBIENT needs four values, so this single-value form ends in
    // light_model_int's GL_INVALID_ENUM.
    light_model_int(pname, val);
}

void glLightModelf(GLenum pname, GLfloat param)
{
    if (gl_reject_in_begin_end()) return;
    light_model_int(pname, float_to_int(param));
}

void glLightModelfv(GLenum pname, const GLfloat *params)
{
    if (gl_reject_in_begin_end()) return;
    if (!params) return;
    if (pname == GL_LIGHT_MODEL_AMBIENT) {
        gl_state_changed();
        state.ambient_light = vec3{fixed_from_float(params[0]), fixed_from_float(params[1]),
                                   fixed_from_float(params[2]), fixed_from_float(params[3])};
        return;
    }
    light_model_int(pname, float_to_int(params[0]));
}

void glLightModeliv(GLenum pname, const GLint *params)
{
    if (gl_reject_in_begin_end()) return;
    if (!params) return;
    if (pname == GL_LIGHT_MODEL_AMBIENT) {
        gl_state_changed();
        // Maps the integer range onto about -1 to 1 in 16.16 fixed point: 0x40000000 >> 15 is
        // 0x8000, or 0.5, and 0x7FFFFFFF gives 0xFFFF, just under one.
        state.ambient_light = vec3{params[0] >> 15, params[1] >> 15, params[2] >> 15, params[3] >> 15};
        return;
    }
    light_model_int(pname, params[0]);
}
