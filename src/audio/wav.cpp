/*
 * Reads a WAV file into memory and walks its chunks to pull out the samples. Unknown chunks are
 * skipped, a format chunk must come before the data, and the first data chunk ends the walk. On
 * failure a short reason goes to *why, which sound_open prints after the file name.
 */
#include "wav.h"

#include <safeopen/safeopen.h>

#include <cstdio>
#include <cstring>

namespace {

// The top byte is widened first: shifted as an int, a value of 128 or more would not fit.
uint32_t le32(const unsigned char *p) { return p[0] | (p[1] << 8) | (p[2] << 16) | ((uint32_t)p[3] << 24); }
unsigned le16(const unsigned char *p) { return p[0] | (p[1] << 8); }

}  // namespace

bool parse_wav(const std::vector<unsigned char> &bytes, std::vector<int16_t> *samples, std::string *why)
{
    const size_t n = bytes.size();
    const unsigned char *b = bytes.data();
    if (n < 12 || memcmp(b, "RIFF", 4) != 0 || memcmp(b + 8, "WAVE", 4) != 0) {
        *why = "not a WAV file";
        return false;
    }
    bool have_fmt = false;
    size_t at = 12;
    while (n - at >= 8) {
        const uint32_t size = le32(b + at + 4);
        const size_t body = at + 8;
        if (size > n - body) {
            *why = "cut short";
            return false;
        }
        if (memcmp(b + at, "fmt ", 4) == 0) {
            // The size is tested first because the fields read here reach up to byte 15 of the
            // chunk.
            if (size < 16 || le16(b + body) != 1 || le16(b + body + 2) != 1 ||
                le32(b + body + 4) != (uint32_t)sound_rate || le16(b + body + 14) != 16) {
                *why = "not 16-bit mono PCM at 22050 Hz";
                return false;
            }
            have_fmt = true;
        } else if (memcmp(b + at, "data", 4) == 0) {
            if (!have_fmt) {
                *why = "no format before the samples";
                return false;
            }
            // An odd last byte is dropped: a size of 5 gives 2 samples.
            samples->resize(size / 2);
            for (size_t i = 0; i < size / 2; i++) {
                (*samples)[i] = (int16_t)(uint16_t)le16(b + body + 2 * i);
            }
            return true;
        }
        at = body + size + (size & 1);
    }
    *why = "no samples";
    return false;
}

bool load_wav(const char *fname, std::vector<int16_t> *samples, std::string *why)
{
    // The effects are a few kilobytes each; 4 MiB is far beyond any of them.
    std::vector<unsigned char> bytes;
    if (!safeopen::read_all(fname, 1u << 22, &bytes, why)) {
        return false;
    }
    return parse_wav(bytes, samples, why);
}
