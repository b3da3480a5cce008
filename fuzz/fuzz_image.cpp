// libFuzzer target: every input is offered to the image loader as a file
// (a read-only memory stream), so all probes and readers see it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "qimra/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0) {
        return 0;  // fmemopen refuses an empty buffer; the tests cover empty files
    }
    std::vector<unsigned char> copy(data, data + size);
    FILE *fp = fmemopen(copy.data(), size, "rb");
    if (!fp) {
        return 0;
    }
    int w = -1, h = -1;
    void *pixels = load_image_stream(fp, &w, &h);
    if (pixels) {
        // Touch every pixel so that a short buffer shows up under ASan.
        const uint32_t *p = static_cast<const uint32_t *>(pixels);
        uint32_t acc = 0;
        for (size_t i = 0, n = size_t(w) * size_t(h); i < n; i++) {
            acc ^= p[i];
        }
        volatile uint32_t sink = acc;
        (void)sink;
        free_image(pixels);
    }
    std::fclose(fp);
    return 0;
}
