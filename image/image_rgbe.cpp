// Radiance picture (RGBE) reader; writing is not supported.
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "image_impl.h"

namespace qimra {

namespace {

bool is_wspace(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Matches "<key>%g" at the start of line, as sscanf would; true and *out set
// when a number follows the key.
bool match_float(const char *line, const char *key, float *out)
{
    size_t n = std::strlen(key);
    if (std::strncmp(line, key, n) != 0) {
        return false;
    }
    const char *start = line + n;
    char *end = nullptr;
    float v = std::strtof(start, &end);
    if (end == start) {
        return false;
    }
    *out = v;
    return true;
}

// Reads a scanf-style "%d" at *s: leading white space, optional sign, at
// least one digit. Values beyond int saturate.
bool scan_int(const char **s, int *out)
{
    const char *p = *s;
    while (is_wspace(*p)) {
        p++;
    }
    bool neg = false;
    if (*p == '+' || *p == '-') {
        neg = *p == '-';
        p++;
    }
    if (*p < '0' || *p > '9') {
        return false;
    }
    long long v = 0;
    for (; *p >= '0' && *p <= '9'; p++) {
        if (v <= INT_MAX) {
            v = v * 10 + (*p - '0');
        }
    }
    if (v > INT_MAX) {
        v = INT_MAX;
    }
    *out = static_cast<int>(neg ? -v : v);
    *s = p;
    return true;
}

// Matches a literal in a scanf format: a white-space directive skips any
// amount of white space, other characters must match exactly.
bool scan_literal(const char **s, const char *lit)
{
    const char *p = *s;
    for (; *lit; lit++) {
        if (is_wspace(*lit)) {
            while (is_wspace(*p)) {
                p++;
            }
        } else if (*p++ != *lit) {
            return false;
        }
    }
    *s = p;
    return true;
}

// "-Y %d +X %d": the number of values read (0, 1 or 2).
int scan_size(const char *line, int *height, int *width)
{
    const char *p = line;
    if (!scan_literal(&p, "-Y ") || !scan_int(&p, height)) {
        return 0;
    }
    if (!scan_literal(&p, " +X ") || !scan_int(&p, width)) {
        return 1;
    }
    return 2;
}

void rgbe_to_float(const unsigned char *rgbe, float *out)
{
    if (rgbe[3] == 0) {
        out[0] = out[1] = out[2] = 0.0f;
        return;
    }
    const float f = static_cast<float>(std::ldexp(1.0, int(rgbe[3]) - (128 + 8)));
    out[0] = rgbe[0] * f;
    out[1] = rgbe[1] * f;
    out[2] = rgbe[2] * f;
}

// One channel to 8 bits: 255 from 1.0 up, truncated below. Negative and
// not-a-number values (from a zero, negative or unreadable exposure) give 0.
unsigned to_byte(float v)
{
    float s = v * 255;
    if (s > 255) {
        return 255;
    }
    if (!(s > 0)) {
        return 0;
    }
    return static_cast<unsigned>(s);
}

// Where decoded pixels go: each one is converted to a pixel word as soon as
// it is read, so no floating-point copy of the image is ever held.
struct PixelSink {
    uint32_t *out;
    float factor;  // the exposure factor

    void put(const unsigned char *rgbe)
    {
        float c[3];
        rgbe_to_float(rgbe, c);
        *out++ = pack_pixel(to_byte(factor * c[0]), to_byte(factor * c[1]), to_byte(factor * c[2]), 255);
    }
};

// Reads `count` flat pixels.
int read_flat(FILE *fp, PixelSink *sink, size_t count)
{
    unsigned char buf[4 * 256];
    while (count > 0) {
        size_t n = count < 256 ? count : 256;
        if (std::fread(buf, 4, n, fp) != n) {
            return rgbe_error(rgbe_read_error, nullptr);
        }
        for (size_t i = 0; i < n; i++) {
            sink->put(buf + 4 * i);
        }
        count -= n;
    }
    return 0;
}

// Standard Radiance run-length scanlines (each plane coded separately).
int read_rle(FILE *fp, PixelSink *sink, int width, int height)
{
    if (width < 8 || width > 0x7fff) {
        return read_flat(fp, sink, size_t(width) * size_t(height));
    }
    unsigned char *scan = nullptr;
    for (int y = 0; y < height; y++) {
        unsigned char rgbe[4];
        if (std::fread(rgbe, 1, 4, fp) != 4) {
            std::free(scan);
            return rgbe_error(rgbe_read_error, nullptr);
        }
        if (rgbe[0] != 2 || rgbe[1] != 2 || (rgbe[2] & 0x80)) {
            // Not run-length encoded: these four bytes are the next pixel and
            // the rest of the image follows flat.
            std::free(scan);
            sink->put(rgbe);
            size_t left = size_t(width) * size_t(height - y) - 1;
            return read_flat(fp, sink, left);
        }
        if ((int(rgbe[2]) << 8 | int(rgbe[3])) != width) {
            std::free(scan);
            return rgbe_error(rgbe_format_error, "wrong scanline width");
        }
        if (!scan) {
            scan = static_cast<unsigned char *>(std::malloc(4 * size_t(width)));
            if (!scan) {
                return rgbe_error(rgbe_memory_error, "unable to allocate buffer space");
            }
        }
        for (int plane = 0; plane < 4; plane++) {
            unsigned char *ptr = scan + size_t(plane) * size_t(width);
            unsigned char *const end = ptr + width;
            while (ptr < end) {
                unsigned char pkt[2];
                if (std::fread(pkt, 1, 2, fp) != 2) {
                    std::free(scan);
                    return rgbe_error(rgbe_read_error, nullptr);
                }
                size_t room = size_t(end - ptr);
                if (pkt[0] > 128) {
                    size_t count = pkt[0] - 128u;
                    if (count > room) {
                        std::free(scan);
                        return rgbe_error(rgbe_format_error, "bad scanline data");
                    }
                    std::memset(ptr, pkt[1], count);
                    ptr += count;
                } else {
                    size_t count = pkt[0];
                    if (count == 0 || count > room) {
                        std::free(scan);
                        return rgbe_error(rgbe_format_error, "bad scanline data");
                    }
                    *ptr++ = pkt[1];
                    if (count > 1 && std::fread(ptr, 1, count - 1, fp) != count - 1) {
                        std::free(scan);
                        return rgbe_error(rgbe_read_error, nullptr);
                    }
                    ptr += count - 1;
                }
            }
        }
        for (int x = 0; x < width; x++) {
            unsigned char px[4] = {scan[x], scan[x + width], scan[x + 2 * width], scan[x + 3 * width]};
            sink->put(px);
        }
    }
    std::free(scan);
    return 0;
}

}  // namespace

int rgbe_error(int code, const char *msg)
{
    if (probing) {
        return -1;
    }
    switch (code) {
    case rgbe_read_error: report("RGBE read error: %s\n", std::strerror(errno)); break;
    case rgbe_write_error: report("RGBE write error: %s\n", std::strerror(errno)); break;
    case rgbe_format_error: report("RGBE bad file format: %s\n", msg); break;
    default: report("RGBE error: %s\n", msg); break;
    }
    return -1;
}

int rgbe_read_header(FILE *fp, int *width, int *height, rgbe_header_info *info)
{
    char buf[128];
    if (info) {
        info->valid = 0;
        info->programtype[0] = 0;
        info->gamma = 1.0f;
        info->exposure = 1.0f;
    }
    if (!std::fgets(buf, sizeof buf, fp)) {
        return rgbe_error(rgbe_read_error, nullptr);
    }
    if (buf[0] == '#' && buf[1] == '?') {
        if (info) {
            info->valid |= RGBE_VALID_PROGRAMTYPE;
            int i = 0;
            for (; i < 15 && buf[i + 2] && !is_wspace(buf[i + 2]); i++) {
                info->programtype[i] = buf[i + 2];
            }
            info->programtype[i] = 0;
        }
        if (!std::fgets(buf, sizeof buf, fp)) {
            return rgbe_error(rgbe_read_error, nullptr);
        }
    }
    for (;;) {
        if (buf[0] == 0 || buf[0] == '\n') {
            return rgbe_error(rgbe_format_error, "no FORMAT specifier found");
        }
        if (std::strcmp(buf, "FORMAT=32-bit_rle_rgbe\n") == 0) {
            break;
        }
        float v;
        if (info && match_float(buf, "GAMMA=", &v)) {
            info->gamma = v;
            info->valid |= RGBE_VALID_GAMMA;
        } else if (info && match_float(buf, "EXPOSURE=", &v)) {
            info->exposure = v;
            info->valid |= RGBE_VALID_EXPOSURE;
        }
        if (!std::fgets(buf, sizeof buf, fp)) {
            return rgbe_error(rgbe_read_error, nullptr);
        }
    }
    if (!std::fgets(buf, sizeof buf, fp)) {
        return rgbe_error(rgbe_read_error, nullptr);
    }
    if (std::strcmp(buf, "\n") != 0) {
        return rgbe_error(rgbe_format_error, "missing blank line after FORMAT specifier");
    }
    if (!std::fgets(buf, sizeof buf, fp)) {
        return rgbe_error(rgbe_read_error, nullptr);
    }
    if (scan_size(buf, height, width) < 2) {
        return rgbe_error(rgbe_format_error, "missing image size specifier");
    }
    return 0;
}

int check_rgbe(FILE *fp)
{
    int w, h;
    rgbe_header_info info;
    return rgbe_read_header(fp, &w, &h, &info) == 0;
}

void *load_rgbe(FILE *fp, int *xsz, int *ysz)
{
    int width = 0, height = 0;
    rgbe_header_info info;
    if (std::fseek(fp, 0, SEEK_SET) != 0 || rgbe_read_header(fp, &width, &height, &info) != 0) {
        report("failed to read rgbe header\n");
        return nullptr;
    }
    float factor = 1.0f;
    if (info.valid & RGBE_VALID_EXPOSURE) {
        factor = static_cast<float>(1.0 / double(info.exposure));
    }

    // The size is refused (with the reason) before anything is allocated,
    // and so is a file too short to hold that many pixels in any coding:
    // at best a run-length scanline is its 4-byte start and one 2-byte run
    // of 127 per plane.
    if (!image_size_ok(width, height)) {
        return nullptr;
    }
    const long long least_per_line =
        width >= 8 && width <= 0x7fff ? 4 + 8 * ((static_cast<long long>(width) + 126) / 127) : 4LL * width;
    const long long left = bytes_left(fp);
    if (left >= 0 && left / least_per_line < height) {
        report("RGBE read error: the file ends before its %d x %d pixels\n", width, height);
        report("rgbe_read_pixels_rle failed\n");
        return nullptr;
    }
    uint32_t *pixels = alloc_pixels(width, height, false);
    if (!pixels) {
        report("memory allocation failed\n");
        return nullptr;
    }
    PixelSink sink = {pixels, factor};
    if (read_rle(fp, &sink, width, height) != 0) {
        report("rgbe_read_pixels_rle failed\n");
        std::free(pixels);
        return nullptr;
    }
    *xsz = width;
    *ysz = height;
    return pixels;
}

int save_rgbe(FILE *, void *, int, int) { return -1; }

}  // namespace qimra
