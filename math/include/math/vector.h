// Small value types for geometry and colour: Vector2, Vector3, Vector4 (Color),
// the plain records vec2_t / vec4_t, lerp and the scalar Catmull-Rom spline.
// Everything is single precision and header-only.
#ifndef SCRAWLIX_MATH_VECTOR_H
#define SCRAWLIX_MATH_VECTOR_H

#include <cmath>

typedef float scalar_t;

// Plain records with the same layouts as Vector2 / Vector4, for plain-function code.
struct vec2_t {
    scalar_t x, y;
};

struct vec4_t {
    scalar_t x, y, z, w;
};

class Vector2 {
public:
    scalar_t x, y;

    Vector2(scalar_t x = 0, scalar_t y = 0) : x(x), y(y) {}

    Vector2 operator-() const { return Vector2(-x, -y); }
    Vector2 operator+(const Vector2 &v) const { return Vector2(x + v.x, y + v.y); }
    Vector2 operator-(const Vector2 &v) const { return Vector2(x - v.x, y - v.y); }
    Vector2 operator*(scalar_t s) const { return Vector2(x * s, y * s); }
    Vector2 operator/(scalar_t s) const { return Vector2(x / s, y / s); }

    void operator*=(scalar_t s)
    {
        x *= s;
        y *= s;
    }
    void operator/=(scalar_t s)
    {
        x /= s;
        y /= s;
    }
    void operator+=(const Vector2 &v)
    {
        x += v.x;
        y += v.y;
    }
    void operator-=(const Vector2 &v)
    {
        x -= v.x;
        y -= v.y;
    }

    bool operator==(const Vector2 &v) const { return x == v.x && y == v.y; }
    bool operator!=(const Vector2 &v) const { return !(*this == v); }

    scalar_t length() const { return std::sqrt(x * x + y * y); }
    scalar_t length_sq() const { return x * x + y * y; }
    scalar_t dot(const Vector2 &v) const { return x * v.x + y * v.y; }

    // Divides by the length: the zero vector gives non-finite components.
    Vector2 normalized() const
    {
        scalar_t k = 1.0f / length();
        return Vector2(x * k, y * k);
    }

    // Counter-clockwise rotation (y up) by `angle` radians. Products and sums in
    // double precision, each component rounded to float once.
    Vector2 rotated(scalar_t angle) const
    {
        double c = std::cos(static_cast<double>(angle));
        double s = std::sin(static_cast<double>(angle));
        double dx = static_cast<double>(x), dy = static_cast<double>(y);
        return Vector2(static_cast<scalar_t>(dx * c - dy * s), static_cast<scalar_t>(dx * s + dy * c));
    }
};

inline Vector2 operator*(scalar_t s, const Vector2 &v) { return v * s; }

class Vector3 {
public:
    scalar_t x, y, z;

    Vector3(scalar_t x = 0, scalar_t y = 0, scalar_t z = 0) : x(x), y(y), z(z) {}

    Vector3 operator-() const { return Vector3(-x, -y, -z); }
    Vector3 operator+(const Vector3 &v) const { return Vector3(x + v.x, y + v.y, z + v.z); }
    Vector3 operator-(const Vector3 &v) const { return Vector3(x - v.x, y - v.y, z - v.z); }
    Vector3 operator*(scalar_t s) const { return Vector3(x * s, y * s, z * s); }
    Vector3 operator/(scalar_t s) const { return Vector3(x / s, y / s, z / s); }
    bool operator==(const Vector3 &v) const { return x == v.x && y == v.y && z == v.z; }
    bool operator!=(const Vector3 &v) const { return !(*this == v); }

    scalar_t length() const { return std::sqrt(x * x + y * y + z * z); }
    scalar_t length_sq() const { return x * x + y * y + z * z; }
};

class Vector4 {
public:
    scalar_t x, y, z, w;

    Vector4(scalar_t x = 0, scalar_t y = 0, scalar_t z = 0, scalar_t w = 0) : x(x), y(y), z(z), w(w) {}

    bool operator==(const Vector4 &v) const { return x == v.x && y == v.y && z == v.z && w == v.w; }
    bool operator!=(const Vector4 &v) const { return !(*this == v); }
};

// A colour: x = red, y = green, z = blue, w = alpha, nominally 0..1, not clamped.
typedef Vector4 Color;

// a + (b - a) * t: difference, then scaling, then sum.
inline Vector2 lerp(const Vector2 &a, const Vector2 &b, scalar_t t) { return a + (b - a) * t; }

inline scalar_t lerp(scalar_t a, scalar_t b, scalar_t t) { return a + (b - a) * t; }

// Uniform Catmull-Rom segment through a, b, c, d; b at t = 0, c at t = 1.
// Basis matrix times the control vector, halved, dotted with (t^3, t^2, t, 1).
inline scalar_t catmull_rom_spline(scalar_t a, scalar_t b, scalar_t c, scalar_t d, scalar_t t)
{
    static const scalar_t basis[4][4] = {
        {-1, 3, -3, 1},
        {2, -5, 4, -1},
        {-1, 0, 1, 0},
        {0, 2, 0, 0},
    };
    const scalar_t ctrl[4] = {a, b, c, d};
    scalar_t r[4];
    for (int i = 0; i < 4; i++) {
        scalar_t sum = basis[i][0] * ctrl[0];
        sum = sum + basis[i][1] * ctrl[1];
        sum = sum + basis[i][2] * ctrl[2];
        sum = sum + basis[i][3] * ctrl[3];
        r[i] = sum * 0.5f;
    }
    scalar_t t2 = t * t;
    scalar_t t3 = t * t2;
    scalar_t res = r[0] * t3;
    res = res + r[1] * t2;
    res = res + r[2] * t;
    res = res + r[3] * 1.0f;
    return res;
}

#endif
