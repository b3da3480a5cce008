// The plain per-pixel polygon algorithm, written as directly as possible, for
// comparing against the renderer's specialised span loops. It reads the same
// context state as the renderer (state word, front face, bound texture, blend
// factors) but draws into buffers of its own with edge tables of its own.
#ifndef VORN_TEST_DRAW_REFERENCE_H
#define VORN_TEST_DRAW_REFERENCE_H

#include <algorithm>
#include <cstdint>
#include <vector>

#include "context.h"

namespace ref {

// Fills one polygon into a caller-owned target by walking its outline into two per-row edge tables
// and then shading each row from its start edge to its end edge. Modes, blend factors and the
// bound texture are read from the global state at the time of the call, so they must be set
// beforehand. Coordinates and attributes are 16.16 fixed point, and sums go through unsigned
// arithmetic so that extreme vertices wrap instead of causing signed overflow.
inline fixed add(fixed a, fixed b) { return static_cast<fixed>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
inline fixed sub(fixed a, fixed b) { return static_cast<fixed>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
// Rounds to the nearest row, halves upward: 4.5 gives 5 and -0.6 gives -1. The 64-bit sum is
// needed because adding 0x8000 to a y near the top of the range would not fit in 32 bits.
inline int64_t row_of(fixed y) { return (static_cast<int64_t>(y) + 0x8000) >> 16; }

// Exactly 1.0 goes through the formula, as 256 * 255 >> 8 = 255; only values above it need the
// clamp. 0x8000 gives 127.
inline int to8(fixed c)
{
    if (c < 0) return 0;
    if (c > 0x10000) return 255;
    return ((c >> 8) * 255) >> 8;
}

// The caller must size both vectors to w * h; draw_polygon indexes them by row * w + x without
// checking their length.
struct target {
    std::vector<uint16_t> color;
    std::vector<uint32_t> depth;
    int w = 0, h = 0;
};

// What one edge has at one row: x is a whole pixel column, already rounded, while the other fields
// stay in 16.16.
struct edge_rec {
    int x = 0;
    fixed r = 0, g = 0, b = 0, a = 0, u = 0, v = 0, z = 0;
};

// Returns a weight from 0 to 255 for one channel. The target stores no alpha, so destination alpha
// counts as 255, and a factor outside the list weighs 0.
inline int weight(unsigned f, int src, int dst, int src_a)
{
    switch (f) {
    case GL_ZERO: return 0;
    case GL_ONE: return 255;
    case GL_SRC_COLOR: return src;
    case GL_ONE_MINUS_SRC_COLOR: return 255 - src;
    case GL_DST_COLOR: return dst;
    case GL_ONE_MINUS_DST_COLOR: return 255 - dst;
    case GL_SRC_ALPHA: return src_a;
    case GL_ONE_MINUS_SRC_ALPHA: return 255 - src_a;
    case GL_DST_ALPHA: return 255;
    case GL_ONE_MINUS_DST_ALPHA:
    default: return 0;
    }
}

inline void draw_polygon(target &t, const vertex *pts, int count)
{
    if (count < 1 || t.w <= 0 || t.h <= 0) return;
    const uint32_t s = state.s;
    const bool gouraud = s & 1u;
    // The tables are new for each call, so a row that no edge on one side reaches has x 0 and zero
    // attributes.
    std::vector<edge_rec> left(t.h), right(t.h);

    // The direction in y picks the table, and the ends are then swapped so that stepping goes from
    // smaller to larger y. An edge whose ends round to the same row adds nothing; past that check
    // the two y values differ, so dy is not zero.
    auto walk = [&](const vertex &p, const vertex &q) {
        const bool down = p.y <= q.y;
        const vertex &top = down ? p : q;
        const vertex &bot = down ? q : p;
        std::vector<edge_rec> &tab = down ? right : left;
        const int64_t ty = row_of(top.y);
        const int64_t n = row_of(bot.y) - ty;
        if (n == 0 || ty >= t.h) return;
        const fixed dy = sub(bot.y, top.y);
        fixed slope = fixed_div(sub(bot.x, top.x), dy);
        fixed x = add(top.x, 0x8000);
        for (int64_t j = 0; j < n; j++) {
            const int64_t row = ty + j;
            if (row >= t.h) break;
            // Rows above the frame are stepped but not stored, because x at row 0 depends on the
            // steps before it.
            if (row >= 0) tab[row].x = x >> 16;
            x = add(x, slope);
        }
        auto attr = [&](fixed edge_rec::*f, fixed tv, fixed bv) {
            const fixed sl = fixed_div(sub(bv, tv), dy);
            fixed val = tv;
            // Attributes run one row further than x, to row n inclusive. Where two edges of one
            // table meet, the one walked later overwrites the shared row, so the walking order
            // decides the value there.
            for (int64_t j = 0; j <= n; j++) {
                const int64_t row = ty + j;
                if (row >= t.h) break;
                if (row >= 0) tab[row].*f = val;
                val = add(val, sl);
            }
        };
        attr(&edge_rec::z, top.z, bot.z);
        if (gouraud) {
            attr(&edge_rec::a, top.a, bot.a);
            attr(&edge_rec::r, top.r, bot.r);
            attr(&edge_rec::g, top.g, bot.g);
            attr(&edge_rec::b, top.b, bot.b);
        }
        attr(&edge_rec::u, top.u, bot.u);
        attr(&edge_rec::v, top.v, bot.v);
    };
    // Edges go in vertex order with the closing edge last; another order could change the
    // attributes on shared rows.
    for (int i = 0; i + 1 < count; i++) walk(pts[i], pts[i + 1]);
    walk(pts[count - 1], pts[0]);

    int64_t lo = row_of(pts[0].y), hi = lo;
    for (int i = 1; i < count; i++) {
        lo = std::min(lo, row_of(pts[i].y));
        hi = std::max(hi, row_of(pts[i].y));
    }
    const int64_t row0 = std::max<int64_t>(0, lo), row1 = std::min<int64_t>(t.h, hi);

    const tex2d *tex = nullptr;
    if ((s >> GL_TEXTURE_2D) & 1u) {
        // Name 0, a name outside 1-127 or an empty slot leaves tex null, and the polygon is drawn
        // untextured.
        if (state.btex >= 1 && state.btex < 128) tex = state.tex[state.btex];
    }
    const bool ccw = state.front_face == static_cast<int>(GL_CCW);
    // The GL constants serve as bit numbers in the state word, so they have to stay below 32 for
    // these shifts to be defined.
    const bool cull = (s >> GL_CULL_FACE) & 1u;
    const bool dtest = (s >> GL_DEPTH_TEST) & 1u;
    const bool dwrite = (s >> 15) & 1u;
    // GL_ONE with GL_ZERO must bypass the blend arithmetic, which would turn 255 into (255 * 255)
    // >> 8 = 254.
    const bool blend = ((s >> GL_BLEND) & 1u) && !(state.src_blend == GL_ONE && state.dst_blend == GL_ZERO);

    for (int64_t row = row0; row < row1; row++) {
        const edge_rec &S = ccw ? right[row] : left[row];
        const edge_rec &E = ccw ? left[row] : right[row];
        const int startx = S.x, endx = E.x;
        if (startx > endx) {
            // Culling abandons the whole polygon here, including later rows that run forward
            // again; without it only this row is skipped.
            if (cull) return;
            continue;
        }
        const fixed dx = static_cast<fixed>(static_cast<uint32_t>(endx - startx) << 16);
        // A width of 0 would divide by zero, and one of 32768 or more turns negative when shifted
        // by 16. Both get a zero slope.
        auto slope = [&](fixed e, fixed st) { return dx <= 0 ? 0 : fixed_div(sub(e, st), dx); };
        const fixed dz = slope(E.z, S.z), du = slope(E.u, S.u), dv = slope(E.v, S.v);
        fixed dr = 0, dg = 0, db = 0, da = 0;
        if (gouraud) {
            dr = slope(E.r, S.r);
            dg = slope(E.g, S.g);
            db = slope(E.b, S.b);
            da = slope(E.a, S.a);
        }
        fixed z = S.z, u = S.u, v = S.v, r = S.r, g = S.g, b = S.b, a = S.a;
        const int stop = std::min(endx, t.w);
        // The walk begins at startx even when that is negative, so the attributes are correct on
        // reaching column 0. The x >= 0 check comes before the depth buffer is read, as off is not
        // a valid index until then.
        for (int x = startx; x < stop; x++) {
            const size_t off = static_cast<size_t>(row) * static_cast<size_t>(t.w) + x;
            bool draw = x >= 0 && z > -0x10000;
            const uint32_t depth = static_cast<uint32_t>(z) + 0x10000u;
            if (draw && dtest && !(depth < t.depth[off])) draw = false;
            if (draw) {
                int a8, r8, g8, b8;
                if (gouraud) {
                    a8 = to8(a);
                    r8 = to8(r);
                    g8 = to8(g);
                    b8 = to8(b);
                } else {
                    a8 = to8(pts[0].a);
                    r8 = to8(pts[0].r);
                    g8 = to8(pts[0].g);
                    b8 = to8(pts[0].b);
                }
                if (tex) {
                    uint32_t texel = 0xFFFFFFFFu;  // an object without an image
                    if (tex->pixels && tex->x > 0 && tex->y > 0) {
                        const fixed wf = static_cast<fixed>(static_cast<uint32_t>(tex->x) << 16);
                        const fixed hf = static_cast<fixed>(static_cast<uint32_t>(tex->y) << 16);
                        // The mask keeps the low bits, which wraps both large and negative
                        // coordinates into the image. Rows are 1 << xpow texels apart.
                        const int tx = (fixed_mul(wf, u) >> 16) & tex->xmask;
                        const int ty = (fixed_mul(hf, v) >> 16) & tex->ymask;
                        texel = tex->pixels[static_cast<size_t>(tx) + (static_cast<size_t>(ty) << tex->xpow)];
                    }
                    r8 = (r8 * static_cast<int>((texel >> 16) & 0xFF)) >> 8;
                    g8 = (g8 * static_cast<int>((texel >> 8) & 0xFF)) >> 8;
                    b8 = (b8 * static_cast<int>(texel & 0xFF)) >> 8;
                    // Texel alpha has to be applied before blending, since the alpha factors use
                    // the product.
                    a8 = (a8 * static_cast<int>(texel >> 24)) >> 8;
                }
                if (blend) {
                    const uint16_t p = t.color[off];
                    // The low bits are left at zero, so white reads back as 248, 252, 248.
                    const int dr8 = (p >> 11) << 3, dg8 = (p & 0x07E0) >> 3, db8 = (p & 0x1F) << 3;
                    auto mix = [&](int sc, int dc) {
                        const int o =
                            (sc * weight(state.src_blend, sc, dc, a8) + dc * weight(state.dst_blend, sc, dc, a8)) >> 8;
                        return o < 0 ? 0 : (o > 255 ? 255 : o);
                    };
                    r8 = mix(r8, dr8);
                    g8 = mix(g8, dg8);
                    b8 = mix(b8, db8);
                }
                t.color[off] = static_cast<uint16_t>(((r8 << 8) & 0xF800) | ((g8 << 3) & 0x07E0) | (b8 >> 3));
                // Depth depends on the mask bit alone, even with the depth test off.
                if (dwrite) t.depth[off] = depth;
            }
            // Stepping sits outside the draw check: a rejected pixel must still advance the
            // attributes for the next one.
            z = add(z, dz);
            u = add(u, du);
            v = add(v, dv);
            if (gouraud) {
                r = add(r, dr);
                g = add(g, dg);
                b = add(b, db);
                a = add(a, da);
            }
        }
    }
}

}  // namespace ref

#endif  // VORN_TEST_DRAW_REFERENCE_H
