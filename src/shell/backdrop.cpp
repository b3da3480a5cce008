// The blackboard backdrop: one image kept in the frame buffer's format and
// copied into it at the start of every frame.
#include "backdrop.h"

#include "constants.h"

#include <qimra/image.h>
#include <vorn/gl.h>

#include <cstdio>

namespace {

// Larger backdrop files are refused after their header, before decoding.
const int max_backdrop_side = 1024;

ras_pixmap back_pix = {-1, -1, RAS_FMT_32, nullptr, 4, 0};
unsigned int backdrop_gen = 0;  // counts the backdrops loaded
// Descriptor over the renderer's frame buffer; owns nothing.
ras_pixmap fb_pix = {frame_width, frame_height, RAS_FMT_16, nullptr, 2, frame_bytes_per_line};

}  // namespace

void draw_backdrop()
{
    fb_pix.pixels = fglGetFrameBuffer();
    if (!fb_pix.pixels || !back_pix.pixels) return;
    // The descriptor follows the frame buffer's actual size (320 x 240 once
    // the window is open), so a resized buffer is never written past its end.
    GLint vp[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, vp);
    fb_pix.fmt = RAS_FMT_16;
    fb_pix.bytes_per_pixel = 2;
    fb_pix.width = vp[2];
    fb_pix.height = vp[3];
    fb_pix.bytes_per_line = fb_pix.bytes_per_pixel * vp[2];
    ras_set_pos(0, 0);
    ras_blit(&fb_pix, &back_pix, 0, 0, -1, -1);
}

bool backdrop_covers(int w, int h)
{
    // draw_backdrop copies the whole image, 16-bit to 16-bit, to (0, 0).
    return back_pix.pixels && back_pix.fmt == RAS_FMT_16 && back_pix.bytes_per_line > 0 && w > 0 && h > 0 &&
           back_pix.width >= w && back_pix.height >= h;
}

bool load_backdrop(const char *fname)
{
    int xsz = 0, ysz = 0;
    void *img = load_image_within(fname, max_backdrop_side, max_backdrop_side, &xsz, &ysz);
    if (!img) return false;  // the image library has said why
    ras_pixmap pix;
    ras_init_pixmap(&pix);
    ras_set_pixmap_fmt(&pix, RAS_FMT_16);
    ras_set_pixmap_pixels(&pix, xsz, ysz, RAS_FMT_32, img);
    free_image(img);
    if (!pix.pixels) {
        fprintf(stderr, "failed to load backdrop %s: out of memory for %d x %d pixels\n", fname, xsz, ysz);
        return false;
    }
    ras_destroy_pixmap(&back_pix);
    back_pix = pix;
    backdrop_gen++;
    return true;
}

unsigned int backdrop_generation() { return backdrop_gen; }
