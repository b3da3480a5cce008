// JPEG reader on libjpeg (interface 62); the writer is not implemented.
//
// libjpeg reports fatal errors through error_exit, which must not return.
// Ours prints the library's message and jumps back into load_jpeg, which
// releases everything and returns null. load_jpeg therefore holds no C++
// objects with destructors, and its locals changed after setjmp are volatile.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#include "image_impl.h"

namespace qimra {

namespace {

struct jpeg_error_jump {
    jpeg_error_mgr mgr;  // first member: libjpeg hands back a pointer to it
    std::jmp_buf where;
};

// The library's messages (errors and the first warning) go to the front
// end, which prints them with the file name.
void record_message(j_common_ptr cinfo)
{
    char buf[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, buf);
    set_load_detail(buf);
}

void error_exit_jump(j_common_ptr cinfo)
{
    (*cinfo->err->output_message)(cinfo);
    jpeg_error_jump *err = reinterpret_cast<jpeg_error_jump *>(cinfo->err);
    std::longjmp(err->where, 1);
}

// Every scan of a progressive file is a pass over the whole coefficient
// image, so a small file of thousands of tiny scans costs seconds to
// minutes. Real files have a few dozen at most.
// On top of that, all scans together may visit at most 2^26 blocks (a few
// hundred scans of the largest image allowed), so the work stays bounded
// for every size.
constexpr int max_scans = 1000;
constexpr long long max_scan_blocks = 1LL << 26;

struct scan_limit {
    jpeg_progress_mgr mgr;  // first member: libjpeg hands back a pointer to it
    int allowed;
};

void limit_scans(j_common_ptr cinfo)
{
    if (!cinfo->is_decompressor) {
        return;
    }
    j_decompress_ptr d = reinterpret_cast<j_decompress_ptr>(cinfo);
    const int allowed = reinterpret_cast<scan_limit *>(cinfo->progress)->allowed;
    if (d->input_scan_number > allowed) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "load_jpeg: more than %d scans, giving up", allowed);
        set_load_detail(buf);
        jpeg_error_jump *err = reinterpret_cast<jpeg_error_jump *>(cinfo->err);
        std::longjmp(err->where, 1);
    }
}

}  // namespace

int check_jpeg(FILE *fp)
{
    unsigned char b[10];
    if (std::fseek(fp, 0, SEEK_SET) != 0 || std::fread(b, 1, 10, fp) != 10) {
        return 0;
    }
    return b[0] == 0xff && b[1] == 0xd8 && b[2] == 0xff && b[3] == 0xe0 && b[7] == 'F' && b[8] == 'I' && b[9] == 'F';
}

void *load_jpeg(FILE *fp, int *xsz, int *ysz)
{
    jpeg_decompress_struct cinfo;
    jpeg_error_jump jerr;
    unsigned char *volatile line = nullptr;
    uint32_t *volatile pixels = nullptr;

    cinfo.err = jpeg_std_error(&jerr.mgr);
    jerr.mgr.error_exit = error_exit_jump;
    jerr.mgr.output_message = record_message;
    if (setjmp(jerr.where)) {
        jpeg_destroy_decompress(&cinfo);
        std::free(line);
        std::free(pixels);
        return nullptr;
    }
    jpeg_create_decompress(&cinfo);
    // libjpeg's own pools (the whole coefficient image of a progressive
    // file among them) are bounded like every decoder's working memory.
    cinfo.mem->max_memory_to_use = static_cast<long>(decoder_memory_max);
    scan_limit progress = {};
    progress.mgr.progress_monitor = limit_scans;
    progress.allowed = max_scans;
    cinfo.progress = &progress.mgr;
    std::fseek(fp, 0, SEEK_SET);
    jpeg_stdio_src(&cinfo, fp);
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;

    const JDIMENSION width = cinfo.image_width;
    const JDIMENSION height = cinfo.image_height;
    // The frame header's size is checked before jpeg_start_decompress
    // allocates anything for it.
    if (!image_size_ok(width, height)) {
        jpeg_destroy_decompress(&cinfo);
        return nullptr;
    }
    const long long blocks =
        ((static_cast<long long>(width) + 7) / 8) * ((static_cast<long long>(height) + 7) / 8) * cinfo.num_components;
    if (blocks > 0 && max_scan_blocks / blocks < max_scans) {
        progress.allowed = static_cast<int>(max_scan_blocks / blocks);
    }
    line = static_cast<unsigned char *>(std::malloc(size_t(width) * 3));
    pixels = alloc_pixels(width, height, false);
    if (!line || !pixels) {
        set_load_detail("out of memory for the pixels");
        jpeg_destroy_decompress(&cinfo);
        std::free(line);
        std::free(pixels);
        return nullptr;
    }

    jpeg_start_decompress(&cinfo);
    if (cinfo.output_width != width || cinfo.output_height != height || cinfo.output_components != 3) {
        jpeg_destroy_decompress(&cinfo);
        std::free(line);
        std::free(pixels);
        return nullptr;
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = line;
        if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) {
            break;  // a stdio source never suspends; do not spin if it did
        }
        uint32_t *dst = pixels + size_t(cinfo.output_scanline - 1) * width;
        for (JDIMENSION x = 0; x < width; x++) {
            dst[x] = pack_pixel(line[3 * x], line[3 * x + 1], line[3 * x + 2], 255);
        }
    }
    if (cinfo.output_scanline < cinfo.output_height) {
        jpeg_destroy_decompress(&cinfo);
        std::free(line);
        std::free(pixels);
        return nullptr;
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::free(line);
    *xsz = static_cast<int>(width);
    *ysz = static_cast<int>(height);
    return pixels;
}

int save_jpeg(FILE *, void *, int, int)
{
    std::fprintf(stderr, "saving jpeg files is not implemented yet\n");
    return -1;
}

}  // namespace qimra
