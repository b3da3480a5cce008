// Fixed-point numbers: conversions, multiply, divide, sine and cosine.
#include <gtest/gtest.h>

#include "param_name.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "vorn/gl.h"

namespace {

// Pins down the raw results of the 16.16 fixed-point helpers, so a change in truncation, wrapping
// or saturation makes a test fail. Multiply, divide, float conversion and table sine/cosine each
// have a case struct, a PrintTo that describes a case, and a parameterised test that runs once per
// table row. Expected values are raw integers in which 0x10000 stands for 1.0. Plain tests cover
// the integer conversions, the constants, argument conversion and extreme angles. The tests share
// no state, so they can run in any order.
struct MulCase {
    fixed a, b, expected;
};
void PrintTo(const MulCase &c, std::ostream *os) { *os << "0x" << std::hex << c.a << " times 0x" << c.b; }

class CoreFixedMul : public ::testing::TestWithParam<MulCase> {};

TEST_P(CoreFixedMul, DropsLowBitsOfEachFactor)
{
    const MulCase &c = GetParam();
    EXPECT_EQ(fixed_mul(c.a, c.b), c.expected);
}

// The product is (a >> 8) * (b >> 8), kept to 32 bits. For 0.5 * 255 that is 0x80 * 0xFF00 =
// 0x7F8000. For two factors of 0x7FFFFFFF it is 0x7FFFFF squared, or 2^46 - 2^24 + 1, whose low 32
// bits 0xFF000001 read as -0xFFFFFF.
INSTANTIATE_TEST_SUITE_P(Table, CoreFixedMul,
                         ::testing::Values(MulCase{0x8000, 0xff0000, 0x7F8000},         // 0.5 * 255 = 127.5
                                           MulCase{fixed_one, fixed_one, fixed_one},    // 1 * 1
                                           MulCase{-fixed_one, fixed_one, -fixed_one},  // sign
                                           MulCase{-fixed_one, -fixed_one, fixed_one},
                                           MulCase{0xFF, fixed_one, 0},                 // low 8 bits dropped
                                           MulCase{-1, fixed_one, -0x100},              // -1 >> 8 = -1 (arithmetic)
                                           MulCase{0x1000000, 0x1000000, 0},            // 256 * 256 wraps to 0
                                           MulCase{0x7FFFFFFF, 0x7FFFFFFF, -0xFFFFFF},  // (2^23-1)^2 wraps, no UB
                                           MulCase{INT32_MIN, INT32_MIN, 0}),
                         scrawlix_test::PrintedName());  // (-2^23)^2 = 2^46 wraps to 0

struct DivCase {
    fixed a, b, expected;
};
// Negative operands print as a sign and a magnitude. The cast to int64_t comes before the negation
// because INT32_MIN, one of the cases, has no positive counterpart in 32 bits.
void PrintTo(const DivCase &c, std::ostream *os)
{
    *os << (c.a < 0 ? "minus 0x" : "0x") << std::hex << (c.a < 0 ? -(int64_t)c.a : c.a)
        << (c.b < 0 ? " by minus 0x" : " by 0x") << (c.b < 0 ? -(int64_t)c.b : c.b);
}

class CoreFixedDiv : public ::testing::TestWithParam<DivCase> {};

TEST_P(CoreFixedDiv, SixtyFourBitQuotient)
{
    const DivCase &c = GetParam();
    EXPECT_EQ(fixed_div(c.a, c.b), c.expected);
}

// The quotient is a * 65536 / b in 64 bits, cut to its low 32. 0x7FFFFFFF over 1 gives
// 0x7FFFFFFF0000, whose low half 0xFFFF0000 is -65536. A zero divisor yields a value chosen by the
// sign of a: INT32_MAX, INT32_MIN, or 0 for 0 / 0.
INSTANTIATE_TEST_SUITE_P(Table, CoreFixedDiv,
                         ::testing::Values(DivCase{fixed_one, 2 * fixed_one, fixed_half},
                                           DivCase{-fixed_one, 3 * fixed_one, -0x5555},  // toward zero
                                           DivCase{fixed_one, 3 * fixed_one, 0x5555},
                                           DivCase{0x7FFFFFFF, 1, -65536},  // low 32 bits kept
                                           DivCase{5, 0, INT32_MAX},        // division by zero
                                           DivCase{-5, 0, INT32_MIN}, DivCase{0, 0, 0}, DivCase{INT32_MIN, -1, 0}),
                         scrawlix_test::PrintedName());  // 2^47: low bits 0

struct ConvCase {
    // Held as double so that one input feeds both conversions; the test narrows it to float for
    // the first.
    double in;
    fixed from_float, from_double;
};
void PrintTo(const ConvCase &c, std::ostream *os) { *os << (c.in < 0 ? "minus " : "") << (c.in < 0 ? -c.in : c.in); }

class CoreFixedConv : public ::testing::TestWithParam<ConvCase> {};

TEST_P(CoreFixedConv, TruncatesTowardZeroAndSaturatesOutsideRange)
{
    const ConvCase &c = GetParam();
    EXPECT_EQ(fixed_from_float(static_cast<float>(c.in)), c.from_float);
    EXPECT_EQ(fixed_from_double(c.in), c.from_double);
}

// The result is in * 65536 with the fraction cut off: 0.1 gives 6553.6, hence 0x1999, and 1.5 /
// 131072 gives 0.75, hence 0. -32768 is the lowest value that fits and reaches INT32_MIN without
// saturating.
INSTANTIATE_TEST_SUITE_P(
    Table, CoreFixedConv,
    ::testing::Values(ConvCase{1.0, 0x10000, 0x10000}, ConvCase{0.5, 0x8000, 0x8000}, ConvCase{-0.5, -0x8000, -0x8000},
                      ConvCase{1.0 / 131072 * 1.5, 0, 0},   // below one unit: 0
                      ConvCase{-1.0 / 131072 * 1.5, 0, 0},  // toward zero, not -1
                      ConvCase{0.1, 0x1999, 0x1999}, ConvCase{32767.0, 0x7FFF0000, 0x7FFF0000},
                      ConvCase{-32768.0, INT32_MIN, INT32_MIN}, ConvCase{40000.0, INT32_MAX, INT32_MAX},  // saturates
                      ConvCase{-40000.0, INT32_MIN, INT32_MIN}, ConvCase{1e30, INT32_MAX, INT32_MAX},
                      ConvCase{std::numeric_limits<double>::infinity(), INT32_MAX, INT32_MAX},
                      ConvCase{-std::numeric_limits<double>::infinity(), INT32_MIN, INT32_MIN},
                      ConvCase{std::nan(""), 0, 0}),
    scrawlix_test::PrintedName());

TEST(CoreFixed, IntegerConversions)
{
    EXPECT_EQ(fixed_from_int(3), 0x30000);
    EXPECT_EQ(fixed_from_int(-1), -0x10000);
    // The shifted value 0x123450000 needs 33 bits, so its leading 1 is lost.
    EXPECT_EQ(fixed_from_int(0x12345), 0x23450000);  // wraps like a register
    EXPECT_EQ(fixed_to_int(0x18000), 1);
    EXPECT_EQ(fixed_to_int(-0x8000), -1);  // toward minus infinity
    EXPECT_EQ(fixed_round(0x18000), 2);
    EXPECT_EQ(fixed_round(0x17FFF), 1);
    // Rounding behaves as adding a half and then shifting down, so a tie goes up: -0x8000 + 0x8000
    // = 0, not -1.
    EXPECT_EQ(fixed_round(-0x8000), 0);
    // INT32_MAX + 0x8000 does not fit in a signed 32-bit sum; computed wider it is 0x80007FFF, and
    // >> 16 gives 32768.
    EXPECT_EQ(fixed_round(INT32_MAX), 32768);  // no overflow
    EXPECT_FLOAT_EQ(fixed_to_float(0x18000), 1.5f);
    EXPECT_FLOAT_EQ(fixed_to_float(-0x4000), -0.25f);
}

TEST(CoreFixed, Constants)
{
    EXPECT_EQ(fixed_one, 0x10000);
    EXPECT_EQ(fixed_half, 0x8000);
    EXPECT_EQ(fixed_tenth, 0x1999);
    EXPECT_EQ(fixed_255, 0xff0000);
    // 6.2831853 * 65536 = 411774.8, cut down rather than rounded. The trig cases build their whole
    // turns from this number.
    EXPECT_EQ(fix_two_pi, 411774);
}

TEST(CoreFixed, ArgumentConversionFollowsArgumentPrecision)
{
    // Float and integer arguments multiply in float, doubles in double.
    EXPECT_EQ(fixed_from_arg(1), fixed_one);
    EXPECT_EQ(fixed_from_arg(0.5f), fixed_half);
    EXPECT_EQ(fixed_from_arg(0.1), 0x1999);
    EXPECT_EQ(fixed_from_arg(1e10), INT32_MAX);
    // 1/3 + 2^-40 in double stays below the float product's rounding.
    float third = 1.0f / 3.0f;
    // Scaling by 65536 only changes the exponent, so the float product is exact, about 21845.33,
    // and truncates to 0x5555.
    EXPECT_EQ(fixed_from_arg(third), static_cast<fixed>(third * 65536.0f));
}

struct TrigCase {
    const char *name;
    fixed angle;
    fixed sin_expected;
    fixed cos_expected;
};
void PrintTo(const TrigCase &c, std::ostream *os) { *os << c.name; }

class CoreFixedTrig : public ::testing::TestWithParam<TrigCase> {};

TEST_P(CoreFixedTrig, TableLookup)
{
    const TrigCase &c = GetParam();
    EXPECT_EQ(fixed_sin(c.angle), c.sin_expected) << c.name;
    EXPECT_EQ(fixed_cos(c.angle), c.cos_expected) << c.name;
}

// Table entry i holds (int)(sin(a) * 65536) with a = (float)(i * 6.2831853 / 256).
fixed sin_entry(int i)
{
    // The angle is rounded to float first and the sine is then taken in double. Keep both steps,
    // since the comparison is exact and the final truncation can turn a tiny difference into a
    // different entry.
    float a = static_cast<float>(i * (6.2831853 / 256));
    return static_cast<fixed>(std::sin(static_cast<double>(a)) * 65536.0);
}
fixed cos_entry(int i)
{
    float a = static_cast<float>(i * (6.2831853 / 256));
    return static_cast<fixed>(std::cos(static_cast<double>(a)) * 65536.0);
}

// The index comes from the turn fraction t times 255, not 256, so pi lands one entry short of the
// middle and its sine is about 1608 rather than 0. For -102943, t is -16383 and the arithmetic
// shift of -16383 * 255 rounds down to -64, while the positive angle gives 63. Negative angles use
// the entry of the index's magnitude, with the sine negated and the cosine unchanged.
INSTANTIATE_TEST_SUITE_P(Table, CoreFixedTrig,
                         ::testing::Values(TrigCase{"zero", 0, 0, 0x10000},
                                           TrigCase{"just under pi/2 uses entry 63", 102943, 65516, cos_entry(63)},
                                           TrigCase{"minus that uses entry 64", -102943, -65535, cos_entry(64)},
                                           // pi: t = 0x8000, (0x8000 * 255) >> 16 = 127
                                           TrigCase{"pi", 205887, sin_entry(127), cos_entry(127)},
                                           // two turns: index 510 % 256 = 254
                                           TrigCase{"two turns", 2 * 411774, sin_entry(254), cos_entry(254)},
                                           TrigCase{"minus two turns", -2 * 411774, -sin_entry(254), cos_entry(254)}),
                         scrawlix_test::PrintedName());

TEST(CoreFixed, TrigSurvivesExtremeAngles)
{
    // Large angles wrap through the table without reading outside it.
    for (fixed a : {INT32_MAX, INT32_MIN, INT32_MIN + 1, 0x40000000, -0x40000000}) {
        // Only the range is checked, because a table value cannot exceed 1.0 in magnitude
        // whichever entry the wrapped index selects.
        fixed s = fixed_sin(a), c = fixed_cos(a);
        EXPECT_LE(std::abs(s), fixed_one);
        EXPECT_LE(std::abs(c), fixed_one);
    }
}

}  // namespace
