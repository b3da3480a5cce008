/*
 * Checks the vector types' defaults, memory layout and arithmetic, then lerp and
 * catmull_rom_spline. Comparison comes in three strengths: plain equality where the inputs make
 * the float arithmetic exact, same_bits where the order of operations and roundings is itself
 * under test, and a tolerance where rounding may differ. For several bit comparisons the expected
 * value is recomputed here step by step, so reordering a formula in the library can fail a test
 * although the mathematics is unchanged.
 */
#include <math/vector.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

namespace {

// Stricter than ==, which takes 0.0f and -0.0f as equal and a NaN as unequal to itself. The bits
// are copied with memcpy because reading a float through a uint32_t pointer would break the
// aliasing rules.
bool same_bits(float a, float b)
{
    uint32_t x, y;
    static_assert(sizeof x == sizeof a, "float is 32 bits");
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y;
}

TEST(Vector2Test, DefaultsAndConstruction)
{
    Vector2 v;
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.y, 0.0f);
    Vector2 w(3.5f);
    EXPECT_EQ(w.x, 3.5f);
    EXPECT_EQ(w.y, 0.0f);
    Color c;
    EXPECT_EQ(c.x, 0.0f);
    EXPECT_EQ(c.y, 0.0f);
    EXPECT_EQ(c.z, 0.0f);
    EXPECT_EQ(c.w, 0.0f);
    Vector3 v3;
    EXPECT_EQ(v3.z, 0.0f);
}

TEST(Vector2Test, LayoutsMatchPlainRecords)
{
    static_assert(sizeof(Vector2) == sizeof(vec2_t), "Vector2 layout");
    static_assert(sizeof(Vector4) == sizeof(vec4_t), "Vector4 layout");
    static_assert(sizeof(Vector2) == 2 * sizeof(float), "Vector2 packed");
    Vector2 arr[2] = {Vector2(1, 2), Vector2(3, 4)};
    // With two packed floats per element, f[2] lands on arr[1].x and f[3] on arr[1].y; padding
    // would shift both.
    const float *f = &arr[0].x;
    EXPECT_EQ(f[2], 3.0f);
    EXPECT_EQ(f[3], 4.0f);
}

TEST(Vector2Test, ComponentwiseOperators)
{
    // These values are short binary fractions, so each result is exact and == is fair: 1.5 + 0.25
    // is 1.75 with no rounding.
    const Vector2 a(1.5f, -2.0f), b(0.25f, 4.0f);
    EXPECT_EQ(-a, Vector2(-1.5f, 2.0f));
    EXPECT_EQ(a + b, Vector2(1.75f, 2.0f));
    EXPECT_EQ(a - b, Vector2(1.25f, -6.0f));
    EXPECT_EQ(a * 2.0f, Vector2(3.0f, -4.0f));
    EXPECT_EQ(a / 2.0f, Vector2(0.75f, -1.0f));
    Vector2 c = a;
    c *= 4.0f;
    EXPECT_EQ(c, Vector2(6.0f, -8.0f));
    // operands unchanged
    EXPECT_EQ(a, Vector2(1.5f, -2.0f));
}

TEST(Vector2Test, LengthAndNormalized)
{
    Vector2 v(3.0f, 4.0f);
    EXPECT_EQ(v.length(), 5.0f);
    EXPECT_EQ(v.length_sq(), 25.0f);
    Vector2 n = v.normalized();
    EXPECT_FLOAT_EQ(n.x, 0.6f);
    EXPECT_FLOAT_EQ(n.y, 0.8f);
    EXPECT_EQ(v, Vector2(3.0f, 4.0f));
    // A zero vector has no direction, and the result must be non-finite rather than a quiet zero,
    // so callers have to rule out zero length themselves.
    Vector2 z = Vector2().normalized();
    EXPECT_FALSE(std::isfinite(z.x));
    EXPECT_FALSE(std::isfinite(z.y));
}

TEST(Vector2Test, RotatedByZeroIsBitExact)
{
    const Vector2 cases[] = {Vector2(1.0f, 0.0f), Vector2(0.1f, -0.3f), Vector2(1e-30f, 3e30f),
                             Vector2(-123.456f, 7.0e-5f), Vector2(0.7f, 0.7f)};
    for (const Vector2 &v : cases) {
        Vector2 r = v.rotated(0.0f);
        EXPECT_TRUE(same_bits(r.x, v.x)) << v.x;
        EXPECT_TRUE(same_bits(r.y, v.y)) << v.y;
    }
}

TEST(Vector2Test, RotatedIsCounterClockwiseWithOneRounding)
{
    const float angles[] = {0.1f, 1.0f, 1.5707964f, 3.0f, -2.0f};
    const Vector2 vs[] = {Vector2(1.0f, 0.0f), Vector2(0.3f, -0.7f), Vector2(1e6f, 1e-6f)};
    for (float a : angles) {
        for (const Vector2 &v : vs) {
            double c = std::cos(static_cast<double>(a)), s = std::sin(static_cast<double>(a));
            // The products and the sum stay in double and the cast rounds once. Computing in float
            // would round each product too and could change the last bit.
            float ex = static_cast<float>(static_cast<double>(v.x) * c - static_cast<double>(v.y) * s);
            float ey = static_cast<float>(static_cast<double>(v.x) * s + static_cast<double>(v.y) * c);
            Vector2 r = v.rotated(a);
            EXPECT_TRUE(same_bits(r.x, ex)) << a;
            EXPECT_TRUE(same_bits(r.y, ey)) << a;
        }
    }
    EXPECT_GT(Vector2(1, 0).rotated(0.5f).y, 0.0f);
    Vector2 q = Vector2(1, 0).rotated(1.5707964f);
    // The float angle lies slightly above a quarter turn, so x comes out near -4.4e-8 rather than
    // 0.
    EXPECT_NEAR(q.x, 0.0f, 1e-7f);
    EXPECT_FLOAT_EQ(q.y, 1.0f);
}

TEST(Vector2Test, Lerp)
{
    Vector2 a(1.0f, -3.0f), b(5.0f, 1.0f);
    EXPECT_EQ(lerp(a, b, 0.0f), a);
    EXPECT_EQ(lerp(a, b, 0.5f), Vector2(3.0f, -1.0f));
    EXPECT_EQ(lerp(a, b, 1.0f), b);
    // difference, scaling, sum in that order
    Vector2 c(0.1f, 0.2f), d(0.7f, 0.9f);
    float t = 0.3f;
    Vector2 e = lerp(c, d, t);
    EXPECT_TRUE(same_bits(e.x, c.x + (d.x - c.x) * t));
    EXPECT_TRUE(same_bits(e.y, c.y + (d.y - c.y) * t));
}

TEST(CatmullRomTest, EndValues)
{
    struct Case {
        float a, b, c, d;
    };
    const Case cases[] = {{0, 1, 2, 3},
                          {-1.5f, 0.3f, 7.25f, -2},
                          {10, -0.1f, 0.1f, 10},
                          {1e5f, 3.3f, -4.4f, 1e-5f},
                          {0.7f, 0.7f, 0.7f, 0.7f}};
    for (const Case &k : cases) {
        // At t = 0 just the constant term is left, 0.5 * (2 * b), which is exactly b.
        EXPECT_TRUE(same_bits(catmull_rom_spline(k.a, k.b, k.c, k.d, 0.0f), k.b)) << k.b;
        // c up to the rounding of sums whose terms are as large as the inputs
        float mag = std::fmax(std::fmax(std::fabs(k.a), std::fabs(k.b)), std::fmax(std::fabs(k.c), std::fabs(k.d)));
        // The error grows with the largest input, not with c: for the 1e5 case the allowance is
        // about 0.096.
        EXPECT_NEAR(catmull_rom_spline(k.a, k.b, k.c, k.d, 1.0f), k.c, 8 * mag * 1.2e-7f);
    }
}

TEST(CatmullRomTest, ConstantAndLinearData)
{
    // The step 0.125 is exact in binary, so t reaches 1.0 without drift and the end point is
    // tested too.
    for (float t = 0.0f; t <= 1.0f; t += 0.125f) {
        EXPECT_FLOAT_EQ(catmull_rom_spline(2.5f, 2.5f, 2.5f, 2.5f, t), 2.5f) << t;
        // evenly spaced control values lie on a straight line
        EXPECT_FLOAT_EQ(catmull_rom_spline(0, 1, 2, 3, t), 1.0f + t) << t;
    }
}

TEST(CatmullRomTest, FollowsTheBasisMatrixOrder)
{
    const float a = 0.3f, b = -1.7f, c = 2.9f, d = 0.05f, t = 0.37f;
    float r0 = ((-1.0f * a + 3.0f * b) + -3.0f * c) + 1.0f * d;
    float r1 = ((2.0f * a + -5.0f * b) + 4.0f * c) + -1.0f * d;
    float r2 = ((-1.0f * a + 0.0f * b) + 1.0f * c) + 0.0f * d;
    float r3 = ((0.0f * a + 2.0f * b) + 0.0f * c) + 0.0f * d;
    r0 *= 0.5f;
    r1 *= 0.5f;
    r2 *= 0.5f;
    r3 *= 0.5f;
    // The cube is t * t2 and the terms are added from the highest power down; a nested (Horner)
    // evaluation could round differently and fail the bit comparison.
    float t2 = t * t, t3 = t * t2;
    float expect = ((r0 * t3 + r1 * t2) + r2 * t) + r3 * 1.0f;
    EXPECT_TRUE(same_bits(catmull_rom_spline(a, b, c, d, t), expect));
    // midpoint of the classic formula
    EXPECT_FLOAT_EQ(catmull_rom_spline(0, 0, 1, 1, 0.5f), 0.5f);
}

}  // namespace
