// The reciprocal division used for span slopes equals truncating division.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "span_divide.h"

namespace {

// Compares vorn_span::divide(n, d) with the built-in n / d, which truncates towards zero, for
// divisors from 1 to three past RECIP_MAX. Each divisor gets a list of edge numerators and then
// random ones; mismatches are only counted, so one assertion at the end covers the sweep.
TEST(DrawSpanDivide, EqualsTruncatingDivisionForEveryTableWidth)
{
    std::mt19937 rng(99);
    long mismatches = 0;
    for (int d = 1; d <= vorn_span::RECIP_MAX + 3; d++) {
        // INT32_MAX / d * d is the largest multiple of d that fits: 2147483640 for d = 10. One
        // less must give a quotient one smaller.
        const int32_t fixed_cases[] = {0,
                                       1,
                                       -1,
                                       d - 1,
                                       d,
                                       d + 1,
                                       -d + 1,
                                       -d,
                                       -d - 1,
                                       INT32_MAX,
                                       INT32_MAX - 1,
                                       INT32_MIN,
                                       INT32_MIN + 1,
                                       INT32_MAX / d * d,
                                       INT32_MAX / d * d - 1,
                                       -(INT32_MAX / d * d),
                                       0x10000,
                                       -0x10000,
                                       0x7FFF,
                                       0x12345678};
        for (int32_t n : fixed_cases)
            if (vorn_span::divide(n, d) != n / d) mismatches++;
        for (int i = 0; i < 3000; i++) {
            const int32_t n = static_cast<int32_t>(rng());
            if (vorn_span::divide(n, d) != n / d) mismatches++;
            // For d = 10 this gives -320 to 319, so quotients from -32 to 31 on both sides of
            // zero.
            const int32_t m = static_cast<int32_t>(rng() % (64u * d)) - 32 * d;  // near multiples
            if (vorn_span::divide(m, d) != m / d) mismatches++;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

}  // namespace
