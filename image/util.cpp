// Size checks and pixel buffer allocation shared by the readers.
#include <cstdlib>

#include "image_impl.h"

namespace qimra {

bool image_size_ok(long long w, long long h)
{
    // Each factor is at most QIMRA_MAX_PIXELS before multiplying, so the
    // product stays far inside long long.
    return w > 0 && h > 0 && w <= QIMRA_MAX_PIXELS && h <= QIMRA_MAX_PIXELS && w * h <= QIMRA_MAX_PIXELS &&
           size_within_limit(w, h);
}

uint32_t *alloc_pixels(long long w, long long h, bool zero)
{
    if (!image_size_ok(w, h)) {
        return nullptr;
    }
    size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
    void *p = zero ? std::calloc(n, sizeof(uint32_t)) : std::malloc(n * sizeof(uint32_t));
    return static_cast<uint32_t *>(p);
}

}  // namespace qimra
