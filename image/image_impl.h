// Private interface of libqimra: codec table, codec operations and helpers.
#ifndef QIMRA_IMAGE_IMPL_H
#define QIMRA_IMAGE_IMPL_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "qimra/image.h"

namespace qimra {

using check_func = int (*)(FILE *fp);
using load_func = void *(*)(FILE *fp, int *xsz, int *ysz);
using save_func = int (*)(FILE *fp, void *pixels, int xsz, int ysz);

struct fmt_ops {
    check_func check;
    load_func load;
    save_func save;
};

// Indexed by format code; entry 0 is empty, the last one ends the table.
extern const char *const suffix_list[7];
extern const fmt_ops fmt_func[7];

int check_png(FILE *fp);
void *load_png(FILE *fp, int *xsz, int *ysz);
int save_png(FILE *fp, void *pixels, int xsz, int ysz);

int check_jpeg(FILE *fp);
void *load_jpeg(FILE *fp, int *xsz, int *ysz);
int save_jpeg(FILE *fp, void *pixels, int xsz, int ysz);

int check_tga(FILE *fp);
void *load_tga(FILE *fp, int *xsz, int *ysz);
int save_tga(FILE *fp, void *pixels, int xsz, int ysz);

int check_ppm(FILE *fp);
void *load_ppm(FILE *fp, int *xsz, int *ysz);
int save_ppm(FILE *fp, void *pixels, int xsz, int ysz);

int check_rgbe(FILE *fp);
void *load_rgbe(FILE *fp, int *xsz, int *ysz);
int save_rgbe(FILE *fp, void *pixels, int xsz, int ysz);

// PPM header token reader: reads one white-space separated token (comments
// starting with '#' handled) into buf (at most bsize - 1 characters plus the
// terminator), skips the white space after it and returns the token length.
int read_to_wspace(FILE *fp, char *buf, int bsize);

struct rgbe_header_info {
    int valid;             // bit 0 programtype, bit 1 gamma, bit 2 exposure
    char programtype[16];  // the word after "#?" on the first line
    float gamma;           // read, not applied
    float exposure;        // pixel values are divided by it
};
enum { RGBE_VALID_PROGRAMTYPE = 1, RGBE_VALID_GAMMA = 2, RGBE_VALID_EXPOSURE = 4 };
enum { rgbe_read_error = 0, rgbe_write_error = 1, rgbe_format_error = 2, rgbe_memory_error = 3 };

// Parses a Radiance header from the current position; 0 or -1 (message
// printed through rgbe_error).
int rgbe_read_header(FILE *fp, int *width, int *height, rgbe_header_info *info);
// Prints the message for `code` (with `msg`) on standard error; returns -1.
int rgbe_error(int code, const char *msg);

// What went wrong inside the last load, for the front end's message: a
// reader or a codec library's error handler records it (the text is
// copied, at most 199 characters); load_image clears it before each load.
void set_load_detail(const char *msg);
const char *load_detail();
// Set while the front end probes a file: the probes report nothing.
extern bool probing;
// The file load_image is reading (null for a stream load).
extern const char *loading_file;

// A reader's own message on standard error, after "<file>: " when a named
// file is being loaded, so that every message says which file it is about.
void report(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

// Working memory one decoder may take on top of the pixel buffer (libpng's
// allocations, libjpeg's pools). With the pixel cap this keeps any load
// under 64 MiB.
constexpr size_t decoder_memory_max = size_t(32) << 20;

// Little-endian integers. read_int16 returns 0 bits for bytes past the end
// of the file (check feof); the writers return 0 or -1.
uint16_t read_int16(FILE *fp);
int write_int16(FILE *fp, uint16_t v);
int write_int32(FILE *fp, uint32_t v);

// The bytes from the stream's position to its end, or -1 when the stream
// cannot tell (the position is kept). Readers compare it with what the
// header promises before allocating for it.
long long bytes_left(FILE *fp);

// False when w x h exceeds the limit of the current load_image_within;
// the limit's sides (0: none).
bool size_within_limit(long long w, long long h);
long long limit_width();
long long limit_height();

// True when a w x h image can be held: both positive, w * h at most
// QIMRA_MAX_PIXELS (no overflow whatever the inputs) and within the limit
// of the current load_image_within. A refusal is recorded as the load's
// detail (see set_load_detail), which says the size and the limit.
bool image_size_ok(long long w, long long h);
// A new w x h pixel buffer (zero-filled when `zero`), or null when the size
// is refused by image_size_ok or the allocation fails (the caller reports
// a failed allocation).
uint32_t *alloc_pixels(long long w, long long h, bool zero);

inline uint32_t pack_pixel(unsigned r, unsigned g, unsigned b, unsigned a)
{
    return (uint32_t(a & 0xffu) << _qimra_ashift) | (uint32_t(r & 0xffu) << _qimra_rshift) |
           (uint32_t(g & 0xffu) << _qimra_gshift) | (uint32_t(b & 0xffu) << _qimra_bshift);
}
inline unsigned chan(uint32_t p, int shift) { return (p >> shift) & 0xffu; }

}  // namespace qimra

#endif
