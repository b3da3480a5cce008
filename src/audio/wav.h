// Reading the effects' WAV files: PCM, 16-bit, mono, 22050 Hz only.
#ifndef SCRAWLIX_WAV_H
#define SCRAWLIX_WAV_H

#include <cstdint>
#include <string>
#include <vector>

constexpr int sound_rate = 22050;

// The samples of a WAV file's bytes; false (and *why) for anything but a
// well-formed PCM 16-bit mono 22050 Hz file. Never reads past the bytes.
bool parse_wav(const std::vector<unsigned char> &bytes, std::vector<int16_t> *samples, std::string *why);

// The same from a file, opened without waiting and only if it is a regular
// file of at most 4 MiB (*why then says "is not a regular file" or why it
// cannot be opened or read).
bool load_wav(const char *fname, std::vector<int16_t> *samples, std::string *why);

#endif
