/*
 * Gives tests a known 320x240 picture to sample and throwaway folders to work in. Pixel lookups
 * rely on the view the context setup installs, so that setup has to run first. Directory objects
 * tie clean-up and the way back to their destructors. Texture files are assembled in memory by the
 * little-endian builder and then written in one go, with failures passed up as false.
 */
#include "world_test_util.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <unistd.h>

#include <vorn/gl.h>

namespace world_test {

void make_gl_context()
{
    fglCreateContext();
    glViewport(0, 0, 320, 240);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-4.0f / 3.0f, 4.0f / 3.0f, -1.0f, 1.0f, -1.0f, 1.0f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
}

// Row 0 is the top of the frame, so y is flipped: (0, 0) gives column 160, row 120, index 38560.
// The point must lie inside the view, since x = 4/3 would already give column 320.
uint16_t pixel_at(const Vector2 &p)
{
    int px = (int)((p.x + 4.0 / 3.0) / (8.0 / 3.0) * 320.0);
    int py = (int)((1.0 - p.y) / 2.0 * 240.0);
    return fglGetFrameBuffer()[py * 320 + px];
}

// Channels are expected in 0..1 and are truncated, not rounded: 0.5 in all three becomes 127 each
// and packs to 0x7bef.
uint16_t rgb565(float r, float g, float b)
{
    int r8 = (int)(r * 255.0f), g8 = (int)(g * 255.0f), b8 = (int)(b * 255.0f);
    return (uint16_t)(((r8 << 8) & 0xf800) | ((g8 << 3) & 0x7e0) | (b8 >> 3));
}

bool near565(uint16_t a, uint16_t b)
{
    // Fields are compared one by one because neighbouring numbers can be far apart in colour:
    // 0x0800 and 0x07ff differ by 63 steps in green.
    const int shift[3] = {11, 5, 0}, mask[3] = {31, 63, 31};
    for (int i = 0; i < 3; i++) {
        int d = ((a >> shift[i]) & mask[i]) - ((b >> shift[i]) & mask[i]);
        if (d < -1 || d > 1) {
            return false;
        }
    }
    return true;
}

ScratchDir::ScratchDir()
{
    // mkdtemp fills in the X's in place, so this has to be a writable array.
    char tmpl[] = "/tmp/scrawlix_world_XXXXXX";
    const char *d = mkdtemp(tmpl);
    dir = d ? d : "";
}

ScratchDir::~ScratchDir()
{
    if (dir.empty()) {
        return;
    }
    // Write permission comes back first, so that folders a test made read-only can be emptied; the
    // status checked is that of rm.
    std::string cmd = "chmod -R u+w '" + dir + "' 2>/dev/null; rm -rf '" + dir + "'";
    if (std::system(cmd.c_str()) != 0) {
        std::fprintf(stderr, "could not remove %s\n", dir.c_str());
    }
}

std::vector<std::string> ScratchDir::entries() const
{
    std::vector<std::string> out;
    DIR *d = opendir(dir.c_str());
    if (!d) {
        ADD_FAILURE() << "cannot list " << dir << ": " << std::strerror(errno);
        return out;
    }
    // readdir returns null at the end and on an error; only errno tells
    // them apart (EOVERFLOW for 64-bit inode numbers in a 32-bit program
    // without 64-bit file offsets, for one).
    errno = 0;
    while (dirent *e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
            out.push_back(e->d_name);
        }
        // push_back may allocate and change errno, which would look like a failed listing once the
        // loop ends.
        errno = 0;
    }
    if (errno != 0) {
        ADD_FAILURE() << "listing " << dir << " failed: " << std::strerror(errno);
    }
    closedir(d);
    return out;
}

ChangeDir::ChangeDir(const std::string &dir)
{
    char buf[4096];
    // If this fails, prev stays empty and the destructor does not change directory.
    if (getcwd(buf, sizeof buf)) {
        prev = buf;
    }
    if (chdir(dir.c_str()) != 0) {
        std::fprintf(stderr, "could not enter %s\n", dir.c_str());
    }
}

ChangeDir::~ChangeDir()
{
    if (!prev.empty() && chdir(prev.c_str()) != 0) {
        std::fprintf(stderr, "could not return to %s\n", prev.c_str());
    }
}

bool write_tga(const std::string &fname, int w, int h, uint32_t (*pixel)(int i))
{
    Bytes b;
    const unsigned char hdr[18] = {0,
                                   0,
                                   2,
                                   0,
                                   0,
                                   0,
                                   0,
                                   0,
                                   0,
                                   0,
                                   0,
                                   0,
                                   (unsigned char)w,
                                   (unsigned char)(w >> 8),
                                   (unsigned char)h,
                                   (unsigned char)(h >> 8),
                                   32,
                                   0x28};
    b.data.assign(hdr, hdr + 18);
    for (int i = 0; i < w * h; i++) {
        b.u32(pixel(i));  // bytes B, G, R, A
    }
    b.u32(0).u32(0);
    // The 18 bytes appended below include the string's terminating null.
    const char sig[] = "TRUEVISION-XFILE.";
    b.data.insert(b.data.end(), sig, sig + 18);
    return write_bytes(fname, b.data);
}

bool write_grain_textures(const std::string &dir)
{
    if (std::system(("mkdir -p '" + dir + "/data'").c_str()) != 0) {
        return false;
    }
    // 37 is odd, so the 256 pixels take each alpha value once, in scattered order: pixel 7 gets
    // 259 & 0xff = 3.
    auto grain = [](int i) { return ((uint32_t)(i * 37) & 0xff) << 24 | 0xffffff; };
    return write_tga(dir + "/data/crayle.png", 16, 16, grain) && write_tga(dir + "/data/falloff3.png", 16, 16, grain);
}

bool read_bytes(const std::string &fname, std::vector<unsigned char> *out)
{
    FILE *fp = std::fopen(fname.c_str(), "rb");
    if (!fp) {
        return false;
    }
    out->clear();
    // An int keeps EOF distinct from a 0xff byte.
    int c;
    while ((c = std::fgetc(fp)) != EOF) {
        out->push_back((unsigned char)c);
    }
    std::fclose(fp);
    return true;
}

bool write_bytes(const std::string &fname, const std::vector<unsigned char> &data)
{
    FILE *fp = std::fopen(fname.c_str(), "wb");
    if (!fp) {
        return false;
    }
    bool ok = std::fwrite(data.data(), 1, data.size(), fp) == data.size();
    // fclose comes first so the file is closed even after a short write; it also reports errors
    // from flushing buffered data.
    return std::fclose(fp) == 0 && ok;
}

// Lowest byte first on any host: 0x01020304 is stored as 04 03 02 01.
Bytes &Bytes::u32(uint32_t v)
{
    for (int i = 0; i < 4; i++) {
        data.push_back((unsigned char)(v >> (8 * i)));
    }
    return *this;
}

Bytes &Bytes::i32(int32_t v)
{
    uint32_t u;
    std::memcpy(&u, &v, 4);
    return u32(u);
}

Bytes &Bytes::f32(float v)
{
    // Copies the bit pattern instead of converting the value: 1.0f becomes 0x3f800000.
    uint32_t u;
    std::memcpy(&u, &v, 4);
    return u32(u);
}

}  // namespace world_test
