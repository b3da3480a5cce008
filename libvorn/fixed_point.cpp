// Fixed-point sine and cosine through two 256-entry tables.
#include <cmath>

#include "vorn/gl.h"

namespace {

fixed sin_lut[256];
fixed cos_lut[256];
bool initialized = false;

void init_tables()
{
    for (int i = 0; i < 256; i++) {
        // The angle is formed in float, the functions evaluated in double.
        float a = static_cast<float>(i * (6.2831853 / 256));
        sin_lut[i] = static_cast<fixed>(std::sin(static_cast<double>(a)) * 65536.0);
        cos_lut[i] = static_cast<fixed>(std::cos(static_cast<double>(a)) * 65536.0);
    }
    initialized = true;
}

// Table index of an angle: the fraction of a turn times 255, remainder 256
// with the sign of the dividend (-255 .. 255).
int lut_index(fixed angle)
{
    if (!initialized) init_tables();
    int64_t t = fixed_div(angle, fix_two_pi);
    int64_t i = (t * 255) >> 16;
    return static_cast<int>(i % 256);
}

}  // namespace

fixed fixed_sin(fixed angle)
{
    int i = lut_index(angle);
    return i >= 0 ? sin_lut[i] : -sin_lut[-i];
}

fixed fixed_cos(fixed angle)
{
    int i = lut_index(angle);
    return i >= 0 ? cos_lut[i] : cos_lut[-i];
}
