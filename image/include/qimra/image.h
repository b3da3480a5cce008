// libqimra: loading and saving 32-bit images (PNG, JPEG, TGA, binary PPM,
// Radiance RGBE).
//
// Pixels are 32-bit words 0xAARRGGBB (bytes B, G, R, A in memory on a
// little-endian machine), row-major without padding, row 0 being the first
// row stored in the file. Buffers returned by the loaders belong to the
// caller, who releases them with free_image().
#ifndef QIMRA_IMAGE_H
#define QIMRA_IMAGE_H

#include <cstdio>

// Bit positions of the four 8-bit channels inside a pixel word.
extern const int _qimra_rshift;  // 16
extern const int _qimra_gshift;  // 8
extern const int _qimra_bshift;  // 0
extern const int _qimra_ashift;  // 24

// Format codes for save_image().
enum {
    QIMRA_FMT_AUTO = 0,  // choose by the file name's suffix
    QIMRA_FMT_PNG = 1,   // ".png"
    QIMRA_FMT_JPEG = 2,  // ".jpg" (saving is not implemented)
    QIMRA_FMT_TGA = 3,   // ".tga"
    QIMRA_FMT_PPM = 4,   // ".ppm"
    QIMRA_FMT_RGBE = 5   // ".rgbe" (saving is not implemented)
};

// Largest image any reader accepts, in pixels (width x height): 2^22, i.e.
// 16 MiB of pixels, for example 2048 x 2048. Larger files are refused after
// their header, with a message giving the size. Together with the bound on
// each decoder's working memory no load takes more than 64 MiB, whatever
// the file claims.
constexpr long long QIMRA_MAX_PIXELS = 1LL << 22;

// Loads the image in file `fname`, whatever its format (found by probing the
// content). Returns a new pixel buffer and sets *xsz, *ysz, or returns null.
// Only regular files are read (a FIFO or a device is refused without being
// waited on). A failure is reported on standard error with the file name:
// the file cannot be opened, is of no known format, or the codec that
// recognised it names what it found wrong.
void *load_image(const char *fname, int *xsz, int *ysz);

// The same for images of at most max_w x max_h pixels: larger ones are
// refused once their header is read, before any pixel is decoded or
// allocated, with a message naming the file, its size and the limit.
void *load_image_within(const char *fname, int max_w, int max_h, int *xsz, int *ysz);

// The same on a stream opened for binary reading and positioned at its start
// (for example a memory stream); the stream is left open. The stream loads
// print only the readers' own messages.
void *load_image_stream(FILE *fp, int *xsz, int *ysz);
void *load_image_stream_within(FILE *fp, int max_w, int max_h, int *xsz, int *ysz);

// Saves xsz x ysz pixels to `fname` in format `fmt` (QIMRA_FMT_*); with
// QIMRA_FMT_AUTO the format follows the file name's suffix (case-sensitive).
// Returns 0 on success, -1 on failure.
int save_image(const char *fname, void *pixels, int xsz, int ysz, unsigned int fmt);

// Releases a buffer returned by load_image() or load_image_stream().
void free_image(void *img);

#endif
