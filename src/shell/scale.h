// Showing the fixed-size 16-bit frame in a window of any size: integer
// scales with nearest-neighbour pixels, centred with black bars, and the way
// back from a window pixel to a frame pixel.
#ifndef SCRAWLIX_SCALE_H
#define SCRAWLIX_SCALE_H

#include <cstdint>

// Where the frame goes in the window: x, y, w, h in window pixels. `scale`
// is the integer factor (w = frame width * scale), or 0 when the window is
// too small for even scale 1 and the frame is shrunk to w x h.
struct ScaleRect {
    int x, y, w, h;
    int scale;
};

// Largest scale at which src_w x src_h fits into dst_w x dst_h, centred (x
// rounded down to an even pixel so 32-bit stores stay aligned). A window
// smaller than the frame gets the largest rectangle of the frame's aspect
// that fits (scale 0), at least 1 x 1.
ScaleRect scale_fit(int src_w, int src_h, int dst_w, int dst_h);

// Default window scale on a desk_w x desk_h desktop: the largest integer
// scale that leaves room for window borders, a title bar and panels (32
// pixels across, 96 down), at least 1. An unknown desktop size (0) gives 1.
int scale_for_desktop(int src_w, int src_h, int desk_w, int desk_h);

// The frame pixel shown at window pixel (wx, wy) under r; a pointer in the
// bars is clamped to the nearest edge of the frame.
void scale_window_to_frame(const ScaleRect &r, int src_w, int src_h, int wx, int wy, int *fx, int *fy);

// Copies the src_w x src_h frame (rows src_w pixels apart) into dst (rows
// dst_pitch bytes apart) at r, nearest neighbour: window pixel (x, y) of the
// rectangle shows frame pixel (x * src_w / r.w, y * src_h / r.h). dst points
// at the window's top-left pixel; nothing outside r is written.
void scale_blit(uint8_t *dst, int dst_pitch, const ScaleRect &r, const uint16_t *src, int src_w, int src_h);

// The plain per-pixel form of scale_blit: the reference the fast paths are
// tested against.
void scale_blit_reference(uint8_t *dst, int dst_pitch, const ScaleRect &r, const uint16_t *src, int src_w, int src_h);

// Sets w x h pixels at (x, y) of dst to 0 (black): the bars.
void scale_fill_black(uint8_t *dst, int dst_pitch, int x, int y, int w, int h);

#endif
