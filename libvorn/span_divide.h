// Exact truncating division of a 32-bit value by a small positive integer (a
// span width) through a multiply with a reciprocal from a table built at
// compile time, so that setting up a scanline needs no divide instruction (the
// handheld's CPU has none).
//
// For 0 <= n < 2^31 and 1 <= d <= 2^l (l = ceil(log2 d)), m = ceil(2^(31+l) / d)
// fits in 32 bits and floor(n * m / 2^(31+l)) = floor(n / d): with
// m * d = 2^(31+l) + e, 0 <= e < d, the product overshoots n / d by less than
// n / (d * 2^31) < 1 / d, which never reaches the next multiple of 1 / d.
#ifndef VORN_SPAN_DIVIDE_H
#define VORN_SPAN_DIVIDE_H

#include <cstdint>

namespace vorn_span {

constexpr int RECIP_MAX = 1024;  // widest span served by the table

struct recip {
    uint32_t m;
    uint32_t shift;  // 31 + l
};

struct recip_table {
    recip e[RECIP_MAX + 1];
};

constexpr recip_table make_table()
{
    recip_table t{};
    for (int d = 1; d <= RECIP_MAX; d++) {
        uint32_t l = 0;
        while ((1u << l) < static_cast<uint32_t>(d)) l++;
        const uint64_t num = uint64_t(1) << (31 + l);
        t.e[d].m = static_cast<uint32_t>((num + static_cast<uint64_t>(d) - 1) / static_cast<uint64_t>(d));
        t.e[d].shift = 31 + l;
    }
    return t;
}

inline constexpr recip_table table = make_table();

// n / d truncated toward zero, for d >= 1.
inline int32_t divide(int32_t n, int d)
{
    if (d > RECIP_MAX || n == INT32_MIN) return n / d;
    const recip r = table.e[d];
    const uint32_t mag = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
    const uint32_t q = static_cast<uint32_t>((static_cast<uint64_t>(mag) * r.m) >> r.shift);
    return n < 0 ? -static_cast<int32_t>(q) : static_cast<int32_t>(q);
}

}  // namespace vorn_span

#endif  // VORN_SPAN_DIVIDE_H
