// Vector and matrix utilities shared by the matrix calls, the vertex pipeline
// and lighting. All arithmetic is fixed point through fixed_mul.
#include <cmath>

#include "context.h"

vec3 vec3_add(vec3 a, vec3 b)
{
    // Sums wrap like 32-bit registers (defined through uint32_t).
    return vec3{static_cast<fixed>(static_cast<uint32_t>(a.x) + static_cast<uint32_t>(b.x)),
                static_cast<fixed>(static_cast<uint32_t>(a.y) + static_cast<uint32_t>(b.y)),
                static_cast<fixed>(static_cast<uint32_t>(a.z) + static_cast<uint32_t>(b.z)), a.w};
}

// Wraps like vec3_add; w is taken from a and plays no part in the subtraction.
vec3 vec3_sub(vec3 a, vec3 b)
{
    return vec3{static_cast<fixed>(static_cast<uint32_t>(a.x) - static_cast<uint32_t>(b.x)),
                static_cast<fixed>(static_cast<uint32_t>(a.y) - static_cast<uint32_t>(b.y)),
                static_cast<fixed>(static_cast<uint32_t>(a.z) - static_cast<uint32_t>(b.z)), a.w};
}

// Scales x, y and z only; w passes through unchanged.
vec3 vec3_mul(vec3 v, fixed s) { return vec3{fixed_mul(v.x, s), fixed_mul(v.y, s), fixed_mul(v.z, s), v.w}; }

namespace {

// Sum of fixed values with 32-bit wrap-around.
inline fixed wrap_sum(fixed a, fixed b)
{
    return static_cast<fixed>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// Treats (x, y, z) as a point with w = 1: the row's fourth element is added as it stands, without
// a multiply.
inline fixed row_dot(const fixed *row, fixed x, fixed y, fixed z)
{
    return wrap_sum(wrap_sum(fixed_mul(row[0], x), fixed_mul(row[1], y)), wrap_sum(fixed_mul(row[2], z), row[3]));
}

}  // namespace

fixed vec3_dot(vec3 a, vec3 b)
{
    return wrap_sum(wrap_sum(fixed_mul(a.x, b.x), fixed_mul(a.y, b.y)), fixed_mul(a.z, b.z));
}

// The matrix is stored row by row, so the translation sits in m[3], m[7] and m[11]. The incoming
// v.w is ignored; the result's w comes from the last row, and no division by it is done here.
vec3 vec3_transform(vec3 v, const fixed *m)
{
    return vec3{row_dot(m, v.x, v.y, v.z), row_dot(m + 4, v.x, v.y, v.z), row_dot(m + 8, v.x, v.y, v.z),
                row_dot(m + 12, v.x, v.y, v.z)};
}

void mat_mult(fixed *t, const fixed *m1, const fixed *m2)
{
    // The product is built aside so that t may be the same array as m1 or m2.
    fixed tmp[16];
    for (int i = 0; i < 4; i++) {
        const fixed *row = m1 + 4 * i;
        for (int j = 0; j < 4; j++) {
            // Row i of m1 times column j of m2. Through vec3_transform the result therefore
            // applies m2 first and m1 second.
            tmp[4 * i + j] = wrap_sum(wrap_sum(fixed_mul(row[0], m2[j]), fixed_mul(row[1], m2[4 + j])),
                                      wrap_sum(fixed_mul(row[2], m2[8 + j]), fixed_mul(row[3], m2[12 + j])));
        }
    }
    for (int i = 0; i < 16; i++) t[i] = tmp[i];
}

void vec3_normalize(vec3 *v)
{
    // Worked in float because the squares could leave the range of a 32-bit fixed value. w is left
    // alone.
    float x = fixed_to_float(v->x);
    float y = fixed_to_float(v->y);
    float z = fixed_to_float(v->z);
    float inv = 1.0f / sqrtf(x * x + y * y + z * z);
    // A zero vector gives NaN here, which converts to 0.
    v->x = fixed_from_float(x * inv);
    v->y = fixed_from_float(y * inv);
    v->z = fixed_from_float(z * inv);
}

vec3 vec3_normalized(vec3 v)
{
    vec3_normalize(&v);
    return v;
}

void mat_print(FILE *stream, const fixed *m)
{
    for (int i = 0; i < 16; i++) {
        std::fprintf(stream, "%9.3f", static_cast<double>(fixed_to_float(m[i])));
        // Ends the line after elements 3, 7, 11 and 15, one matrix row per line.
        std::fputc((i & 3) == 3 ? '\n' : ' ', stream);
    }
}
