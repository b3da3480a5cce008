// Helpers shared by the image library tests: scratch files in the test's
// working directory (the build tree), byte buffers and stderr capture.
#ifndef QIMRA_IMAGE_TEST_UTIL_H
#define QIMRA_IMAGE_TEST_UTIL_H

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "qimra/image.h"

namespace qimra_test {

using Bytes = std::vector<unsigned char>;

// Folder for generated files, created on first use.
std::string scratch_dir();
// A path in scratch_dir() for `name`, private to the running test.
std::string scratch(const std::string &name);

void write_file(const std::string &path, const Bytes &data);
void write_file(const std::string &path, const std::string &data);
Bytes read_file(const std::string &path);

// Owning pixel buffer as returned by load_image.
struct Loaded {
    std::unique_ptr<uint32_t, void (*)(void *)> pixels{nullptr, free_image};
    int w = -1;
    int h = -1;
    std::string err;   // what the loader printed on standard error
    std::string file;  // the file loaded

    // The readers' own messages as a named load prints them: every line
    // after "<file>: ".
    std::string said(const std::string &lines) const;
    // The front end's line for a load refused for `why` by the `fmt` reader.
    std::string refused(const std::string &fmt, const std::string &why) const
    {
        return "Image loading error: " + file + " as " + fmt + ": " + why + "\n";
    }

    explicit operator bool() const { return pixels != nullptr; }
    uint32_t at(int x, int y) const { return pixels.get()[size_t(y) * size_t(w) + size_t(x)]; }
    std::vector<uint32_t> all() const
    {
        return pixels ? std::vector<uint32_t>(pixels.get(), pixels.get() + size_t(w) * size_t(h))
                      : std::vector<uint32_t>();
    }
};

// load_image on a file, capturing standard error.
Loaded load(const std::string &path);
// Writes `data` to a scratch file `name` and loads it.
Loaded load_bytes(const std::string &name, const Bytes &data);
Loaded load_bytes(const std::string &name, const std::string &data);

// Result and standard error of save_image.
struct Saved {
    int result;
    std::string err;
};
Saved save(const std::string &path, const std::vector<uint32_t> &pixels, int w, int h, unsigned fmt);

inline uint32_t argb(unsigned a, unsigned r, unsigned g, unsigned b)
{
    return (uint32_t(a) << 24) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
}

// A w x h test picture with distinct, varied channel values (alpha 255
// unless `alpha`).
std::vector<uint32_t> test_picture(int w, int h, bool alpha = false);

// An open FILE over bytes (read-only), for the internal probes.
struct MemFile {
    Bytes data;
    FILE *fp = nullptr;
    explicit MemFile(const Bytes &d);
    explicit MemFile(const std::string &s);
    ~MemFile();
    MemFile(const MemFile &) = delete;
    MemFile &operator=(const MemFile &) = delete;
};

}  // namespace qimra_test

#endif
