// PNG codec on libpng 1.6.
//
// The functions below establish a setjmp point for libpng's error handling,
// so they hold no C++ objects with destructors, and every local changed after
// setjmp is volatile.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "image_impl.h"

namespace qimra {

namespace {

// libpng's fatal errors: the message goes to the front end, which prints it
// with the file name; then back to the reader's setjmp point.
void png_error_record(png_structp png, png_const_charp msg)
{
    char buf[200];
    std::snprintf(buf, sizeof buf, "libpng error: %s", msg ? msg : "");
    set_load_detail(buf);
    png_longjmp(png, 1);
}

// Every allocation libpng makes while reading counts against
// decoder_memory_max; past it libpng sees an allocation fail and gives up
// with "Out of memory", whatever size a chunk claims. Each block carries
// its size in front of it for the count.
struct png_budget {
    size_t used;
};
constexpr size_t block_head = 16;  // keeps the block's alignment

png_voidp budget_malloc(png_structp png, png_alloc_size_t size)
{
    png_budget *b = static_cast<png_budget *>(png_get_mem_ptr(png));
    if (!b || size > decoder_memory_max - b->used) {
        return nullptr;
    }
    unsigned char *p = static_cast<unsigned char *>(std::malloc(block_head + size));
    if (!p) {
        return nullptr;
    }
    std::memcpy(p, &size, sizeof size);
    b->used += size;
    return p + block_head;
}

void budget_free(png_structp png, png_voidp ptr)
{
    if (!ptr) {
        return;
    }
    unsigned char *p = static_cast<unsigned char *>(ptr) - block_head;
    size_t size;
    std::memcpy(&size, p, sizeof size);
    png_budget *b = static_cast<png_budget *>(png_get_mem_ptr(png));
    if (b) {
        b->used -= size;
    }
    std::free(p);
}

// Ancillary chunks the reader has no use for: libpng skips them unread
// instead of allocating what their length field claims.
const png_byte unused_chunks[] = {'t', 'E', 'X', 't', 0, 'z', 'T', 'X', 't', 0, 'i', 'T', 'X', 't', 0,
                                  'i', 'C', 'C', 'P', 0, 's', 'P', 'L', 'T', 0, 'e', 'X', 'I', 'f', 0};

}  // namespace

int check_png(FILE *fp)
{
    unsigned char sig[8];
    if (std::fread(sig, 1, 8, fp) != 8) {
        return 0;
    }
    return png_sig_cmp(sig, 0, 8) == 0;
}

void *load_png(FILE *fp, int *xsz, int *ysz)
{
    png_budget budget = {0};
    png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, png_error_record, nullptr, &budget,
                                               budget_malloc, budget_free);
    if (!png) {
        return nullptr;
    }
    // Bounds besides the allocation budget: the header's sides, the size of
    // any one chunk read whole, the number of ancillary chunks kept.
    png_set_user_limits(png, static_cast<png_uint_32>(QIMRA_MAX_PIXELS), static_cast<png_uint_32>(QIMRA_MAX_PIXELS));
    png_set_chunk_malloc_max(png, 1 << 20);
    png_set_chunk_cache_max(png, 32);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, unused_chunks, int(sizeof unused_chunks / 5));
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return nullptr;
    }
    uint32_t *volatile pixels = nullptr;
    png_bytep *volatile rows = nullptr;
    if (setjmp(png_jmpbuf(png))) {
        std::free(rows);
        std::free(pixels);
        png_destroy_read_struct(&png, &info, nullptr);
        return nullptr;
    }

    png_init_io(png, fp);
    png_set_sig_bytes(png, 8);
    png_read_info(png, info);

    png_uint_32 width, height;
    int depth, ctype;
    png_get_IHDR(png, info, &width, &height, &depth, &ctype, nullptr, nullptr, nullptr);
    // Only true colour with or without alpha: palette and grey images are
    // refused before their pixels are decoded, as are images too large for
    // a pixel buffer.
    if (ctype != PNG_COLOR_TYPE_RGB && ctype != PNG_COLOR_TYPE_RGB_ALPHA) {
        png_destroy_read_struct(&png, &info, nullptr);
        return nullptr;
    }
    if (!image_size_ok(width, height)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return nullptr;
    }
    png_set_bgr(png);
    if (depth == 16) {
        png_set_scale_16(png);  // 16-bit samples become their nearest 8-bit value
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    const size_t channels = ctype == PNG_COLOR_TYPE_RGB ? 3 : 4;
    if (png_get_rowbytes(png, info) != channels * width) {
        png_destroy_read_struct(&png, &info, nullptr);
        return nullptr;
    }
    pixels = alloc_pixels(width, height, false);
    rows = static_cast<png_bytep *>(std::malloc(sizeof(png_bytep) * height));
    if (!pixels || !rows) {
        set_load_detail("out of memory for the pixels");
        std::free(rows);
        std::free(pixels);
        png_destroy_read_struct(&png, &info, nullptr);
        return nullptr;
    }
    // Each row is decoded straight into its pixel row (3 or 4 bytes a pixel,
    // B G R [A]) and then turned into pixel words in place.
    for (png_uint_32 y = 0; y < height; y++) {
        rows[y] = reinterpret_cast<png_bytep>(pixels + size_t(y) * width);
    }
    png_read_image(png, rows);
    png_read_end(png, nullptr);

    for (png_uint_32 y = 0; y < height; y++) {
        uint32_t *prow = pixels + size_t(y) * width;
        const unsigned char *brow = rows[y];
        // Backwards, so that a pixel word never overwrites bytes not yet
        // converted (pixel x reads bytes from channels*x, writes 4*x..4*x+3).
        for (png_uint_32 i = width; i-- > 0;) {
            const unsigned char *b = brow + channels * i;
            unsigned a = channels == 4 ? b[3] : 255;
            prow[i] = pack_pixel(b[2], b[1], b[0], a);
        }
    }

    std::free(rows);
    png_destroy_read_struct(&png, &info, nullptr);
    *xsz = static_cast<int>(width);
    *ysz = static_cast<int>(height);
    return pixels;
}

int save_png(FILE *fp, void *pixels, int xsz, int ysz)
{
    if (xsz < 0 || ysz < 0) {
        return -1;
    }
    static char key[] = "Software";
    static char text[] = "libqimra";
    png_text txt;
    std::memset(&txt, 0, sizeof txt);
    txt.compression = PNG_TEXT_COMPRESSION_NONE;
    txt.key = key;
    txt.text = text;
    txt.text_length = std::strlen(text);

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) {
        return -1;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return -1;
    }
    png_bytep *volatile rows = nullptr;
    volatile int nrows = 0;
    if (setjmp(png_jmpbuf(png))) {
        for (int i = 0; i < nrows; i++) {
            std::free(rows[i]);
        }
        std::free(rows);
        png_destroy_write_struct(&png, &info);
        return -1;
    }

    png_init_io(png, fp);
    png_set_IHDR(png, info, static_cast<png_uint_32>(xsz), static_cast<png_uint_32>(ysz), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_text(png, info, &txt, 1);
    // Rows are filtered only with None, Sub or Up (one add a byte to undo):
    // Paeth and Average cost a reader several times as much per byte, and
    // the pictures written here (thumbnails, artwork) are read far more often
    // than written, on the handheld without a moment to spare.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE | PNG_FILTER_SUB | PNG_FILTER_UP);

    const uint32_t *pix = static_cast<const uint32_t *>(pixels);
    rows = static_cast<png_bytep *>(std::malloc(sizeof(png_bytep) * (ysz > 0 ? size_t(ysz) : 1)));
    if (!rows) {
        png_destroy_write_struct(&png, &info);
        return -1;
    }
    for (int y = 0; y < ysz; y++) {
        unsigned char *row = static_cast<unsigned char *>(std::malloc(size_t(xsz) * 3 + 1));
        if (!row) {
            longjmp(png_jmpbuf(png), 1);
        }
        rows[y] = row;
        nrows = y + 1;
        const uint32_t *src = pix + size_t(y) * size_t(xsz);
        for (int x = 0; x < xsz; x++) {
            row[3 * x] = static_cast<unsigned char>(chan(src[x], _qimra_bshift));
            row[3 * x + 1] = static_cast<unsigned char>(chan(src[x], _qimra_gshift));
            row[3 * x + 2] = static_cast<unsigned char>(chan(src[x], _qimra_rshift));
        }
    }
    png_set_rows(png, info, rows);
    png_write_png(png, info, PNG_TRANSFORM_BGR, nullptr);

    for (int i = 0; i < nrows; i++) {
        std::free(rows[i]);
    }
    std::free(rows);
    png_destroy_write_struct(&png, &info);
    // libpng reports writes the stream refused; data the stream still
    // buffers must reach the file too.
    if (std::fflush(fp) != 0 || std::ferror(fp)) {
        return -1;
    }
    return 0;
}

}  // namespace qimra
