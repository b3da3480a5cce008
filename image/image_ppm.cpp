// Binary PPM ("P6", maximum value 255) codec.
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "image_impl.h"

namespace qimra {

namespace {

bool is_wspace(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The token reader behind read_to_wspace. With skip_after false the single
// white-space character that ended the token is the last one consumed.
int read_token(FILE *fp, char *buf, int bsize, bool skip_after)
{
    int c;
    int cnt = 0;
    while ((c = std::fgetc(fp)) != EOF && !is_wspace(c) && cnt < bsize - 1) {
        if (c == '#') {
            // Comment: up to and including the end of its line. The
            // character after it joins the token unexamined, unless it ends
            // another line, in which case the one after that does.
            while ((c = std::fgetc(fp)) != EOF && c != '\n' && c != '\r') {
            }
            c = std::fgetc(fp);
            if (c == '\n' || c == '\r') {
                c = std::fgetc(fp);
            }
            if (c == EOF) {
                break;
            }
        }
        buf[cnt++] = static_cast<char>(c);
    }
    buf[cnt] = 0;
    if (skip_after) {
        while ((c = std::fgetc(fp)) != EOF && is_wspace(c)) {
        }
        if (c != EOF) {
            std::ungetc(c, fp);
        }
    }
    return cnt;
}

// Decimal value of the leading digits of s (which starts with a digit),
// saturated at INT_MAX.
int leading_number(const char *s)
{
    long long v = 0;
    for (; is_digit(*s); s++) {
        v = v * 10 + (*s - '0');
        if (v > INT_MAX) {
            return INT_MAX;
        }
    }
    return static_cast<int>(v);
}

}  // namespace

int read_to_wspace(FILE *fp, char *buf, int bsize) { return read_token(fp, buf, bsize, true); }

int check_ppm(FILE *fp)
{
    if (std::fseek(fp, 0, SEEK_SET) != 0) {
        return 0;
    }
    return std::fgetc(fp) == 'P' && std::fgetc(fp) == '6';
}

void *load_ppm(FILE *fp, int *xsz, int *ysz)
{
    char buf[64];
    if (std::fseek(fp, 0, SEEK_SET) != 0) {
        return nullptr;
    }
    read_to_wspace(fp, buf, sizeof buf);  // the magic, checked by the probe

    if (!read_to_wspace(fp, buf, sizeof buf)) {
        return nullptr;
    }
    if (!is_digit(buf[0])) {
        report("load_ppm: invalid width: %s\n", buf);
        return nullptr;
    }
    const int width = leading_number(buf);

    if (!read_to_wspace(fp, buf, sizeof buf)) {
        return nullptr;
    }
    if (!is_digit(buf[0])) {
        report("load_ppm: invalid height: %s\n", buf);
        return nullptr;
    }
    const int height = leading_number(buf);

    // The raster starts right after the one white-space character that ends
    // the maximum value, even when its first bytes look like white space.
    if (!read_token(fp, buf, sizeof buf, false)) {
        return nullptr;
    }
    if (!is_digit(buf[0]) || leading_number(buf) != 255) {
        report("load_ppm: invalid or unsupported max value: %s\n", buf);
        return nullptr;
    }

    // The size is refused (with the reason) before anything is allocated,
    // and so is a raster the rest of the file cannot hold: nothing is
    // allocated for pixels that are not there.
    if (!image_size_ok(width, height)) {
        return nullptr;
    }
    const long long left = bytes_left(fp);
    if (left >= 0 && left / 3 / width < height) {
        report("load_ppm: EOF while reading pixel data\n");
        return nullptr;
    }
    uint32_t *pixels = alloc_pixels(width, height, false);
    if (!pixels) {
        report("load_ppm: malloc failed\n");
        return nullptr;
    }
    unsigned char *row = static_cast<unsigned char *>(std::malloc(size_t(width) * 3));
    if (!row) {
        std::free(pixels);
        report("load_ppm: malloc failed\n");
        return nullptr;
    }
    for (int y = 0; y < height; y++) {
        if (std::fread(row, 3, size_t(width), fp) != size_t(width)) {
            std::free(row);
            std::free(pixels);
            report("load_ppm: EOF while reading pixel data\n");
            return nullptr;
        }
        uint32_t *dst = pixels + size_t(y) * size_t(width);
        for (int x = 0; x < width; x++) {
            dst[x] = pack_pixel(row[3 * x], row[3 * x + 1], row[3 * x + 2], 255);
        }
    }
    std::free(row);
    *xsz = width;
    *ysz = height;
    return pixels;
}

int save_ppm(FILE *fp, void *pixels, int xsz, int ysz)
{
    if (xsz < 0 || ysz < 0) {
        return -1;
    }
    std::fprintf(fp, "P%d\n%d %d\n255\n", 6, xsz, ysz);
    const uint32_t *pix = static_cast<const uint32_t *>(pixels);
    const size_t count = size_t(xsz) * size_t(ysz);
    for (size_t i = 0; i < count; i++) {
        std::fputc(int(chan(pix[i], _qimra_rshift)), fp);
        std::fputc(int(chan(pix[i], _qimra_gshift)), fp);
        if (std::fputc(int(chan(pix[i], _qimra_bshift)), fp) == EOF) {
            std::fprintf(stderr, "save_ppm: failed to write to file\n");
            return -1;
        }
    }
    // Most of the file is still buffered in the stream at this point.
    if (std::fflush(fp) != 0 || std::ferror(fp)) {
        std::fprintf(stderr, "save_ppm: failed to write to file\n");
        return -1;
    }
    return 0;
}

}  // namespace qimra
