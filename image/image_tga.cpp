// TGA codec: true-colour images, uncompressed (type 2) and run-length
// (type 10); written files carry the version-2 footer.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "image_impl.h"

namespace qimra {

namespace {

// The fields stand in file order, but the compiler may pad the struct, so load_tga and save_tga
// move them one at a time and never as a block.
struct tga_header {
    uint8_t idlen;
    uint8_t cmap_type;
    uint8_t img_type;
    uint16_t cmap_first;
    uint16_t cmap_len;
    uint8_t cmap_entry_sz;
    uint16_t img_x;
    uint16_t img_y;
    uint16_t img_width;
    uint16_t img_height;
    uint8_t img_bpp;
    uint8_t img_desc;
};

struct tga_footer {
    uint32_t ext_off;
    uint32_t devdir_off;
    char sig[18];
};

// With its terminating zero the array is 18 bytes, exactly filling tga_footer::sig.
const char tga_signature[] = "TRUEVISION-XFILE.";  // 17 characters

// End of file reads as 0, indistinguishable from a real zero byte, so the caller has to test feof
// afterwards.
uint8_t read_byte(FILE *fp)
{
    int c = std::fgetc(fp);
    return c == EOF ? 0 : static_cast<uint8_t>(c);
}

// Reads one pixel into *out; false when the file ended first.
bool read_pixel(FILE *fp, bool alpha, uint32_t *out)
{
    // Alpha is preset to 255, so a three-byte pixel comes out opaque.
    unsigned char b[4] = {0, 0, 0, 255};
    size_t n = alpha ? 4 : 3;
    if (std::fread(b, 1, n, fp) != n) {
        return false;
    }
    *out = pack_pixel(b[2], b[1], b[0], b[3]);
    return true;
}

}  // namespace

// Recognises a file by the footer signature in its last 18 bytes; the final byte is read but not
// compared. A file shorter than that fails the seek and is no match. The stream is left at its
// end, which is why load_tga rewinds first.
int check_tga(FILE *fp)
{
    char buf[18];
    if (std::fseek(fp, -18, SEEK_END) != 0 || std::fread(buf, 1, 18, fp) != 18) {
        return 0;
    }
    return std::memcmp(buf, tga_signature, 17) == 0;
}

// Returns the pixel buffer, top row first, or null with *xsz and *ysz untouched. Pixel data that
// ends early still counts as success.
void *load_tga(FILE *fp, int *xsz, int *ysz)
{
    tga_header hdr;
    if (std::fseek(fp, 0, SEEK_SET) != 0) {
        return nullptr;
    }
    hdr.idlen = read_byte(fp);
    hdr.cmap_type = read_byte(fp);
    hdr.img_type = read_byte(fp);
    hdr.cmap_first = read_int16(fp);
    hdr.cmap_len = read_int16(fp);
    hdr.cmap_entry_sz = read_byte(fp);
    hdr.img_x = read_int16(fp);
    hdr.img_y = read_int16(fp);
    hdr.img_width = read_int16(fp);
    hdr.img_height = read_int16(fp);
    hdr.img_bpp = read_byte(fp);
    hdr.img_desc = read_byte(fp);
    // One test covers the whole header, because the end-of-file flag stays set once a read has run
    // past the end.
    if (std::feof(fp)) {
        return nullptr;
    }
    if (hdr.img_type != 2 && hdr.img_type != 10) {
        report("only true color tga images supported\n");
        return nullptr;
    }
    std::fseek(fp, hdr.idlen, SEEK_CUR);
    // A true-colour file may still carry a colour map, which is skipped unused. Entry size is in
    // bits: 256 entries of 24 bits take 768 bytes.
    if (hdr.cmap_type == 1) {
        std::fseek(fp, long(hdr.cmap_entry_sz) * long(hdr.cmap_len) / 8, SEEK_CUR);
    }

    const int width = hdr.img_width;
    const int height = hdr.img_height;
    // Zero-filled: pixels a short file does not provide stay 0.
    if (!image_size_ok(width, height)) {
        return nullptr;
    }
    uint32_t *pixels = alloc_pixels(width, height, true);
    if (!pixels) {
        report("load_tga: out of memory for %d x %d pixels\n", width, height);
        return nullptr;
    }
    // Bit 5 set means the file's first row is the top one. Otherwise rows are stored bottom up:
    // with height 4, the first row read lands in row 3.
    const bool top_first = (hdr.img_desc & 0x20) != 0;
    const bool alpha = (hdr.img_desc & 0x0f) != 0;
    const bool rle = hdr.img_type == 10;

    // Run-length packets may cross row boundaries, so the packet state lives
    // across rows.
    unsigned remaining = 0;
    bool run = false;
    uint32_t last = 0;
    bool ended = false;
    for (int i = 0; i < height && !ended; i++) {
        uint32_t *row = pixels + size_t(top_first ? i : height - 1 - i) * size_t(width);
        for (int x = 0; x < width; x++) {
            if (!rle) {
                if (!read_pixel(fp, alpha, &last)) {
                    ended = true;
                    break;
                }
            } else if (remaining == 0) {
                int h = std::fgetc(fp);
                if (h == EOF || !read_pixel(fp, alpha, &last)) {
                    ended = true;
                    break;
                }
                // The low seven bits hold the packet's length minus one, and its first pixel was
                // just read. So 0x83 repeats that pixel three more times, while 0x03 is followed
                // by three further pixels.
                remaining = unsigned(h) & 0x7fu;
                run = (h & 0x80) != 0;
            } else {
                remaining--;
                // Within a run, last is simply reused; a raw packet reads a fresh pixel each time.
                if (!run && !read_pixel(fp, alpha, &last)) {
                    ended = true;
                    break;
                }
            }
            row[x] = last;
        }
    }
    *xsz = width;
    *ysz = height;
    return pixels;
}

int save_tga(FILE *fp, void *pixels, int xsz, int ysz)
{
    // The header stores each side in 16 bits, so 65535 is the largest that fits.
    if (xsz < 0 || ysz < 0 || xsz > 0xffff || ysz > 0xffff) {
        std::fprintf(stderr, "save_tga: image too large for tga (%dx%d)\n", xsz, ysz);
        return -1;
    }
    tga_header hdr = {};
    hdr.img_type = 2;
    hdr.img_width = static_cast<uint16_t>(xsz);
    hdr.img_height = static_cast<uint16_t>(ysz);
    hdr.img_bpp = 24;
    // Marks rows as top first, the buffer's own order, so pixels go out without flipping. The
    // alpha bits stay 0, which makes load_tga expect three bytes a pixel.
    hdr.img_desc = 0x20;

    std::fputc(hdr.idlen, fp);
    std::fputc(hdr.cmap_type, fp);
    std::fputc(hdr.img_type, fp);
    write_int16(fp, hdr.cmap_first);
    write_int16(fp, hdr.cmap_len);
    std::fputc(hdr.cmap_entry_sz, fp);
    write_int16(fp, hdr.img_x);
    write_int16(fp, hdr.img_y);
    write_int16(fp, hdr.img_width);
    write_int16(fp, hdr.img_height);
    std::fputc(hdr.img_bpp, fp);
    std::fputc(hdr.img_desc, fp);

    const uint32_t *pix = static_cast<const uint32_t *>(pixels);
    const size_t count = size_t(xsz) * size_t(ysz);
    for (size_t i = 0; i < count; i++) {
        std::fputc(int(chan(pix[i], _qimra_bshift)), fp);
        std::fputc(int(chan(pix[i], _qimra_gshift)), fp);
        std::fputc(int(chan(pix[i], _qimra_rshift)), fp);
    }

    // Both offsets stay 0. The footer must be written last, with sig at its end, for check_tga to
    // find it.
    tga_footer ftr = {};
    std::memcpy(ftr.sig, tga_signature, sizeof tga_signature);
    write_int32(fp, ftr.ext_off);
    write_int32(fp, ftr.devdir_off);
    std::fwrite(ftr.sig, 1, sizeof ftr.sig, fp);

    // A failed write sets the stream's error flag; buffered data is pushed
    // out here so that its failure is seen too.
    if (std::fflush(fp) != 0 || std::ferror(fp)) {
        std::fprintf(stderr, "save_tga: failed to write to file\n");
        return -1;
    }
    return 0;
}

}  // namespace qimra
