// Per-scanline tables of the rasterizer, rebuilt for every frame-buffer size.
#include <cstdlib>

#include "context.h"

namespace vorn {
frame_buffer *fb = nullptr;
int xres = 0;
int yres = 0;
edge *left_edge = nullptr;
edge *right_edge = nullptr;
int *scanline_offset = nullptr;
}  // namespace vorn

namespace {

void release_tables() {
    std::free(left_edge);
    std::free(right_edge);
    std::free(scanline_offset);
    left_edge = nullptr;
    right_edge = nullptr;
    scanline_offset = nullptr;
    xres = 0;
    yres = 0;
}

}  // namespace

int gl_rasterizer_setup(frame_buffer *fbuf) {
    fb = fbuf;
    release_tables();
    if (!fbuf || fbuf->x <= 0 || fbuf->y <= 0 || !fbuf->color_buffer) return fbuf ? 0 : -1;
    // Row offsets are ints: refuse sizes whose last offset would not fit.
    if (static_cast<int64_t>(fbuf->x) * fbuf->y > INT32_MAX) return -1;
    size_t rows = static_cast<size_t>(fbuf->y);
    left_edge = static_cast<edge *>(std::calloc(rows, sizeof(edge)));
    right_edge = static_cast<edge *>(std::calloc(rows, sizeof(edge)));
    scanline_offset = static_cast<int *>(std::malloc(rows * sizeof(int)));
    if (!left_edge || !right_edge || !scanline_offset) {
        release_tables();
        return -1;
    }
    for (int y = 0; y < fbuf->y; y++) scanline_offset[y] = y * fbuf->x;
    xres = fbuf->x;
    yres = fbuf->y;
    return 0;
}
