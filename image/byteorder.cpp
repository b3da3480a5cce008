// Little-endian integer reading and writing on stdio streams.
#include "image_impl.h"

namespace qimra {

uint16_t read_int16(FILE *fp)
{
    int lo = std::fgetc(fp);
    int hi = std::fgetc(fp);
    // One missing byte makes the whole value 0, even when the low byte was read.
    if (lo == EOF || hi == EOF) {
        return 0;
    }
    return static_cast<uint16_t>(unsigned(lo) | (unsigned(hi) << 8));
}

int write_int16(FILE *fp, uint16_t v)
{
    unsigned char b[2] = {static_cast<unsigned char>(v & 0xff), static_cast<unsigned char>(v >> 8)};
    return std::fwrite(b, 1, 2, fp) == 2 ? 0 : -1;
}

int write_int32(FILE *fp, uint32_t v)
{
    unsigned char b[4];
    for (int i = 0; i < 4; i++) {
        // Shifts fix the byte order on any host: 0x11223344 goes out as 44 33 22 11.
        b[i] = static_cast<unsigned char>((v >> (8 * i)) & 0xff);
    }
    // Buffered bytes can still fail to reach the file at fclose.
    return std::fwrite(b, 1, 4, fp) == 4 ? 0 : -1;
}

}  // namespace qimra
