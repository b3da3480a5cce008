// Private to libvorn: the alpha blend (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA)
// of an 8-bit source colour over an RGB565 pixel, in the two forms the
// renderer uses. Each output channel is
//
//     (s * a + d * (255 - a)) >> 8, then cut to 5 or 6 bits,
//
// with s the 8-bit source channel, a the 8-bit alpha and d the pixel's
// channel widened to 8 bits (d5 << 3, d6 << 2). Every such sum is below
// 65536, so channels can share one multiply in 16-bit lanes without carrying
// into each other.
//
//   blend_alpha565   the span loops' form: red and blue in two lanes of one
//                    32-bit multiply, green in its own.
//   blend_word565    the fragment replay's form (fragments.cpp): the source
//                    half of the sum, formed once per fragment by
//                    alpha_word, and all three channels in one 64-bit
//                    multiply-add.
//
// The two give the same pixel for every input (tests/libvorn checks every
// channel value, alpha and destination).
#ifndef VORN_BLEND565_H
#define VORN_BLEND565_H

#include <cstdint>

inline uint16_t blend_alpha565(uint32_t p, uint32_t r8, uint32_t g8, uint32_t b8, uint32_t a8)
{
    const uint32_t ia = 255u - a8;
    const uint32_t drb = ((p >> 11) << 3) | ((p & 0x1Fu) << 19);
    const uint32_t dg = (p & 0x7E0u) >> 3;
    const uint32_t rb = (r8 | (b8 << 16)) * a8 + drb * ia;
    const uint32_t gs = g8 * a8 + dg * ia;
    return static_cast<uint16_t>((rb & 0xF800u) | ((gs >> 5) & 0x7E0u) | (rb >> 27));
}

// The 64-bit form. Fields of the word (bit ranges):
//   blue lane [0, 16), 255 - a in [16, 24), red lane [27, 43), green lane
//   [43, 59).
// The destination's channels are spread into the lanes, already widened to
// 8 bits, by one multiply by SPREAD_565 and a mask: the three copies of p
// (shifted by 3, 19 and 40) do not overlap, and
//   blue (bits 0..4 of p) lands at 3..7    = (b5 << 3) in the blue lane,
//   red (11..15) at 30..34                 = (r5 << 3) << 27,
//   green (5..10) at 45..50                = (g6 << 2) << 43.
// After the multiply-add the top bits of the lanes (blue 11..15, red
// 38..42, green 53..58) are gathered into bits 48..63 the same way, by a
// multiply by GATHER_565 (shifts 37, 21 and 0): no other product of the
// gather reaches bits 48..63, and no two products overlap (no carries).
constexpr uint64_t SPREAD_565 = (uint64_t(1) << 40) | (uint64_t(1) << 19) | (uint64_t(1) << 3);
constexpr uint64_t SPREAD_MASK = (uint64_t(0x3F) << 45) | (uint64_t(0x1F) << 30) | (uint64_t(0x1F) << 3);
constexpr uint64_t GATHER_MASK = (uint64_t(0x3F) << 53) | (uint64_t(0x1F) << 38) | (uint64_t(0x1F) << 11);
constexpr uint64_t GATHER_565 = (uint64_t(1) << 37) | (uint64_t(1) << 21) | uint64_t(1);

// The source half of the blend of r8, g8, b8 (0..255) with alpha a8 (0..255).
inline uint64_t alpha_word(uint32_t r8, uint32_t g8, uint32_t b8, uint32_t a8)
{
    return uint64_t(b8 * a8) | (uint64_t(255u - a8) << 16) | (uint64_t(r8 * a8) << 27) | (uint64_t(g8 * a8) << 43);
}

// blend_alpha565(p, r8, g8, b8, a8) for w = alpha_word(r8, g8, b8, a8) and
// ia = 255 - a8 (bits 16..23 of w). The replay hands in ia read as a byte
// and the constants through registers (a compiler left alone turns the
// multiplies by them into more instructions of shifts and adds).
struct blend_consts {
    uint64_t spread = SPREAD_565, spread_mask = SPREAD_MASK, gather_mask = GATHER_MASK, gather = GATHER_565;
};

inline uint16_t blend_word565(uint32_t p, uint64_t w, uint32_t ia, const blend_consts &k = blend_consts())
{
    const uint64_t d = (uint64_t(p) * k.spread) & k.spread_mask;
    const uint64_t sum = d * ia + w;  // 255 - a stays below the red lane
    return static_cast<uint16_t>(((sum & k.gather_mask) * k.gather) >> 48);
}

inline uint16_t blend_word565(uint32_t p, uint64_t w) { return blend_word565(p, w, (w >> 16) & 0xFFu); }

#endif  // VORN_BLEND565_H
