// Helpers shared by the game-world tests: a GL context with the game's view,
// scratch directories and file access.
#ifndef SCRAWLIX_TESTS_WORLD_TEST_UTIL_H_
#define SCRAWLIX_TESTS_WORLD_TEST_UTIL_H_

#include <cstdint>
#include <string>
#include <vector>

#include <math/vector.h>

namespace world_test {

// A fresh renderer context with a 320x240 frame buffer and the game's view
// (x in +-4/3, y in +-1), cleared to black.
void make_gl_context();
// RGB565 pixel of the frame buffer at world position p.
uint16_t pixel_at(const Vector2 &p);
uint16_t rgb565(float r, float g, float b);
// Two RGB565 pixels differ by at most one step per channel.
bool near565(uint16_t a, uint16_t b);

// A new empty directory (removed with everything in it by the destructor).
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    const std::string &path() const { return dir; }
    std::string file(const char *name) const { return dir + "/" + name; }
    // Names of the entries in the directory.
    std::vector<std::string> entries() const;

private:
    std::string dir;
};

// Changes the working directory for the lifetime of the object.
class ChangeDir {
public:
    explicit ChangeDir(const std::string &dir);
    ~ChangeDir();

private:
    std::string prev;
};

// A w x h 32-bit TGA (with alpha) whose pixel i is pixel(i); the image
// library finds the format by content, whatever the file's name.
bool write_tga(const std::string &fname, int w, int h, uint32_t (*pixel)(int i));
// data/crayle.png and data/falloff3.png in dir: a grain of varying alpha.
bool write_grain_textures(const std::string &dir);

bool read_bytes(const std::string &fname, std::vector<unsigned char> *out);
bool write_bytes(const std::string &fname, const std::vector<unsigned char> &data);

// Little-endian level-file builder.
struct Bytes {
    std::vector<unsigned char> data;
    Bytes &i32(int32_t v);
    Bytes &f32(float v);
    Bytes &u32(uint32_t v);
};

}  // namespace world_test

#endif
