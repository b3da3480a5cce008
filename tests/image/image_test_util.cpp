/*
 * Gives the image tests their scratch files, sample pictures and wrapped load and save calls.
 * load_bytes writes its bytes to a scratch path named after the running test and passes that path
 * to load, which runs load_image with standard error captured and returns pixels, size and
 * messages together. save puts the same capture around save_image. gtest allows one stderr capture
 * at a time, so neither may be called while another is open.
 */
#include "image_test_util.h"

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iterator>

namespace qimra_test {

std::string scratch_dir()
{
    // The static initialiser runs mkdir once per process. Its result is ignored, so a folder left
    // by an earlier or parallel run is simply reused.
    static const std::string dir = [] {
        std::string d = "qimra_scratch";
        ::mkdir(d.c_str(), 0755);
        return d;
    }();
    return dir;
}

std::string scratch(const std::string &name)
{
    // Named after the running test too: CTest runs tests in parallel.
    const testing::TestInfo *t = testing::UnitTest::GetInstance()->current_test_info();
    // Outside a running test there is no test info and the name gets no prefix.
    const std::string prefix = t ? std::string(t->test_suite_name()) + "_" + t->name() + "_" : "";
    return scratch_dir() + "/" + prefix + name;
}

void write_file(const std::string &path, const Bytes &data)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char *>(data.data()), std::streamsize(data.size()));
    // A failed ASSERT leaves only write_file; the caller goes on.
    ASSERT_TRUE(f.good()) << path;
}

void write_file(const std::string &path, const std::string &data) { write_file(path, Bytes(data.begin(), data.end())); }

Bytes read_file(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::string Loaded::said(const std::string &lines) const
{
    std::string out;
    size_t at = 0;
    while (at < lines.size()) {
        size_t end = lines.find('\n', at);
        // Steps past the newline so that it is copied too: for file "a", "x\ny" becomes "a: x\na:
        // y".
        end = end == std::string::npos ? lines.size() : end + 1;
        out += file + ": " + lines.substr(at, end - at);
        at = end;
    }
    return out;
}

Loaded load(const std::string &path)
{
    Loaded r;
    r.file = path;
    testing::internal::CaptureStderr();
    int w = -1, h = -1;
    void *p = load_image(path.c_str(), &w, &h);
    r.err = testing::internal::GetCapturedStderr();
    // Takes ownership even before the null check; after a refused load w and h stay -1.
    r.pixels.reset(static_cast<uint32_t *>(p));
    if (p) {
        r.w = w;
        r.h = h;
    }
    return r;
}

Loaded load_bytes(const std::string &name, const Bytes &data)
{
    write_file(scratch(name), data);
    return load(scratch(name));
}

Loaded load_bytes(const std::string &name, const std::string &data)
{
    return load_bytes(name, Bytes(data.begin(), data.end()));
}

Saved save(const std::string &path, const std::vector<uint32_t> &pixels, int w, int h, unsigned fmt)
{
    testing::internal::CaptureStderr();
    int res = save_image(path.c_str(), const_cast<uint32_t *>(pixels.data()), w, h, fmt);
    return Saved{res, testing::internal::GetCapturedStderr()};
}

std::vector<uint32_t> test_picture(int w, int h, bool alpha)
{
    std::vector<uint32_t> px;
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            unsigned r = unsigned(x * 37 + y * 11) & 0xff;
            unsigned g = unsigned(y * 53 + 7) & 0xff;
            unsigned b = unsigned(x * y * 5 + 200) & 0xff;
            unsigned a = alpha ? unsigned(x * 29 + y * 3 + 1) & 0xff : 255;
            px.push_back(argb(a, r, g, b));
        }
    }
    return px;
}

MemFile::MemFile(const Bytes &d) : data(d)
{
    data.push_back(0);  // fmemopen needs a non-empty buffer
    // The length is that of the caller's bytes, so the added zero is never part of the stream.
    fp = fmemopen(data.data(), d.size(), "rb");
    if (!fp) {
        // an empty stream: a real empty file
        fp = std::tmpfile();
    }
}

MemFile::MemFile(const std::string &s) : MemFile(Bytes(s.begin(), s.end())) {}

MemFile::~MemFile()
{
    if (fp) {
        std::fclose(fp);
    }
}

}  // namespace qimra_test
