// libqimra front end: format probing on load, format choice on save.
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <string>

#include <safeopen/safeopen.h>

#include "image_impl.h"

const int _qimra_rshift = 16;
const int _qimra_gshift = 8;
const int _qimra_bshift = 0;
const int _qimra_ashift = 24;

namespace qimra {

const char *const suffix_list[7] = {"", ".png", ".jpg", ".tga", ".ppm", ".rgbe", nullptr};

const fmt_ops fmt_func[7] = {
    {nullptr, nullptr, nullptr},     {check_png, load_png, save_png}, {check_jpeg, load_jpeg, save_jpeg},
    {check_tga, load_tga, save_tga}, {check_ppm, load_ppm, save_ppm}, {check_rgbe, load_rgbe, save_rgbe},
    {nullptr, nullptr, nullptr},
};

const char *const fmt_names[7] = {"", "PNG", "JPEG", "TGA", "PPM", "RGBE", nullptr};

bool probing = false;
const char *loading_file = nullptr;

namespace {

char detail[200];

// The largest image the current load accepts (0: no limit besides
// QIMRA_MAX_PIXELS).
long long limit_w, limit_h;

}  // namespace

void set_load_detail(const char *msg) { std::snprintf(detail, sizeof detail, "%s", msg ? msg : ""); }

const char *load_detail() { return detail; }

bool size_within_limit(long long w, long long h)
{
    return (limit_w <= 0 || w <= limit_w) && (limit_h <= 0 || h <= limit_h);
}

long long limit_width() { return limit_w; }
long long limit_height() { return limit_h; }

void report(const char *fmt, ...)
{
    char msg[400];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(msg, sizeof msg, fmt, ap);
    va_end(ap);
    if (loading_file) {
        std::fprintf(stderr, "%s: %s", loading_file, msg);
    } else {
        std::fputs(msg, stderr);
    }
}

}  // namespace qimra

using namespace qimra;

namespace {

// Probes and loads like load_image_stream, and reports a failure the codec
// or its library explained, or a file of no known format, naming the file.
void *load_named(FILE *fp, const char *fname, int *xsz, int *ysz)
{
    set_load_detail(nullptr);
    for (int i = 1; fmt_func[i].check; i++) {
        probing = true;
        int is_fmt = fmt_func[i].check(fp);
        probing = false;
        if (is_fmt) {
            loading_file = fname;
            void *pixels = fmt_func[i].load(fp, xsz, ysz);
            loading_file = nullptr;
            if (load_detail()[0]) {
                std::fprintf(stderr, "Image loading %s: %s as %s: %s\n", pixels ? "warning" : "error", fname,
                             fmt_names[i], load_detail());
            }
            return pixels;
        }
    }
    unsigned char sig[2] = {0, 0};
    bool jpeg_like =
        std::fseek(fp, 0, SEEK_SET) == 0 && std::fread(sig, 1, 2, fp) == 2 && sig[0] == 0xff && sig[1] == 0xd8;
    if (jpeg_like) {
        std::fprintf(stderr, "Image loading error: %s is a JPEG file without a JFIF header, which is not read\n",
                     fname);
    } else {
        std::fprintf(stderr, "Image loading error: %s is not an image of a known format\n", fname);
    }
    return nullptr;
}

}  // namespace

void *load_image_stream(FILE *fp, int *xsz, int *ysz)
{
    // The probes run one after the other on the same stream; each one
    // positions the stream itself where it needs to.
    for (int i = 1; fmt_func[i].check; i++) {
        if (fmt_func[i].check(fp)) {
            return fmt_func[i].load(fp, xsz, ysz);
        }
    }
    return nullptr;
}

void *load_image(const char *fname, int *xsz, int *ysz)
{
    // Only regular files, opened without waiting: a FIFO or a device named
    // like an image cannot hang the caller.
    std::string why;
    FILE *fp = safeopen::open_read(fname, &why);
    if (!fp) {
        if (errno == EINVAL) {
            std::fprintf(stderr, "Image loading error: %s %s\n", fname, why.c_str());
        } else {
            std::fprintf(stderr, "Image loading error: could not open file %s\n", fname);
        }
        return nullptr;
    }
    void *pixels = load_named(fp, fname, xsz, ysz);
    std::fclose(fp);
    return pixels;
}

void *load_image_within(const char *fname, int max_w, int max_h, int *xsz, int *ysz)
{
    limit_w = max_w > 0 ? max_w : 1;
    limit_h = max_h > 0 ? max_h : 1;
    void *pixels = load_image(fname, xsz, ysz);
    limit_w = limit_h = 0;
    return pixels;
}

void *load_image_stream_within(FILE *fp, int max_w, int max_h, int *xsz, int *ysz)
{
    limit_w = max_w > 0 ? max_w : 1;
    limit_h = max_h > 0 ? max_h : 1;
    void *pixels = load_image_stream(fp, xsz, ysz);
    limit_w = limit_h = 0;
    return pixels;
}

int save_image(const char *fname, void *pixels, int xsz, int ysz, unsigned int fmt)
{
    if (fmt == QIMRA_FMT_AUTO) {
        const char *dot = std::strrchr(fname, '.');
        if (dot) {
            for (unsigned i = 1; i <= 5; i++) {
                if (std::strcmp(dot, suffix_list[i]) == 0) {
                    fmt = i;
                    break;
                }
            }
        }
        if (fmt == QIMRA_FMT_AUTO) {
            std::fprintf(stderr, "Image saving error: failed to infer filetype (unknown suffix in %s)\n", fname);
            return -1;
        }
    }
    if (fmt > 5) {
        std::fprintf(stderr, "Image saving error: error saving %s, invalid format specification\n", fname);
        return -1;
    }
    std::string why;
    FILE *fp = safeopen::open_write(fname, &why);
    if (!fp) {
        if (errno == EINVAL) {
            std::fprintf(stderr, "Image saving error: %s %s\n", fname, why.c_str());
        } else {
            std::fprintf(stderr, "Image saving error: could not open file %s for writing\n", fname);
        }
        return -1;
    }
    int res = fmt_func[fmt].save(fp, pixels, xsz, ysz);
    // Data still buffered in the stream is written by fclose; a failure
    // there is a failed save too.
    if (std::fclose(fp) != 0) {
        res = -1;
    }
    return res;
}

void free_image(void *img) { std::free(img); }
