// libqimra front end: format probing on load, format choice on save.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "image_impl.h"

const int _qimra_rshift = 16;
const int _qimra_gshift = 8;
const int _qimra_bshift = 0;
const int _qimra_ashift = 24;

namespace qimra {

const char *const suffix_list[7] = {"", ".png", ".jpg", ".tga", ".ppm", ".rgbe", nullptr};

const fmt_ops fmt_func[7] = {
    {nullptr, nullptr, nullptr},
    {check_png, load_png, save_png},
    {check_jpeg, load_jpeg, save_jpeg},
    {check_tga, load_tga, save_tga},
    {check_ppm, load_ppm, save_ppm},
    {check_rgbe, load_rgbe, save_rgbe},
    {nullptr, nullptr, nullptr},
};

}  // namespace qimra

using namespace qimra;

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
    FILE *fp = std::fopen(fname, "rb");
    if (!fp) {
        std::fprintf(stderr, "Image loading error: could not open file %s\n", fname);
        return nullptr;
    }
    void *pixels = load_image_stream(fp, xsz, ysz);
    std::fclose(fp);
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
            std::fprintf(stderr, "Image saving error: failed to infer filetype (unknown suffix in %s)\n",
                         fname);
            return -1;
        }
    }
    if (fmt > 5) {
        std::fprintf(stderr, "Image saving error: error saving %s, invalid format specification\n", fname);
        return -1;
    }
    FILE *fp = std::fopen(fname, "wb");
    if (!fp) {
        std::fprintf(stderr, "Image saving error: could not open file %s for writing\n", fname);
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

void free_image(void *img)
{
    std::free(img);
}
