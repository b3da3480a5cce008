// Pixmaps: rectangles of 32-bit 0xAARRGGBB or 16-bit RGB565 pixels, format
// conversion, and clipped blits and fills at the raster position.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "context.h"

namespace {

typedef void (*pack_fn)(void *pix, int r, int g, int b, int a);
typedef void (*unpack_fn)(const void *pix, int *r, int *g, int *b, int *a);

// These tables are indexed by the format value, so RAS_FMT_32 and RAS_FMT_16 have to be 0 and 1,
// and a format must pass valid_fmt before it is used as an index.
const int pixsz[2] = {4, 2};
const pack_fn pack[2] = {pack_pixel32, pack_pixel16};
const unpack_fn unpack[2] = {unpack_pixel32, unpack_pixel16};

// The clipped rectangle of one blit or fill.
struct rop_rect {
    int tx, ty;  // destination corner
    int sx, sy;  // source corner
    int w, h;    // size
};

bool valid_fmt(int fmt) { return fmt == RAS_FMT_32 || fmt == RAS_FMT_16; }

// A pixmap whose pixels can be addressed.
bool usable(const ras_pixmap *p)
{
    // A pixmap fresh from ras_init_pixmap fails on its null pixels before bytes_per_line, which
    // that function leaves unset, is read.
    return p && p->pixels && valid_fmt(p->fmt) && p->width > 0 && p->height > 0 && p->bytes_per_line > 0;
}

// Drops alpha and the low 3, 2 and 3 bits of red, green and blue: 0xFFFF8040 becomes 0xF800 |
// 0x0400 | 0x0008 = 0xFC08.
inline uint16_t to565(uint32_t w)
{
    return static_cast<uint16_t>(((w >> 8) & 0xF800) | ((w >> 5) & 0x07E0) | ((w >> 3) & 0x001F));
}

// The dropped low bits come back as zero and alpha as opaque, so a round trip can darken: 0xFC08
// gives 0xFFF88040, and white gives 0xFFF8FCF8.
inline uint32_t from565(uint16_t p)
{
    uint32_t r = (p >> 8) & 0xF8;
    uint32_t g = (p >> 3) & 0xFC;
    uint32_t b = (p << 3) & 0xF8;
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

// Converts one row of n pixels from format sfmt to format dfmt.
void convert_row(void *dst, int dfmt, const void *src, int sfmt, int n)
{
    if (dfmt == sfmt) {
        std::memmove(dst, src, static_cast<size_t>(n) * pixsz[dfmt]);
    } else if (sfmt == RAS_FMT_32) {
        const unsigned char *s = static_cast<const unsigned char *>(src);
        unsigned char *d = static_cast<unsigned char *>(dst);
        for (int i = 0; i < n; i++) {
            uint32_t w;
            std::memcpy(&w, s + 4 * i, 4);
            uint16_t p = to565(w);
            std::memcpy(d + 2 * i, &p, 2);
        }
    } else {
        const unsigned char *s = static_cast<const unsigned char *>(src);
        unsigned char *d = static_cast<unsigned char *>(dst);
        for (int i = 0; i < n; i++) {
            uint16_t p;
            std::memcpy(&p, s + 2 * i, 2);
            uint32_t w = from565(p);
            std::memcpy(d + 4 * i, &w, 4);
        }
    }
}

// Allocates xsz * ysz pixels of format fmt converted from src (format sfmt,
// rows src_bpl bytes apart). Null when the size is unusable or memory is short.
void *convert_image(int fmt, int xsz, int ysz, int sfmt, const void *src, long long src_bpl)
{
    if (xsz <= 0 || ysz <= 0 || !valid_fmt(fmt) || !valid_fmt(sfmt) || !src) return nullptr;
    // Rows must be addressable with an int byte count.
    if (static_cast<long long>(xsz) * 4 > INT32_MAX) return nullptr;
    // The row limit above keeps xsz below 2^29, so with ysz below 2^31 and at most 4 bytes a pixel
    // the product stays under 2^62 and cannot wrap.
    uint64_t bytes = static_cast<uint64_t>(xsz) * static_cast<uint64_t>(ysz) * pixsz[fmt];
    if (bytes > SIZE_MAX / 2) return nullptr;
    unsigned char *dst = static_cast<unsigned char *>(std::malloc(static_cast<size_t>(bytes)));
    if (!dst) return nullptr;
    // The result is tightly packed whatever padding the source rows had. The caller owns it and
    // releases it with free.
    size_t dst_bpl = static_cast<size_t>(xsz) * pixsz[fmt];
    const unsigned char *s = static_cast<const unsigned char *>(src);
    for (int y = 0; y < ysz; y++) {
        convert_row(dst + y * dst_bpl, fmt, s + y * src_bpl, sfmt, xsz);
    }
    return dst;
}

// Clips the w x h rectangle at the raster position against the destination
// size (dw x dh) and, when the source size is known (sw, sh >= 0), against the
// source rectangle starting at (sx, sy). False when nothing remains.
bool clip(rop_rect *r, long long sx, long long sy, long long w, long long h, int dw, int dh, int sw, int sh)
{
    // 64-bit arithmetic, so that shifts such as sx - tx cannot overflow for int inputs.
    long long tx = state.raster_x, ty = state.raster_y;
    if (ty >= dh || tx >= dw) return false;
    // Columns left of the destination are skipped in the source as well: raster_x = -3 with sx = 0
    // and w = 10 becomes tx = 0, sx = 3, w = 7.
    if (tx < 0) {
        sx -= tx;
        w += tx;
        tx = 0;
    }
    if (ty < 0) {
        sy -= ty;
        h += ty;
        ty = 0;
    }
    if (sw >= 0) {
        // A source corner before column 0 moves the destination right instead: sx = -2, w = 7, tx
        // = 0 becomes sx = 0, w = 5, tx = 2.
        if (sx < 0) {
            tx -= sx;
            w += sx;
            sx = 0;
        }
        if (sy < 0) {
            ty -= sy;
            h += sy;
            sy = 0;
        }
        if (sx + w > sw) w = sw - sx;
        if (sy + h > sh) h = sh - sy;
    }
    // Trimmed after the source steps, since those can push tx and ty further right or down, even
    // beyond the destination; w or h then drops to zero or below and the next test rejects the
    // rectangle.
    if (tx + w > dw) w = dw - tx;
    if (ty + h > dh) h = dh - ty;
    if (w <= 0 || h <= 0) return false;
    r->tx = static_cast<int>(tx);
    r->ty = static_cast<int>(ty);
    r->sx = static_cast<int>(sx);
    r->sy = static_cast<int>(sy);
    r->w = static_cast<int>(w);
    r->h = static_cast<int>(h);
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Pixel packing
// ---------------------------------------------------------------------------

void pack_pixel32(void *pix, int r, int g, int b, int a)
{
    // Masking keeps the low 8 bits instead of clamping, so 256 packs as 0 and -1 as 255.
    uint32_t w = (static_cast<uint32_t>(a & 0xFF) << 24) | (static_cast<uint32_t>(r & 0xFF) << 16) |
                 (static_cast<uint32_t>(g & 0xFF) << 8) | static_cast<uint32_t>(b & 0xFF);
    std::memcpy(pix, &w, 4);
}

void unpack_pixel32(const void *pix, int *r, int *g, int *b, int *a)
{
    uint32_t w;
    std::memcpy(&w, pix, 4);
    *b = static_cast<int>(w & 0xFF);
    *g = static_cast<int>((w >> 8) & 0xFF);
    *r = static_cast<int>((w >> 16) & 0xFF);
    *a = static_cast<int>(w >> 24);
}

void pack_pixel16(void *pix, int r, int g, int b, int a)
{
    (void)a;
    uint16_t p = static_cast<uint16_t>(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | ((b & 0xF8) >> 3));
    std::memcpy(pix, &p, 2);
}

void unpack_pixel16(const void *pix, int *r, int *g, int *b, int *a)
{
    uint16_t p;
    std::memcpy(&p, pix, 2);
    *r = (p >> 8) & 0xF8;
    *g = (p >> 3) & 0xFC;
    *b = (p << 3) & 0xF8;
    *a = 255;
}

void pack_pixel(int fmt, void *pix, int r, int g, int b, int a)
{
    if (valid_fmt(fmt)) pack[fmt](pix, r, g, b, a);
}

void unpack_pixel(int fmt, const void *pix, int *r, int *g, int *b, int *a)
{
    if (valid_fmt(fmt)) unpack[fmt](pix, r, g, b, a);
}

// ---------------------------------------------------------------------------
// Pixmaps
// ---------------------------------------------------------------------------

void ras_init_pixmap(ras_pixmap *pixmap)
{
    if (!pixmap) return;
    // Overwrites the pixel pointer without freeing it, so this is for new structures; one that
    // holds pixels goes through ras_destroy_pixmap first.
    pixmap->width = -1;
    pixmap->height = -1;
    pixmap->fmt = RAS_FMT_32;
    pixmap->pixels = nullptr;
    pixmap->bytes_per_pixel = 4;
}

void ras_set_pixmap_fmt(ras_pixmap *pixmap, int fmt)
{
    if (!pixmap || !valid_fmt(fmt)) return;
    if (pixmap->pixels && fmt != pixmap->fmt && usable(pixmap)) {
        void *conv =
            convert_image(fmt, pixmap->width, pixmap->height, pixmap->fmt, pixmap->pixels, pixmap->bytes_per_line);
        if (!conv) return;  // out of memory: the pixmap keeps its contents
        // Freed only once the conversion exists, since convert_image reads from it.
        std::free(pixmap->pixels);
        pixmap->pixels = conv;
        pixmap->bytes_per_line = pixmap->width * pixsz[fmt];
    }
    // Without usable pixels just the format changes, and ras_set_pixmap_pixels later converts its
    // input to it.
    pixmap->fmt = fmt;
    pixmap->bytes_per_pixel = pixsz[fmt];
}

void ras_set_pixmap_pixels(ras_pixmap *pixmap, int xsz, int ysz, int sfmt, void *spix)
{
    if (!pixmap || !valid_fmt(pixmap->fmt) || !valid_fmt(sfmt)) return;
    long long src_bpl = static_cast<long long>(xsz) * pixsz[sfmt];
    // spix is read as packed rows and copied, so the caller keeps ownership. A bad size, null
    // source or failed allocation leaves the old image in place.
    void *conv = convert_image(pixmap->fmt, xsz, ysz, sfmt, spix, src_bpl);
    if (!conv) return;
    // Done after the copy, so spix may point into the pixmap's own pixels.
    std::free(pixmap->pixels);
    pixmap->pixels = conv;
    pixmap->width = xsz;
    pixmap->height = ysz;
    pixmap->bytes_per_pixel = pixsz[pixmap->fmt];
    pixmap->bytes_per_line = xsz * pixmap->bytes_per_pixel;
}

void ras_destroy_pixmap(ras_pixmap *pixmap)
{
    if (!pixmap) return;
    std::free(pixmap->pixels);
    pixmap->pixels = nullptr;
}

void ras_set_pos(int x, int y)
{
    // Shared by later ras_blit and ras_fill calls as their destination corner. Negative values are
    // allowed; clip trims the part that falls outside.
    state.raster_x = x;
    state.raster_y = y;
}

// ---------------------------------------------------------------------------
// Blit and fill
// ---------------------------------------------------------------------------

void ras_blit(ras_pixmap *dpix, ras_pixmap *spix, int x, int y, int w, int h)
{
    if (!usable(dpix) || !usable(spix)) return;
    // A negative size asks for the full source extent, which clip then trims: a source 100 wide
    // with x = 30 and w = -1 copies at most 70 columns.
    if (w < 0) w = spix->width;
    if (h < 0) h = spix->height;
    rop_rect r;
    if (!clip(&r, x, y, w, h, dpix->width, dpix->height, spix->width, spix->height)) return;

    const int sbpp = pixsz[spix->fmt];
    const int dbpp = pixsz[dpix->fmt];
    const long long sbpl = spix->bytes_per_line;
    const long long dbpl = dpix->bytes_per_line;
    const unsigned char *s =
        static_cast<const unsigned char *>(spix->pixels) + r.sy * sbpl + static_cast<long long>(r.sx) * sbpp;
    unsigned char *d = static_cast<unsigned char *>(dpix->pixels) + r.ty * dbpl + static_cast<long long>(r.tx) * dbpp;

    if (spix->fmt == dpix->fmt) {
        const size_t row = static_cast<size_t>(r.w) * dbpp;
        // Each pointer steps by its own pixmap's line length, so padding bytes are neither copied
        // nor overwritten; memmove tolerates overlap within a row.
        for (int j = 0; j < r.h; j++, s += sbpl, d += dbpl) std::memmove(d, s, row);
    } else {
        for (int j = 0; j < r.h; j++, s += sbpl, d += dbpl) {
            convert_row(d, dpix->fmt, s, spix->fmt, r.w);
        }
    }
}

void ras_fill(ras_pixmap *targ, int r, int g, int b, int x, int y, int w, int h)
{
    (void)x;
    (void)y;
    if (!usable(targ)) return;
    if (w < 0) w = targ->width;
    if (h < 0) h = targ->height;
    rop_rect rect;
    // The -1 sizes tell clip there is no source, so sx and sy of the result mean nothing here and
    // the size is limited by the destination alone.
    if (!clip(&rect, 0, 0, w, h, targ->width, targ->height, -1, -1)) return;

    const long long bpl = targ->bytes_per_line;
    unsigned char *row = static_cast<unsigned char *>(targ->pixels) + rect.ty * bpl;
    if (targ->fmt == RAS_FMT_16) {
        uint16_t p = static_cast<uint16_t>(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | ((b & 0xF8) >> 3));
        for (int j = 0; j < rect.h; j++, row += bpl) {
            unsigned char *d = row + 2LL * rect.tx;
            for (int i = 0; i < rect.w; i++) std::memcpy(d + 2 * i, &p, 2);
        }
    } else {
        // Fills are opaque in the 32-bit format; the pixel is packed once, ahead of the loops.
        uint32_t p = 0xFF000000u | (static_cast<uint32_t>(r & 0xFF) << 16) | (static_cast<uint32_t>(g & 0xFF) << 8) |
                     static_cast<uint32_t>(b & 0xFF);
        for (int j = 0; j < rect.h; j++, row += bpl) {
            unsigned char *d = row + 4LL * rect.tx;
            for (int i = 0; i < rect.w; i++) std::memcpy(d + 4 * i, &p, 4);
        }
    }
}
