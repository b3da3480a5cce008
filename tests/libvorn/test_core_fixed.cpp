// Fixed-point numbers: conversions, multiply, divide, sine and cosine.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "vorn/gl.h"

TEST(CoreFixed, MulHalfBy255) { EXPECT_EQ(fixed_mul(0x8000, 0xff0000), 0x7F8000); }
