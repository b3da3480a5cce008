// Size checks and pixel buffer allocation shared by the readers.
#include <cstdio>
#include <cstdlib>

#include "image_impl.h"

namespace qimra {

// Both limits are inclusive: with no tighter per-load limit, 2048 x 2048 (4194304 pixels) passes
// and 2049 x 2048 is refused.
bool image_size_ok(long long w, long long h)
{
    char why[160];
    if (w <= 0 || h <= 0) {
        std::snprintf(why, sizeof why, "the image is %lld x %lld pixels: it has no pixels", w, h);
    } else if (!size_within_limit(w, h)) {
        std::snprintf(why, sizeof why, "the image is %lld x %lld pixels, larger than the %lld x %lld allowed here", w,
                      h, limit_width(), limit_height());
        // Each factor is at most QIMRA_MAX_PIXELS before multiplying, so the
        // product stays far inside long long.
    } else if (w > QIMRA_MAX_PIXELS || h > QIMRA_MAX_PIXELS || w * h > QIMRA_MAX_PIXELS) {
        std::snprintf(why, sizeof why, "the image is %lld x %lld pixels, more than the %lld pixels allowed", w, h,
                      QIMRA_MAX_PIXELS);
    } else {
        return true;
    }
    // While probing, a refusal is told by the return value alone and the load detail keeps what it
    // had.
    if (!probing) {
        set_load_detail(why);
    }
    return false;
}

// Puts the stream back where it was. If the second ftell fails, end is -1, which is below here, so
// that case also yields -1.
long long bytes_left(FILE *fp)
{
    const long here = std::ftell(fp);
    if (here < 0 || std::fseek(fp, 0, SEEK_END) != 0) {
        return -1;
    }
    const long end = std::ftell(fp);
    if (std::fseek(fp, here, SEEK_SET) != 0 || end < here) {
        return -1;
    }
    return end - here;
}

uint32_t *alloc_pixels(long long w, long long h, bool zero)
{
    if (!image_size_ok(w, h)) {
        return nullptr;
    }
    // The check above caps n at 2^22, so n * 4 is at most 16 MiB and cannot overflow size_t.
    size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
    // Without zero the pixels are indeterminate until the caller writes them.
    void *p = zero ? std::calloc(n, sizeof(uint32_t)) : std::malloc(n * sizeof(uint32_t));
    return static_cast<uint32_t *>(p);
}

}  // namespace qimra
