// Per-scanline tables of the rasterizer, rebuilt for every frame-buffer size.
// They live in the context record (state.ras).
#include <cstdlib>

#include "context.h"

void gl_rasterizer_release()
{
    raster_tables &t = state.ras;
    std::free(t.left_edge);
    std::free(t.right_edge);
    std::free(t.scanline_offset);
    t.left_edge = nullptr;
    t.right_edge = nullptr;
    t.scanline_offset = nullptr;
    t.xres = 0;
    t.yres = 0;
}

int gl_rasterizer_setup(frame_buffer *fbuf)
{
    raster_tables &t = state.ras;
    t.fb = fbuf;
    gl_rasterizer_release();
    if (!fbuf || fbuf->x <= 0 || fbuf->y <= 0 || !fbuf->color_buffer) return fbuf ? 0 : -1;
    // Row offsets are ints: refuse sizes whose last offset would not fit.
    if (static_cast<int64_t>(fbuf->x) * fbuf->y > INT32_MAX) return -1;
    size_t rows = static_cast<size_t>(fbuf->y);
    t.left_edge = static_cast<edge *>(std::calloc(rows, sizeof(edge)));
    t.right_edge = static_cast<edge *>(std::calloc(rows, sizeof(edge)));
    t.scanline_offset = static_cast<int *>(std::malloc(rows * sizeof(int)));
    if (!t.left_edge || !t.right_edge || !t.scanline_offset) {
        gl_rasterizer_release();
        return -1;
    }
    for (int y = 0; y < fbuf->y; y++) t.scanline_offset[y] = y * fbuf->x;
    t.xres = fbuf->x;
    t.yres = fbuf->y;
    return 0;
}
