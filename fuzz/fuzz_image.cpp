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
        // Touch both ends of the buffer, so that a short one shows up under
        // ASan (walking all of a large image would slow the fuzzer down).
        const uint32_t *p = static_cast<const uint32_t *>(pixels);
        const size_t n = size_t(w) * size_t(h);
        volatile uint32_t sink = p[0] ^ p[n - 1];
        (void)sink;
        free_image(pixels);
    }
    std::fclose(fp);
    return 0;
}
