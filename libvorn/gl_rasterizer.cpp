// Polygon and point rasterizer: scanline conversion of convex polygons into the
// RGB565 frame buffer with depth, colour and texture interpolation, nearest-texel
// wrap-around texturing, colour modulation, blending and depth testing.
//
// The arithmetic is that of a 32-bit fixed-point machine: every sum, difference
// and product of fixed values wraps around in 32 bits (done through uint32_t so
// that it is defined), rows are rounded with (y + 0.5) >> 16, span values are
// stepped by constant slopes. A polygon is set up once (edge tables), then every
// covered row is filled by one of a family of span loops specialised at compile
// time for the features that are on; features that are off cost nothing per
// pixel. Every loop produces exactly the pixels and depth values of the plain
// per-pixel algorithm (the tests keep that plain algorithm and compare).
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "blend565.h"
#include "context.h"
#include "fragments.h"
#include "span_divide.h"

#ifdef VORN_TEST_PATHS
namespace vorn {
raster_path_kind raster_path = RASTER_FAST;
}
#endif

namespace {

// ---------------------------------------------------------------------------
// Wrapping 32-bit arithmetic and the small conversions of the rasterizer
// ---------------------------------------------------------------------------

inline fixed wadd(fixed a, fixed b) { return static_cast<fixed>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
inline fixed wsub(fixed a, fixed b) { return static_cast<fixed>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
// a + k * step, equal to adding step k times.
inline fixed wstep(fixed a, int64_t k, fixed step)
{
    return static_cast<fixed>(static_cast<uint32_t>(a) + static_cast<uint32_t>(k) * static_cast<uint32_t>(step));
}

// Row of a vertex: (y + 0.5) >> 16, formed in 64 bits so that rows stay ordered
// like the y values they come from.
inline int64_t row_of(fixed y) { return (static_cast<int64_t>(y) + 0x8000) >> 16; }

// fixed_div without the 64-bit division when the dividend allows a 32-bit one
// (same quotient, truncated toward zero).
inline fixed div_fast(fixed a, fixed b)
{
    if (a == 0) return 0;
    if (a > -32768 && a < 32768 && b != 0) return (a * 65536) / b;
    return fixed_div(a, b);
}

// The same quotient without a 64-bit division for machines that have none
// (a library call there): when |a| and b are below 2^24, a * 65536 / b is
// formed by two 32-bit divisions, (|a| << 8) = q1 * b + r1 and then
// (r1 << 8) / b, since floor((q1 * b + r1) * 2^8 / b) = q1 * 2^8 +
// floor(r1 * 2^8 / b); no intermediate leaves 32 bits (r1 < b < 2^24). The
// quotient is kept modulo 2^32 like fixed_div's, its sign applied after.
inline fixed div_narrow(fixed a, fixed b)
{
    if (a == 0) return 0;
    if (a > -32768 && a < 32768 && b != 0) return (a * 65536) / b;
    const uint32_t mag = a < 0 ? 0u - static_cast<uint32_t>(a) : static_cast<uint32_t>(a);
    if (b <= 0 || b >= (1 << 24) || mag >= (1u << 24)) return fixed_div(a, b);
    const uint32_t d = static_cast<uint32_t>(b), n1 = mag << 8;
    const uint32_t q1 = n1 / d, r1 = n1 - q1 * d;
    const uint32_t q = (q1 << 8) + (r1 << 8) / d;
    return static_cast<fixed>(a < 0 ? 0u - q : q);
}

// Colour channel (fixed) -> 8 bits: 0 below 0, 255 above 1.0.
inline int chan8(fixed c)
{
    if (c < 0) return 0;
    if (c > 0x10000) return 255;
    return ((c >> 8) * 255) >> 8;
}

inline uint16_t pack565(int r, int g, int b)
{
    return static_cast<uint16_t>(((r << 8) & 0xF800) | ((g << 3) & 0x07E0) | (b >> 3));
}

constexpr fixed NEAR_LIMIT = -0x10000;  // z at or below -1.0 is never drawn

// The colour an object without an image samples as: opaque white.
const uint32_t no_image_texel = 0xFFFFFFFFu;

// ---------------------------------------------------------------------------
// Per-polygon constants and per-span values
// ---------------------------------------------------------------------------

enum BlendMode { BLEND_NONE, BLEND_ALPHA, BLEND_ANY };
// Texture addressing: none, shifts (power-of-two sides up to 2^14), or the
// general fixed_mul form.
enum TexMode { TEX_OFF, TEX_SHIFT, TEX_MUL };
// Depth handling of a span loop: ZM_CONST for a constant z without depth test
// (near-plane test and depth write are done per span), otherwise per pixel
// with the depth test and/or depth write compiled in.
enum ZMode { ZM_CONST, ZM_PIXEL, ZM_PIXEL_T, ZM_PIXEL_W, ZM_PIXEL_TW };

struct tex_alpha_tables;

struct poly_consts {
    // flat colour (8-bit) when the colour does not vary
    int cr, cg, cb, ca;
    // texture addressing
    const uint32_t *tpix;
    uint32_t twm, thm;  // (width << 16) >> 8 and (height << 16) >> 8: fixed_mul factors
    int txmask, tymask, txpow;
    // TEX_SHIFT: u, v pre-shifted left by tpx, tpy; column = (u >> 16) & tmx,
    // row = (v >> 16) & tmy
    int tpx, tpy, tmx, tmy;
    // blend factors for BLEND_ANY
    unsigned sfac, dfac;
    // colour tables of the fast textured alpha-blended span loop
    const tex_alpha_tables *ta;
};

struct span_values {
    fixed z, dz, u, du, v, dv;
    fixed r, dr, g, dg, b, db, a, da;
};

inline uint32_t sample(const poly_consts &pc, fixed u, fixed v)
{
    int tx = static_cast<int32_t>(pc.twm * static_cast<uint32_t>(u >> 8)) >> 16;
    int ty = static_cast<int32_t>(pc.thm * static_cast<uint32_t>(v >> 8)) >> 16;
    size_t idx = static_cast<size_t>(tx & pc.txmask) + (static_cast<size_t>(ty & pc.tymask) << pc.txpow);
    return pc.tpix[idx];
}

// The same texel for power-of-two sides 2^p x 2^q (p, q <= 14), with u and v
// kept pre-shifted as U = u << p and V = v << q (stepping commutes with the
// shift in wrapping arithmetic). fixed_mul(2^p << 16, u) >> 16 keeps bits
// 16 - p .. 15 of u, i.e. bits 16 .. 15 + p of U, of which the lowest p - 8
// (when p > 8) are zero because fixed_mul drops the low 8 bits of u.
inline uint32_t sample_shift(const poly_consts &pc, fixed u, fixed v)
{
    const uint32_t tx = (static_cast<uint32_t>(u) >> 16) & static_cast<uint32_t>(pc.tmx);
    const uint32_t ty = (static_cast<uint32_t>(v) >> 16) & static_cast<uint32_t>(pc.tmy);
    return pc.tpix[tx + (ty << pc.txpow)];
}

// Mask of sample_shift for a side of 2^p texels.
int shift_mask(int p)
{
    int mask = (1 << p) - 1;
    if (p > 8) mask &= ~((1 << (p - 8)) - 1);
    return mask;
}

inline fixed shl(fixed v, int p) { return static_cast<fixed>(static_cast<uint32_t>(v) << p); }

// log2 of a power of two from 1 to 2^14, else -1.
int small_pow2(int n)
{
    if (n <= 0 || n > (1 << 14) || (n & (n - 1)) != 0) return -1;
    return __builtin_ctz(static_cast<unsigned>(n));
}

// 8-bit weight of one blend factor for one channel.
inline int blend_weight(unsigned f, int src, int dst, int src_a)
{
    switch (f) {
    case GL_ONE: return 255;
    case GL_SRC_COLOR: return src;
    case GL_ONE_MINUS_SRC_COLOR: return 255 - src;
    case GL_DST_COLOR: return dst;
    case GL_ONE_MINUS_DST_COLOR: return 255 - dst;
    case GL_SRC_ALPHA: return src_a;
    case GL_ONE_MINUS_SRC_ALPHA: return 255 - src_a;
    case GL_DST_ALPHA: return 255;
    default: return 0;  // GL_ZERO, GL_ONE_MINUS_DST_ALPHA
    }
}

inline int clamp255(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// Source colour and alpha (8-bit) of one fragment; alpha only when blending.
template <bool GOUR, int TEX, int BLEND>
inline void source(const poly_consts &pc, const span_values &sv, int &r8, int &g8, int &b8, int &a8)
{
    a8 = 0;
    if (GOUR) {
        r8 = chan8(sv.r);
        g8 = chan8(sv.g);
        b8 = chan8(sv.b);
        if (BLEND != BLEND_NONE) a8 = chan8(sv.a);
    } else {
        r8 = pc.cr;
        g8 = pc.cg;
        b8 = pc.cb;
        a8 = pc.ca;
    }
    if (TEX) {
        const uint32_t t = TEX == TEX_SHIFT ? sample_shift(pc, sv.u, sv.v) : sample(pc, sv.u, sv.v);
        r8 = (r8 * static_cast<int>((t >> 16) & 0xFF)) >> 8;
        g8 = (g8 * static_cast<int>((t >> 8) & 0xFF)) >> 8;
        b8 = (b8 * static_cast<int>(t & 0xFF)) >> 8;
        if (BLEND != BLEND_NONE) a8 = (a8 * static_cast<int>(t >> 24)) >> 8;
    }
}

// Colour of one fragment with the destination pixel dst (read only when blending).
template <bool GOUR, int TEX, int BLEND>
inline uint16_t shade(const poly_consts &pc, const span_values &sv, const uint16_t *dst)
{
    int r8, g8, b8, a8;
    source<GOUR, TEX, BLEND>(pc, sv, r8, g8, b8, a8);
    if (BLEND == BLEND_NONE) return pack565(r8, g8, b8);
    uint32_t p = *dst;
    if (BLEND == BLEND_ALPHA) {
        return blend_alpha565(p, static_cast<uint32_t>(r8), static_cast<uint32_t>(g8), static_cast<uint32_t>(b8),
                              static_cast<uint32_t>(a8));
    }
    int dr = static_cast<int>((p >> 11) << 3);
    int dg = static_cast<int>((p & 0x07E0) >> 3);
    int db = static_cast<int>((p & 0x1F) << 3);
    int orr = clamp255((r8 * blend_weight(pc.sfac, r8, dr, a8) + dr * blend_weight(pc.dfac, r8, dr, a8)) >> 8);
    int og = clamp255((g8 * blend_weight(pc.sfac, g8, dg, a8) + dg * blend_weight(pc.dfac, g8, dg, a8)) >> 8);
    int ob = clamp255((b8 * blend_weight(pc.sfac, b8, db, a8) + db * blend_weight(pc.dfac, b8, db, a8)) >> 8);
    return pack565(orr, og, ob);
}

template <bool GOUR, int TEX> inline void step(span_values &sv)
{
    if (TEX) {
        sv.u = wadd(sv.u, sv.du);
        sv.v = wadd(sv.v, sv.dv);
    }
    if (GOUR) {
        sv.r = wadd(sv.r, sv.dr);
        sv.g = wadd(sv.g, sv.dg);
        sv.b = wadd(sv.b, sv.db);
        sv.a = wadd(sv.a, sv.da);
    }
}

// Untextured translucent flat colour: the source half of the blend is the same
// for every pixel, so each output channel depends only on the same channel of
// the destination. Short spans compute it; long ones look it up in tables of
// the packed result per destination channel value, built once per polygon.
void build_flat_alpha(const poly_consts &pc)
{
    flat_alpha_tables &fa_tables = state.fa_tables;
    const int a = pc.ca, ia = 255 - a;
    for (int i = 0; i < 32; i++) {
        const int d = i << 3;
        fa_tables.r[i] = static_cast<uint16_t>((((pc.cr * a + d * ia) >> 8) << 8) & 0xF800);
        fa_tables.b[i] = static_cast<uint16_t>(((pc.cb * a + d * ia) >> 8) >> 3);
    }
    for (int i = 0; i < 64; i++) {
        const int d = i << 2;
        fa_tables.g[i] = static_cast<uint16_t>((((pc.cg * a + d * ia) >> 8) << 3) & 0x07E0);
    }
    fa_tables.built = true;
}

constexpr int FLAT_ALPHA_TABLE_SPAN = 48;  // shorter spans do not pay for the tables

void span_flat_alpha(const poly_consts &pc, uint16_t *col, int n)
{
    if (n >= FLAT_ALPHA_TABLE_SPAN) {
        const flat_alpha_tables &fa_tables = state.fa_tables;
        if (!fa_tables.built) build_flat_alpha(pc);
        const uint16_t *tr = fa_tables.r, *tg = fa_tables.g, *tb = fa_tables.b;
        for (int i = 0; i < n; i++) {
            const unsigned p = col[i];
            col[i] = static_cast<uint16_t>(tr[p >> 11] | tg[(p >> 5) & 63] | tb[p & 31]);
        }
        return;
    }
    uint32_t a = static_cast<uint32_t>(pc.ca), ia = 255u - a;
    uint32_t srb = (static_cast<uint32_t>(pc.cr) | (static_cast<uint32_t>(pc.cb) << 16)) * a;
    uint32_t sg = static_cast<uint32_t>(pc.cg) * a;
    for (int i = 0; i < n; i++) {
        uint32_t p = col[i];
        uint32_t rb = srb + (((p >> 11) << 3) | ((p & 0x1Fu) << 19)) * ia;
        uint32_t gs = sg + ((p & 0x7E0u) >> 3) * ia;
        col[i] = static_cast<uint16_t>((rb & 0xF800u) | ((gs >> 5) & 0x7E0u) | (rb >> 27));
    }
}

// Constant depth for a whole span.
void fill_depth(uint32_t *dep, int n, uint32_t value)
{
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        dep[i] = value;
        dep[i + 1] = value;
        dep[i + 2] = value;
        dep[i + 3] = value;
    }
    for (; i < n; i++) dep[i] = value;
}

// Fills n pixels from col (and depth from dep) with the span starting at sv.
template <bool GOUR, int TEX, int BLEND, int ZM>
void span_loop(const poly_consts &pc, const span_values &start, uint16_t *col, uint32_t *dep, int n)
{
    span_values sv = start;
    if (ZM == ZM_CONST) {
        if (!GOUR && !TEX) {
            if (BLEND == BLEND_NONE) {
                std::fill_n(col, n, pack565(pc.cr, pc.cg, pc.cb));
                return;
            }
            if (BLEND == BLEND_ALPHA) {
                span_flat_alpha(pc, col, n);
                return;
            }
        }
        for (int i = 0; i < n; i++) {
            col[i] = shade<GOUR, TEX, BLEND>(pc, sv, col + i);
            step<GOUR, TEX>(sv);
        }
        return;
    }
    constexpr bool TEST = ZM == ZM_PIXEL_T || ZM == ZM_PIXEL_TW;
    constexpr bool WRITE = ZM == ZM_PIXEL_W || ZM == ZM_PIXEL_TW;
    for (int i = 0; i < n; i++) {
        if (sv.z > NEAR_LIMIT) {
            uint32_t depth = static_cast<uint32_t>(sv.z) + 0x10000u;
            if (!TEST || depth < dep[i]) {
                col[i] = shade<GOUR, TEX, BLEND>(pc, sv, col + i);
                if (WRITE) dep[i] = depth;
            }
        }
        sv.z = wadd(sv.z, sv.dz);
        step<GOUR, TEX>(sv);
    }
}

typedef void (*span_fn)(const poly_consts &, const span_values &, uint16_t *, uint32_t *, int);

// ---------------------------------------------------------------------------
// Fast span loop: flat colour, power-of-two texture, GL_SRC_ALPHA /
// GL_ONE_MINUS_SRC_ALPHA blending, constant depth without depth test (the
// game's strokes and text). Same pixels as span_loop<false, TEX_SHIFT,
// BLEND_ALPHA, ZM_CONST>, with the per-pixel work cut down:
//
// - The colour modulation of the texel, (c * t) >> 8 per channel, is looked
//   up in tables per channel byte, built once per colour (a few colours are
//   kept), the channels already in the lanes the blend works in.
// - On 64-bit machines the three channels of a pixel are blended at once in
//   three 16-bit lanes of one 64-bit word (bits 8, 24, 40): every lane sum
//   s * a + d * (255 - a) stays at or below 255 * 255 < 65536, so no lane
//   carries into the next. The destination RGB565 pixel is spread into the
//   lanes with one multiply, and the result gathered back with another
//   (LANE_SPREAD, pack_565).
// - On 32-bit machines (RASTER_FAST_NARROW) red and blue share one 32-bit
//   word and green has its own, as in shade().
// ---------------------------------------------------------------------------

struct tex_alpha_tables {
    int cr, cg, cb, ca;  // the colour the tables are for
    bool narrow;         // lane layout: false 64-bit lanes, true 32-bit words
    bool used;           // filled at least once
    // Wide: r = (cr * x) >> 8 in lane 0, g in lane 1, b in lane 2, times 256
    // (<< 8, << 24, << 40). Narrow: r in bits 0..15, b in bits 16..31 (the same red-blue
    // word), g in bits 0..15 of its own word.
    uint64_t r[256], g[256], b[256];
    uint32_t a[256], ia[256];  // a8 = (ca * x) >> 8 and 255 - a8
};

constexpr int TEX_ALPHA_SLOTS = 4;
// Tables for the last few colours. They depend only on their key, so they
// may outlive a context.
tex_alpha_tables tex_alpha_cache[TEX_ALPHA_SLOTS];
int tex_alpha_next = 0;

const tex_alpha_tables *tex_alpha_tables_for(const poly_consts &pc, bool narrow)
{
    for (const tex_alpha_tables &t : tex_alpha_cache)
        if (t.used && t.cr == pc.cr && t.cg == pc.cg && t.cb == pc.cb && t.ca == pc.ca && t.narrow == narrow) return &t;
    tex_alpha_tables &t = tex_alpha_cache[tex_alpha_next];
    tex_alpha_next = (tex_alpha_next + 1) % TEX_ALPHA_SLOTS;
    t.cr = pc.cr;
    t.cg = pc.cg;
    t.cb = pc.cb;
    t.ca = pc.ca;
    t.narrow = narrow;
    t.used = true;
    const int rs = narrow ? 0 : 8, gs = narrow ? 0 : 24, bs = narrow ? 16 : 40;
    for (int x = 0; x < 256; x++) {
        t.r[x] = static_cast<uint64_t>((pc.cr * x) >> 8) << rs;
        t.g[x] = static_cast<uint64_t>((pc.cg * x) >> 8) << gs;
        t.b[x] = static_cast<uint64_t>((pc.cb * x) >> 8) << bs;
        t.a[x] = static_cast<uint32_t>((pc.ca * x) >> 8);
        t.ia[x] = 255u - t.a[x];
    }
    return &t;
}

// Bits of the three fields of an RGB565 pixel spread over the 64-bit lanes:
// red 11..15, green 26..31, blue 43..47.
constexpr uint64_t LANE_FIELDS = 0xF800u | (uint64_t(0x3F) << 26) | (uint64_t(0x1F) << 43);

// A constant the compiler must keep as a value: multiplying by it stays one
// multiply instead of a chain of shifts and adds.
template <class T> inline T opaque(T v)
{
#if defined(__GNUC__)
    __asm__("" : "+r"(v));
#endif
    return v;
}

// RGB565 pixel -> the lanes times 256, (r << 3, g << 2, b << 3) << 8:
// p * (1 + 2^21 + 2^43) holds p, p << 21 and p << 43 in the disjoint bit
// ranges 0..15, 21..36, 43..58, so no sum carries; red sits at 11..15 in the
// first, green at 26..31 in the second, blue at 43..47 in the third, which
// the mask keeps.
constexpr uint64_t LANE_SPREAD = 1u + (uint64_t(1) << 21) + (uint64_t(1) << 43);

// The blend is done on the lanes times 256 (bits 8, 24, 40): the lane sums
// stay below 2^16, the whole value below 2^56, so the product of 256 times
// the lanes is exact. Lanes -> RGB565 takes the top five (red, blue) or six
// (green) bits of each lane, bits 19..23, 34..39, 51..55 of x.
#if defined(__SIZEOF_INT128__)
// y = those bits of x times 2^13 + 2^35 + 2^56 as a 128-bit product: y << 13
// holds them at 32..36, 47..52, 64..68, y << 35 at 54..58, 69..74, 86..90,
// y << 56 at 75..79, 90..95, 107..111. The ranges below bit 80 are disjoint,
// and carries only run upwards, so bits 64..79 of the sum are exactly blue
// (64..68), green (69..74) and red (75..79): the high word, cut to 16 bits.
constexpr uint64_t LANE_GATHER = (uint64_t(1) << 13) + (uint64_t(1) << 35) + (uint64_t(1) << 56);
inline uint16_t pack_565(uint64_t x, uint64_t gather)
{
    const uint64_t y = x & (LANE_FIELDS << 8);
    return static_cast<uint16_t>((static_cast<unsigned __int128>(y) * gather) >> 64);
}
#else
// With y = (x >> 8) & LANE_FIELDS (bits 11..15, 26..31, 43..47),
// y * (1 + 2^22 + 2^43) is the sum of y, y << 22 (33..37, 48..53; blue falls
// off the top) and y << 43 (54..58; the rest falls off): disjoint ranges, no
// carries. Bits 43..58 are blue, green, red.
constexpr uint64_t LANE_GATHER = 1u + (uint64_t(1) << 22) + (uint64_t(1) << 43);
inline uint16_t pack_565(uint64_t x, uint64_t gather)
{
    return static_cast<uint16_t>((((x >> 8) & LANE_FIELDS) * gather) >> 43);
}
#endif

// Byte offsets of the channels inside a texel word 0xAARRGGBB.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
constexpr int TEXEL_B = 3, TEXEL_G = 2, TEXEL_R = 1, TEXEL_A = 0;
#else
constexpr int TEXEL_B = 0, TEXEL_G = 1, TEXEL_R = 2, TEXEL_A = 3;
#endif

// Texel addressing of the fast loop: the column (U >> 16) & tmx as in
// sample_shift, the row already multiplied by the row length. The row
// coordinate is kept as W = V << txpow (V as in sample_shift): bits
// 16 + txpow .. 15 + txpow + tpy of W are bits 16 .. 15 + tpy of V, since
// adding dV << txpow to W is adding dV to V shifted. W is 32 bits when
// 16 + txpow + tpy <= 32 (no wanted bit is shifted out), else 64 bits.
// Masked in place, column and row bits are disjoint, so their sum is the
// texel index times 2^16, and >> 14 its byte offset.

template <bool GOUR, int TEX, int BLEND> span_fn pick_z(int zm)
{
    switch (zm) {
    case ZM_CONST: return span_loop<GOUR, TEX, BLEND, ZM_CONST>;
    case ZM_PIXEL: return span_loop<GOUR, TEX, BLEND, ZM_PIXEL>;
    case ZM_PIXEL_T: return span_loop<GOUR, TEX, BLEND, ZM_PIXEL_T>;
    case ZM_PIXEL_W: return span_loop<GOUR, TEX, BLEND, ZM_PIXEL_W>;
    default: return span_loop<GOUR, TEX, BLEND, ZM_PIXEL_TW>;
    }
}

template <bool GOUR, int TEX> span_fn pick_blend(int blend, int zm)
{
    switch (blend) {
    case BLEND_NONE: return pick_z<GOUR, TEX, BLEND_NONE>(zm);
    case BLEND_ALPHA: return pick_z<GOUR, TEX, BLEND_ALPHA>(zm);
    default: return pick_z<GOUR, TEX, BLEND_ANY>(zm);
    }
}

template <bool GOUR> span_fn pick_tex(int tex, int blend, int zm)
{
    switch (tex) {
    case TEX_OFF: return pick_blend<GOUR, TEX_OFF>(blend, zm);
    case TEX_SHIFT: return pick_blend<GOUR, TEX_SHIFT>(blend, zm);
    default: return pick_blend<GOUR, TEX_MUL>(blend, zm);
    }
}

span_fn pick_span(bool gour, int tex, int blend, int zm)
{
    return gour ? pick_tex<true>(tex, blend, zm) : pick_tex<false>(tex, blend, zm);
}

// While a fragment capture is open (fragments.h): records the fragments of a
// span instead of writing them, each with its source computed as shade()
// computes it.
template <bool GOUR, int TEX, int BLEND>
void capture_loop(const poly_consts &pc, const span_values &start, uint16_t *col, uint32_t *, int n)
{
    uint64_t *w = capture_span(col, n, BLEND == BLEND_NONE);
    if (!w) return;
    span_values sv = start;
    for (int i = 0; i < n; i++) {
        int r8, g8, b8, a8;
        source<GOUR, TEX, BLEND>(pc, sv, r8, g8, b8, a8);
        w[i] = BLEND == BLEND_NONE ? pack565(r8, g8, b8)
                                   : alpha_word(static_cast<uint32_t>(r8), static_cast<uint32_t>(g8),
                                                static_cast<uint32_t>(b8), static_cast<uint32_t>(a8));
        step<GOUR, TEX>(sv);
    }
}

template <bool GOUR, int TEX> span_fn pick_capture_blend(int blend)
{
    return blend == BLEND_NONE ? capture_loop<GOUR, TEX, BLEND_NONE> : capture_loop<GOUR, TEX, BLEND_ALPHA>;
}

template <bool GOUR> span_fn pick_capture_tex(int tex, int blend)
{
    switch (tex) {
    case TEX_OFF: return pick_capture_blend<GOUR, TEX_OFF>(blend);
    case TEX_SHIFT: return pick_capture_blend<GOUR, TEX_SHIFT>(blend);
    default: return pick_capture_blend<GOUR, TEX_MUL>(blend);
    }
}

// The capturing span function, or null for what a fragment cannot stand for.
span_fn pick_capture(bool gour, int tex, int blend, int zm)
{
    if (zm != ZM_CONST || blend == BLEND_ANY) return nullptr;
    return gour ? pick_capture_tex<true>(tex, blend) : pick_capture_tex<false>(tex, blend);
}

// ---------------------------------------------------------------------------
// Edge tables
// ---------------------------------------------------------------------------

// Which attributes the edges must carry for this polygon.
struct edge_needs {
    bool z, color, uv;
};

// Slope along an edge: div_narrow on machines without a 64-bit division.
template <bool NARROW> inline fixed edge_div(fixed a, fixed b) { return NARROW ? div_narrow(a, b) : div_fast(a, b); }

// Walks one attribute along an edge into the table: rows j = first .. last - 1
// of the edge (row index top + j) receive value + j * slope.
template <bool NARROW>
inline void walk_attr(edge *tab, fixed edge::*field, int64_t top_row, int64_t first, int64_t last, fixed top_val,
                      fixed bot_val, fixed dy)
{
    fixed slope = edge_div<NARROW>(wsub(bot_val, top_val), dy);
    fixed val = wstep(top_val, first, slope);
    for (int64_t j = first; j < last; j++) {
        tab[top_row + j].*field = val;
        val = wadd(val, slope);
    }
}

template <bool NARROW> void walk_edge(const vertex &p, const vertex &q, const edge_needs &need)
{
    bool down = p.y <= q.y;
    const vertex &top = down ? p : q;
    const vertex &bot = down ? q : p;
    edge *tab = down ? state.ras.right_edge : state.ras.left_edge;
    const int yres = state.ras.yres;
    int64_t top_row = row_of(top.y);
    int64_t n = row_of(bot.y) - top_row;
    if (n <= 0 || top_row >= yres) return;
    fixed dy = wsub(bot.y, top.y);
    // Rows above the frame buffer are stepped over, the walk stops at yres.
    int64_t first = top_row < 0 ? -top_row : 0;
    int64_t last_x = std::min<int64_t>(n, yres - top_row);
    int64_t last_a = std::min<int64_t>(n + 1, yres - top_row);

    // x for rows first .. last_x - 1, and with it u and v (which also reach
    // the bottom row: last_a is last_x or last_x + 1).
    const fixed slope = edge_div<NARROW>(wsub(bot.x, top.x), dy);
    fixed x = wstep(wadd(top.x, 0x8000), first, slope);
    edge *e = tab + (top_row + first);  // the edge's first row inside the table
    const int nx = static_cast<int>(last_x - first), na = static_cast<int>(last_a - first);
    if (need.uv) {
        const fixed su = edge_div<NARROW>(wsub(bot.u, top.u), dy);
        const fixed sv = edge_div<NARROW>(wsub(bot.v, top.v), dy);
        fixed u = wstep(top.u, first, su), v = wstep(top.v, first, sv);
        int i = 0;
        for (; i < nx; i++) {
            e[i].x = x >> 16;
            e[i].u = u;
            e[i].v = v;
            x = wadd(x, slope);
            u = wadd(u, su);
            v = wadd(v, sv);
        }
        if (i < na) {
            e[i].u = u;
            e[i].v = v;
        }
    } else {
        for (int i = 0; i < nx; i++) {
            e[i].x = x >> 16;
            x = wadd(x, slope);
        }
    }
    if (need.z) walk_attr<NARROW>(tab, &edge::z, top_row, first, last_a, top.z, bot.z, dy);
    if (need.color) {
        walk_attr<NARROW>(tab, &edge::a, top_row, first, last_a, top.a, bot.a, dy);
        walk_attr<NARROW>(tab, &edge::r, top_row, first, last_a, top.r, bot.r, dy);
        walk_attr<NARROW>(tab, &edge::g, top_row, first, last_a, top.g, bot.g, dy);
        walk_attr<NARROW>(tab, &edge::b, top_row, first, last_a, top.b, bot.b, dy);
    }
}

// Slope of an attribute across a span of k pixels (dx = k << 16 in 32 bits).
inline fixed span_slope(fixed diff, int k, fixed dx)
{
    if (dx <= 0 || diff == 0) return 0;
    if (k < 32768) return vorn_span::divide(diff, k);  // equals fixed_div(diff, k << 16)
    return fixed_div(diff, dx);
}

// Everything the rows of one polygon need besides poly_consts.
struct row_job {
    const edge *stab, *etab;  // start and end edge tables
    int64_t row_begin, row_end;
    int xres;
    bool cull, dwrite;
    uint32_t depth_const;
    const int *scanline_offset;
    uint16_t *colour;
    uint32_t *depth;
};

typedef void (*rows_fn)(const poly_consts &, const row_job &);

// The rows of a polygon that span_loop<false, TEX_SHIFT, BLEND_ALPHA,
// ZM_CONST> would fill, with the row set-up of gl_draw_polygon for exactly
// that case (constant depth, no colour interpolation).
template <class W, bool NARROW> void rows_tex_alpha(const poly_consts &pc, const row_job &job)
{
    const tex_alpha_tables &tab = *pc.ta;
    const unsigned char *const tex = reinterpret_cast<const unsigned char *>(pc.tpix);
    const uint32_t mx = static_cast<uint32_t>(pc.tmx) << 16;
    const W my = static_cast<W>(static_cast<W>(pc.tmy) << (pc.txpow + 16));
    const uint64_t spread = opaque(LANE_SPREAD), gather = opaque(LANE_GATHER);
    const int tpx = pc.tpx, tpy = pc.tpy, txpow = pc.txpow, xres = job.xres;
    for (int64_t row = job.row_begin; row < job.row_end; row++) {
        const edge &se = job.stab[row];
        const edge &ee = job.etab[row];
        const int sx = se.x, ex = ee.x;
        if (sx > ex) {
            if (job.cull) return;
            continue;
        }
        const int x0 = std::max(sx, 0);
        const int x1 = std::min(ex, xres);
        if (x0 >= x1) continue;
        const int k = ex - sx;
        const fixed dx = static_cast<fixed>(static_cast<uint32_t>(k) << 16);
        const int skip = x0 - sx;
        const fixed fdu = span_slope(wsub(ee.u, se.u), k, dx);
        const fixed fdv = span_slope(wsub(ee.v, se.v), k, dx);
        uint32_t u = static_cast<uint32_t>(shl(wstep(se.u, skip, fdu), tpx));
        const uint32_t du = static_cast<uint32_t>(shl(fdu, tpx));
        W w = static_cast<W>(static_cast<W>(static_cast<uint32_t>(shl(wstep(se.v, skip, fdv), tpy))) << txpow);
        const W dw = static_cast<W>(static_cast<W>(static_cast<uint32_t>(shl(fdv, tpy))) << txpow);
        const int n = x1 - x0;
        const size_t off = static_cast<size_t>(job.scanline_offset[row]) + static_cast<size_t>(x0);
        uint16_t *const end = job.colour + off + n;
        for (ptrdiff_t i = -static_cast<ptrdiff_t>(n); i != 0; i++) {
            const unsigned char *t = tex + static_cast<size_t>((static_cast<W>(u & mx) + (w & my)) >> 14);
            u += du;
            w = static_cast<W>(w + dw);
            const uint32_t a = tab.a[t[TEXEL_A]], ia = tab.ia[t[TEXEL_A]];
            const uint32_t p = end[i];
            if (NARROW) {
                const uint32_t crb = static_cast<uint32_t>(tab.r[t[TEXEL_R]] + tab.b[t[TEXEL_B]]);
                const uint32_t cg = static_cast<uint32_t>(tab.g[t[TEXEL_G]]);
                const uint32_t rb = crb * a + (((p >> 11) << 3) | ((p & 0x1Fu) << 19)) * ia;
                const uint32_t gs = cg * a + ((p & 0x7E0u) >> 3) * ia;
                end[i] = static_cast<uint16_t>((rb & 0xF800u) | ((gs >> 5) & 0x7E0u) | (rb >> 27));
            } else {
                const uint64_t c = tab.r[t[TEXEL_R]] + tab.g[t[TEXEL_G]] + tab.b[t[TEXEL_B]];
                end[i] = pack_565(c * a + ((p * spread) & LANE_FIELDS) * ia, gather);
            }
        }
        if (job.dwrite) fill_depth(job.depth + off, n, job.depth_const);
    }
}

bool frame_buffer_ready()
{
    const raster_tables &t = state.ras;
    return t.fb && t.fb->color_buffer && t.fb->depth_buffer && t.left_edge && t.right_edge && t.scanline_offset &&
           t.xres > 0 && t.yres > 0 && t.fb->x == t.xres && t.fb->y == t.yres;
}

const tex2d *bound_texture()
{
    if (!gl_state_bit(GL_TEXTURE_2D)) return nullptr;
    unsigned name = state.btex;
    if (name == 0 || name >= static_cast<unsigned>(MAX_TEXTURES)) return nullptr;
    return state.tex[name];
}

// State-word bits the choice of loops depends on.
constexpr uint32_t PICK_BITS = (1u << GL_SMOOTH) | (1u << GL_CULL_FACE) | (1u << GL_DEPTH_TEST) |
                               (1u << STATE_BIT_DEPTH_WRITE) | (1u << GL_BLEND) | (1u << GL_TEXTURE_2D);

// The loops and constants chosen for the current state, kept with what they
// were chosen from and chosen again only when that has changed. The key is
// the few values read, not fglStateChanges(): the counter moves with every
// matrix change (several per frame of strokes), which never changes the
// choice, and the renderer's tests set the context record directly without
// moving it. Texture images are covered by the upload count (an object's
// image can change under the same name and address). What varies per polygon
// (the flat colour, whether colour and depth vary across it) selects among
// the loops chosen.
struct state_pick {
    bool valid;  // false until the first polygon
    // What the choice was made from.
    uint32_t bits;  // state.s & PICK_BITS
    unsigned sfac, dfac;
    const tex2d *tex;  // bound_texture()
    uint32_t uploads;  // images given or taken away (the texture's image may be another)
    int front_face;
    raster_path_kind path;
    // The choice.
    poly_consts pc;  // texture addressing and blend factors; colour per polygon
    int tex_mode, blend;
    bool gouraud, cull, dtest, dwrite, ccw;
    bool narrow_div;     // edge slopes divided in 32 bits
    bool narrow_rows;    // the fast rows' 32-bit lane layout
    span_fn fill[2][2];  // by [colour varies][depth varies], null until needed
    rows_fn fast_rows;   // the fast loop's rows where it applies, else null
};

// Like the tables above, kept across contexts: a new context's textures are
// other objects or come with new uploads.
state_pick pick_cache;

void choose_for_state(state_pick &k, uint32_t bits, const tex2d *t)
{
    k.bits = bits;
    k.sfac = state.src_blend;
    k.dfac = state.dst_blend;
    k.tex = t;
    k.uploads = state.uploads;
    k.front_face = state.front_face;
    k.path = vorn::raster_path;
    k.gouraud = (bits & (1u << GL_SMOOTH)) != 0;
    k.cull = (bits & (1u << GL_CULL_FACE)) != 0;
    k.dtest = (bits & (1u << GL_DEPTH_TEST)) != 0;
    k.dwrite = (bits & (1u << STATE_BIT_DEPTH_WRITE)) != 0;
    k.ccw = state.front_face == static_cast<int>(GL_CCW);
    // Machines without a 64-bit division divide the edge slopes in 32 bits.
    k.narrow_div = k.path == RASTER_FAST_NARROW || (k.path == RASTER_FAST && sizeof(void *) < 8);
    k.narrow_rows = k.path == RASTER_FAST_NARROW || sizeof(void *) < 8;

    poly_consts &pc = k.pc;
    pc.sfac = k.sfac;
    pc.dfac = k.dfac;
    int tex_mode = t ? TEX_MUL : TEX_OFF;
    pc.tpx = pc.tpy = pc.tmx = pc.tmy = 0;
    if (t && t->pixels && t->x > 0 && t->y > 0) {
        const int px = small_pow2(t->x), py = small_pow2(t->y);
        if (px >= 0 && py >= 0 && t->xpow == px && t->xmask == t->x - 1 && t->ymask == t->y - 1) {
            tex_mode = TEX_SHIFT;
            pc.tpx = px;
            pc.tpy = py;
            pc.tmx = shift_mask(px);
            pc.tmy = shift_mask(py);
        }
        pc.tpix = t->pixels;
        pc.twm = static_cast<uint32_t>(static_cast<int32_t>(static_cast<uint32_t>(t->x) << 16) >> 8);
        pc.thm = static_cast<uint32_t>(static_cast<int32_t>(static_cast<uint32_t>(t->y) << 16) >> 8);
        pc.txmask = t->xmask;
        pc.tymask = t->ymask;
        pc.txpow = t->xpow;
    } else {
        pc.tpix = &no_image_texel;
        pc.twm = pc.thm = 0;
        pc.txmask = pc.tymask = pc.txpow = 0;
    }
    k.tex_mode = tex_mode;

    int blend = BLEND_NONE;
    if (bits & (1u << GL_BLEND)) {
        if (pc.sfac == GL_SRC_ALPHA && pc.dfac == GL_ONE_MINUS_SRC_ALPHA)
            blend = BLEND_ALPHA;
        else if (!(pc.sfac == GL_ONE && pc.dfac == GL_ZERO))
            blend = BLEND_ANY;
    }
    k.blend = blend;
    k.fill[0][0] = k.fill[0][1] = k.fill[1][0] = k.fill[1][1] = nullptr;

    // The fast rows: flat colour, power-of-two texture, alpha blending,
    // constant depth without depth test.
    k.fast_rows = nullptr;
    if (tex_mode == TEX_SHIFT && blend == BLEND_ALPHA && !k.dtest && k.path != RASTER_REFERENCE) {
        const bool narrow = k.narrow_rows;
        const bool short_w = 16 + pc.tpx + pc.tpy <= 32;
        if (narrow)
            k.fast_rows = short_w ? rows_tex_alpha<uint32_t, true> : rows_tex_alpha<uint64_t, true>;
        else
            k.fast_rows = short_w ? rows_tex_alpha<uint32_t, false> : rows_tex_alpha<uint64_t, false>;
    }
}

// The choice for the current state, made again only when it may differ.
state_pick &current_pick()
{
    state_pick &k = pick_cache;
    const tex2d *t = bound_texture();
    const uint32_t bits = state.s & PICK_BITS;
    if (!k.valid || k.bits != bits || k.sfac != state.src_blend || k.dfac != state.dst_blend || k.tex != t ||
        k.uploads != state.uploads || k.front_face != state.front_face || k.path != vorn::raster_path) {
        choose_for_state(k, bits, t);
        k.valid = true;
    }
    return k;
}

// The span loop of the choice for a polygon whose colour and depth vary or not.
span_fn pick_fill(state_pick &k, bool gour, bool z_varies)
{
    span_fn &f = k.fill[gour][z_varies];
    if (!f) {
        int zm = ZM_CONST;
        if (k.dtest || z_varies)
            zm = k.dtest ? (k.dwrite ? ZM_PIXEL_TW : ZM_PIXEL_T) : (k.dwrite ? ZM_PIXEL_W : ZM_PIXEL);
        f = pick_span(gour, k.tex_mode, k.blend, zm);
    }
    return f;
}

}  // namespace

// ---------------------------------------------------------------------------
// Polygons
// ---------------------------------------------------------------------------

void gl_draw_polygon(vertex *points, int count)
{
    if (!points || count < 2 || !frame_buffer_ready()) return;
    vertex moved[MAX_PRIM_VERTICES];
    if (state.capture && !(points = capture_polygon(points, count, moved))) return;
    const raster_tables &ras = state.ras;
    const int xres = ras.xres, yres = ras.yres;
    const vertex &p0 = points[0];

    // Attributes that are the same at every vertex are the same at every pixel
    // (their slopes are all zero), so they need no interpolation.
    bool color_varies = false, z_varies = false;
    int64_t min_row = row_of(p0.y), max_row = min_row;
    for (int i = 1; i < count; i++) {
        const vertex &p = points[i];
        if (p.r != p0.r || p.g != p0.g || p.b != p0.b || p.a != p0.a) color_varies = true;
        if (p.z != p0.z) z_varies = true;
        int64_t row = row_of(p.y);
        min_row = std::min(min_row, row);
        max_row = std::max(max_row, row);
    }
    const int64_t row_begin = std::max<int64_t>(0, min_row);
    const int64_t row_end = std::min<int64_t>(yres, max_row);
    if (row_begin >= row_end) return;

    state_pick &k = current_pick();
    const bool gour = k.gouraud && color_varies;
    const bool cull = k.cull, dwrite = k.dwrite;
    const tex2d *const t = k.tex;
    const int tex_mode = k.tex_mode;

    poly_consts &pc = k.pc;
    pc.cr = chan8(p0.r);
    pc.cg = chan8(p0.g);
    pc.cb = chan8(p0.b);
    pc.ca = chan8(p0.a);
    state.fa_tables.built = false;  // they hold the colour of the previous polygon
    const bool zpix = k.dtest || z_varies;
    pc.ta = nullptr;
    span_fn fill;
    if (state.capture) {
        int zm = ZM_CONST;
        if (zpix) zm = k.dtest ? (dwrite ? ZM_PIXEL_TW : ZM_PIXEL_T) : (dwrite ? ZM_PIXEL_W : ZM_PIXEL);
        fill = pick_capture(gour, tex_mode, k.blend, zm);
        if (!fill) {
            capture_fail();
            return;
        }
    } else {
        fill = pick_fill(k, gour, z_varies);
    }
    rows_fn fast_rows = nullptr;
    if (k.fast_rows && !state.capture && !gour && !z_varies) {
        fast_rows = k.fast_rows;
        pc.ta = tex_alpha_tables_for(pc, k.narrow_rows);
    }

    // Constant depth without depth test: the near-plane test decides for the
    // whole polygon, which draws nothing at all when it fails.
    const fixed zc = p0.z;
    if (!zpix && zc <= NEAR_LIMIT) return;
    const uint32_t depth_const = static_cast<uint32_t>(zc) + 0x10000u;

    // Edge tables.
    edge_needs need{zpix, gour, t != nullptr};
    const auto walk = k.narrow_div ? walk_edge<true> : walk_edge<false>;
    for (int i = 0; i + 1 < count; i++) walk(points[i], points[i + 1], need);
    walk(points[count - 1], points[0], need);

    const edge *stab = k.ccw ? ras.right_edge : ras.left_edge;
    const edge *etab = k.ccw ? ras.left_edge : ras.right_edge;
    const int *const scanline_offset = ras.scanline_offset;
    uint16_t *const colour = ras.fb->color_buffer;
    uint32_t *const depth = ras.fb->depth_buffer;

    if (fast_rows) {
        fast_rows(pc, row_job{stab, etab, row_begin, row_end, xres, cull, dwrite, depth_const, scanline_offset, colour,
                              depth});
        return;
    }

    for (int64_t row = row_begin; row < row_end; row++) {
        const edge &se = stab[row];
        const edge &ee = etab[row];
        const int sx = se.x, ex = ee.x;
        if (sx > ex) {
            if (cull) return;
            continue;
        }
        const int x0 = std::max(sx, 0);
        const int x1 = std::min(ex, xres);
        if (x0 >= x1) continue;
        const int k = ex - sx;
        const fixed dx = static_cast<fixed>(static_cast<uint32_t>(k) << 16);
        const int skip = x0 - sx;
        span_values sv;
        if (zpix) {
            sv.dz = span_slope(wsub(ee.z, se.z), k, dx);
            sv.z = wstep(se.z, skip, sv.dz);
        } else {
            sv.z = zc;
            sv.dz = 0;
        }
        if (t) {
            sv.du = span_slope(wsub(ee.u, se.u), k, dx);
            sv.dv = span_slope(wsub(ee.v, se.v), k, dx);
            sv.u = wstep(se.u, skip, sv.du);
            sv.v = wstep(se.v, skip, sv.dv);
            if (tex_mode == TEX_SHIFT) {
                sv.u = shl(sv.u, pc.tpx);
                sv.du = shl(sv.du, pc.tpx);
                sv.v = shl(sv.v, pc.tpy);
                sv.dv = shl(sv.dv, pc.tpy);
            }
        } else {
            sv.u = sv.du = sv.v = sv.dv = 0;
        }
        if (gour) {
            sv.dr = span_slope(wsub(ee.r, se.r), k, dx);
            sv.dg = span_slope(wsub(ee.g, se.g), k, dx);
            sv.db = span_slope(wsub(ee.b, se.b), k, dx);
            sv.da = span_slope(wsub(ee.a, se.a), k, dx);
            sv.r = wstep(se.r, skip, sv.dr);
            sv.g = wstep(se.g, skip, sv.dg);
            sv.b = wstep(se.b, skip, sv.db);
            sv.a = wstep(se.a, skip, sv.da);
        } else {
            sv.r = sv.dr = sv.g = sv.dg = sv.b = sv.db = sv.a = sv.da = 0;
        }
        const size_t off = static_cast<size_t>(scanline_offset[row]) + static_cast<size_t>(x0);
        fill(pc, sv, colour + off, depth + off, x1 - x0);
        if (!zpix && dwrite) fill_depth(depth + off, x1 - x0, depth_const);
    }
}

// ---------------------------------------------------------------------------
// Points, lines, rectangles
// ---------------------------------------------------------------------------

void gl_draw_point(vertex *pt)
{
    if (!pt || !frame_buffer_ready()) return;
    if (state.capture) {
        capture_fail();
        return;
    }
    const int xres = state.ras.xres, yres = state.ras.yres;
    const int *const scanline_offset = state.ras.scanline_offset;
    frame_buffer *const fb = state.ras.fb;
    auto conv = [](fixed c) {
        int v = fixed_mul(c, fixed_255) >> 16;
        return v < 0 ? 0 : (v > 255 ? 255 : v);
    };
    const uint16_t pix = pack565(conv(pt->r), conv(pt->g), conv(pt->b));
    int64_t sz = (static_cast<int64_t>(state.point_sz) + 0x8000) >> 16;
    if (sz < 1) sz = 1;
    const int64_t left = static_cast<int64_t>(pt->x >> 16) - sz / 2;
    const int64_t top = static_cast<int64_t>(pt->y >> 16) - sz / 2;
    const int x0 = static_cast<int>(std::max<int64_t>(left, 0));
    const int x1 = static_cast<int>(std::min<int64_t>(left + sz, xres));
    const int y0 = static_cast<int>(std::max<int64_t>(top, 0));
    const int y1 = static_cast<int>(std::min<int64_t>(top + sz, yres));
    const bool dtest = gl_state_bit(GL_DEPTH_TEST);
    const bool dwrite = gl_state_bit(STATE_BIT_DEPTH_WRITE);
    const uint32_t z = static_cast<uint32_t>(pt->z);
    for (int y = y0; y < y1; y++) {
        const size_t off = static_cast<size_t>(scanline_offset[y]);
        for (int x = x0; x < x1; x++) {
            if (dtest && !(z < fb->depth_buffer[off + x])) continue;
            if (dwrite) fb->depth_buffer[off + x] = z;
            fb->color_buffer[off + x] = pix;
        }
    }
}
