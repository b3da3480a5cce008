// artgen: paints Scrawlix's artwork procedurally and writes it into the data
// folder given on the command line:
//
//   blackboard.jpg       320 x 240 backdrop (JFIF), dark slate with smudges
//   blackboard_pow2.jpg  64 x 32 version of the same board (JFIF): the game
//                        loads it as a texture at start-up but no screen
//                        draws it, so it is kept small (a 512 x 256 one cost
//                        the handheld's start-up some 8 M instructions and
//                        256 KB of texture memory)
//   crayle.png           256 x 256 RGBA chalk grain; the stroke colour is
//                        multiplied by it and its alpha lets the board show
//                        through the gaps of the chalk
//   falloff3.png         64 x 64 RGBA round brush falloff (cubic)
//
// Everything is deterministic: the same program writes the same files. Each
// file is written under a temporary name and renamed into place, so several
// builds sharing one data folder never see a half-written file.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <jpeglib.h>  // needs FILE and size_t declared first
#include <png.h>

#include <unistd.h>

namespace {

// ---------------------------------------------------------------- noise

uint32_t hash32(uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// Uniform value in [0, 1) for a lattice point and a seed.
float lattice(int32_t x, int32_t y, uint32_t seed)
{
    uint32_t h = hash32(static_cast<uint32_t>(x) * 0x9E3779B1U ^ hash32(static_cast<uint32_t>(y) + seed * 0x85EBCA77U));
    return static_cast<float>(h >> 8) * (1.0f / 16777216.0f);
}

float smooth(float t) { return t * t * (3.0f - 2.0f * t); }

int wrap(int v, int period)
{
    if (period <= 0) return v;
    int m = v % period;
    return m < 0 ? m + period : m;
}

// Value noise in [0, 1); the lattice repeats every px / py cells when they are
// positive, which makes textures that tile.
float value_noise(float x, float y, uint32_t seed, int px = 0, int py = 0)
{
    float fx = std::floor(x), fy = std::floor(y);
    int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    float tx = smooth(x - fx), ty = smooth(y - fy);
    int x0 = wrap(ix, px), x1 = wrap(ix + 1, px);
    int y0 = wrap(iy, py), y1 = wrap(iy + 1, py);
    float a = lattice(x0, y0, seed), b = lattice(x1, y0, seed);
    float c = lattice(x0, y1, seed), d = lattice(x1, y1, seed);
    float top = a + (b - a) * tx, bot = c + (d - c) * tx;
    return top + (bot - top) * ty;
}

// Fractal sum of value noise, normalised to [0, 1). Frequencies in cells per
// image side; with tile set, each octave repeats across the image.
float fbm(float u, float v, float freq, int octaves, uint32_t seed, bool tile)
{
    float sum = 0.0f, amp = 1.0f, norm = 0.0f;
    for (int o = 0; o < octaves; ++o) {
        int period = tile ? static_cast<int>(freq) : 0;
        sum += amp * value_noise(u * freq, v * freq, seed + static_cast<uint32_t>(o) * 101U, period, period);
        norm += amp;
        amp *= 0.5f;
        freq *= 2.0f;
    }
    return sum / norm;
}

float white(int x, int y, uint32_t seed) { return lattice(x, y, seed ^ 0xA5A5A5A5U); }

float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

float smoothstep(float e0, float e1, float x) { return smooth(clamp01((x - e0) / (e1 - e0))); }

uint8_t to_byte(float v)
{
    float c = v < 0.0f ? 0.0f : (v > 255.0f ? 255.0f : v);
    return static_cast<uint8_t>(c + 0.5f > 255.0f ? 255.0f : c + 0.5f);
}

// ---------------------------------------------------------------- images

struct Rgb {
    float r, g, b;
};

struct Image {
    int w = 0, h = 0, channels = 3;
    std::vector<uint8_t> px;
    Image(int w_, int h_, int c_) : w(w_), h(h_), channels(c_), px(static_cast<size_t>(w_) * h_ * c_, 0) {}
    uint8_t *at(int x, int y) { return &px[(static_cast<size_t>(y) * w + x) * channels]; }
};

bool write_jpeg(const std::string &path, Image &img, int quality)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::perror(path.c_str());
        return false;
    }
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, f);
    cinfo.image_width = static_cast<JDIMENSION>(img.w);
    cinfo.image_height = static_cast<JDIMENSION>(img.h);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);  // YCbCr output with a JFIF APP0 marker
    cinfo.write_JFIF_header = TRUE;
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = img.at(0, static_cast<int>(cinfo.next_scanline));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return std::fclose(f) == 0;
}

bool write_png(const std::string &path, Image &img, int zlib_level = -1)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::perror(path.c_str());
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    std::vector<png_bytep> rows(static_cast<size_t>(img.h));
    for (int y = 0; y < img.h; ++y) rows[static_cast<size_t>(y)] = img.at(0, y);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(img.w), static_cast<png_uint_32>(img.h), 8,
                 img.channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // None, Sub or Up only: each undone with one add a byte, where Paeth
    // makes the game's first chalk stroke pay several times that to read.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE | PNG_FILTER_SUB | PNG_FILTER_UP);
    if (zlib_level >= 0) {
        png_set_compression_level(png, zlib_level);
    }
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

// Writes through a temporary file in the same folder, then renames it.
template <typename Writer> bool write_atomically(const std::string &dir, const char *name, Writer writer)
{
    std::string final_path = dir + "/" + name;
    std::string tmp = dir + "/." + name + ".tmp" + std::to_string(static_cast<long>(getpid()));
    if (!writer(tmp)) {
        std::fprintf(stderr, "artgen: could not write %s\n", final_path.c_str());
        std::remove(tmp.c_str());
        return false;
    }
    if (std::rename(tmp.c_str(), final_path.c_str()) != 0) {
        std::perror(final_path.c_str());
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- blackboard

// An eraser swipe: a wide band along an arc that left faint chalk dust.
struct Swipe {
    float cx, cy, radius, a0, a1, width, strength;
};

// Distance-based weight of one swipe at (x, y) in board units (0..1 wide).
float swipe_weight(const Swipe &s, float x, float y, float aspect)
{
    float dx = (x - s.cx) * aspect, dy = y - s.cy;
    float r = std::sqrt(dx * dx + dy * dy);
    float ang = std::atan2(dy, dx);
    if (ang < s.a0 || ang > s.a1) {
        // soft ends
        float d = ang < s.a0 ? s.a0 - ang : ang - s.a1;
        if (d > 0.25f) return 0.0f;
        float across = std::fabs(r - s.radius) / s.width;
        return s.strength * (1.0f - smoothstep(0.0f, 0.25f, d)) * (1.0f - smoothstep(0.4f, 1.0f, across));
    }
    float across = std::fabs(r - s.radius) / s.width;
    return s.strength * (1.0f - smoothstep(0.4f, 1.0f, across));
}

// The board at board coordinates (u, v) in [0, 1) x [0, 1), sampled for an
// image of w x h pixels at pixel (x, y).
Rgb board_color(float u, float v, int x, int y, float aspect)
{
    // Dark green-black slate.
    Rgb base{27.0f, 38.0f, 34.0f};

    // Large, soft unevenness of the slate.
    float low = fbm(u * aspect, v, 3.0f, 4, 11U, false) - 0.5f;
    float shade = 1.0f + 0.22f * low;

    // Chalk dust left by the eraser: a few wide arcs and a broad haze.
    static const Swipe swipes[] = {
        {0.30f, 1.25f, 0.95f, -2.25f, -1.05f, 0.16f, 1.0f},
        {0.85f, -0.35f, 0.70f, 0.85f, 2.35f, 0.13f, 0.8f},
        {0.10f, 0.15f, 0.35f, -0.6f, 0.9f, 0.08f, 0.55f},
        {0.70f, 0.95f, 0.45f, -2.9f, -1.6f, 0.10f, 0.6f},
    };
    float dust = 0.0f;
    for (const Swipe &s : swipes) dust += swipe_weight(s, u, v, aspect);
    // The dust is streaky along the swipe and patchy.
    float streak = fbm(u * aspect * 1.2f, v * 6.0f, 8.0f, 3, 23U, false);
    float patch = fbm(u * aspect, v, 6.0f, 3, 29U, false);
    dust *= 0.35f + 0.9f * smoothstep(0.35f, 0.75f, streak) * smoothstep(0.3f, 0.7f, patch);
    float haze = smoothstep(0.5f, 0.8f, fbm(u * aspect, v, 2.0f, 3, 37U, false)) * 0.45f;
    dust = clamp01(dust * 0.75f + haze);

    // Darker towards the corners.
    float cu = u - 0.5f, cv = v - 0.5f;
    float vignette = 1.0f - 0.35f * smoothstep(0.15f, 0.55f, cu * cu * 1.4f + cv * cv * 1.6f);

    // Fine grain of the slate, which also dithers the 16-bit screen.
    float grain = (white(x, y, 5U) - 0.5f) * 5.0f + (fbm(u * aspect, v, 96.0f, 2, 41U, false) - 0.5f) * 5.0f;

    Rgb dust_col{150.0f, 158.0f, 154.0f};
    float k = 0.16f * dust;
    Rgb c;
    c.r = (base.r * shade * (1.0f - k) + dust_col.r * k) * vignette + grain;
    c.g = (base.g * shade * (1.0f - k) + dust_col.g * k) * vignette + grain;
    c.b = (base.b * shade * (1.0f - k) + dust_col.b * k) * vignette + grain;
    return c;
}

Image make_board(int w, int h)
{
    Image img(w, h, 3);
    const float aspect = 4.0f / 3.0f;  // the board is always the 4:3 screen
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(w);
            float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(h);
            Rgb c = board_color(u, v, x, y, aspect);
            uint8_t *p = img.at(x, y);
            p[0] = to_byte(c.r);
            p[1] = to_byte(c.g);
            p[2] = to_byte(c.b);
        }
    }
    return img;
}

// ---------------------------------------------------------------- chalk

// The chalk grain. The texture lies over the whole view like a sheet, so one
// texel is about one screen pixel. Chalk catches on the raised grain of the
// board: most of a stroke is covered, with small pits and short gaps that
// run mostly sideways, and the coverage thins out in patches.
Image make_chalk(int size)
{
    Image img(size, size, 4);
    const float s = static_cast<float>(size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float u = static_cast<float>(x) / s, v = static_cast<float>(y) / s;
            float fine = fbm(u, v, 96.0f, 2, 101U, true);                      // pits, 1-3 px
            float streak = value_noise(u * 32.0f, v * 128.0f, 103U, 32, 128);  // sideways drags
            float patch = fbm(u, v, 8.0f, 3, 107U, true);                      // pressure
            float speck = white(x, y, 109U);
            float g = 0.45f * fine + 0.25f * streak + 0.30f * speck;
            float thr = 0.43f + 0.14f * (patch - 0.5f);
            float cover = smoothstep(thr - 0.07f, thr + 0.09f, g);
            // Dense chalk is nearly opaque; the thin film between the grains
            // stays translucent so the board shows through.
            float alpha = 30.0f + (165.0f + 60.0f * speck) * cover;
            if (speck < 0.03f) alpha *= 0.3f;  // a few sharp holes
            float bright = 215.0f + 40.0f * fine;
            uint8_t *p = img.at(x, y);
            p[0] = to_byte(bright);
            p[1] = to_byte(bright);
            p[2] = to_byte(bright);
            p[3] = to_byte(alpha);
        }
    }
    return img;
}

// A round brush: white, alpha falling off with the cube of the distance.
Image make_falloff(int size)
{
    Image img(size, size, 4);
    const float half = static_cast<float>(size) * 0.5f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float dx = (static_cast<float>(x) + 0.5f - half) / half;
            float dy = (static_cast<float>(y) + 0.5f - half) / half;
            float d = clamp01(std::sqrt(dx * dx + dy * dy));
            float a = 1.0f - d * d * d;
            uint8_t *p = img.at(x, y);
            p[0] = p[1] = p[2] = 255;
            p[3] = to_byte(255.0f * a);
        }
    }
    return img;
}

// ---------------------------------------------------------------- icon

// Distance from (x, y) to the segment (ax, ay)-(bx, by).
float segment_distance(float x, float y, float ax, float ay, float bx, float by)
{
    float dx = bx - ax, dy = by - ay;
    float t = clamp01(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy));
    float ex = x - ax - t * dx, ey = y - ay - t * dy;
    return std::sqrt(ex * ex + ey * ey);
}

// Paints colour c over p with coverage a (0..1).
void over(uint8_t *p, Rgb c, float a)
{
    a = clamp01(a);
    p[0] = to_byte(static_cast<float>(p[0]) * (1.0f - a) + c.r * a);
    p[1] = to_byte(static_cast<float>(p[1]) * (1.0f - a) + c.g * a);
    p[2] = to_byte(static_cast<float>(p[2]) * (1.0f - a) + c.b * a);
    p[3] = to_byte(static_cast<float>(p[3]) + (255.0f - static_cast<float>(p[3])) * a);
}

// The program's icon at size x size: a framed blackboard with a chalk slope,
// a stick figure walking down it and the red goal cross. Drawn in units of
// the icon's width with about one pixel of edge smoothing at every size.
Image make_icon(int size)
{
    Image img(size, size, 4);
    const float px = 1.0f / static_cast<float>(size);
    // Coverage of a shape whose signed distance (negative inside) is d.
    auto cover = [px](float d) { return clamp01(0.5f - d / px); };
    struct Seg {
        float ax, ay, bx, by, w;
        Rgb c;
    };
    const Rgb chalk = {240, 240, 232}, red = {225, 80, 60}, yellow = {240, 215, 90};
    const Seg segs[] = {
        {0.14f, 0.50f, 0.40f, 0.62f, 0.045f, yellow}, {0.40f, 0.62f, 0.86f, 0.74f, 0.045f, yellow},
        {0.36f, 0.29f, 0.36f, 0.44f, 0.035f, chalk},  {0.36f, 0.44f, 0.29f, 0.55f, 0.035f, chalk},
        {0.36f, 0.44f, 0.43f, 0.56f, 0.035f, chalk},  {0.36f, 0.33f, 0.27f, 0.40f, 0.035f, chalk},
        {0.36f, 0.33f, 0.46f, 0.37f, 0.035f, chalk},  {0.70f, 0.55f, 0.80f, 0.65f, 0.04f, red},
        {0.80f, 0.55f, 0.70f, 0.65f, 0.04f, red},
    };
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float u = (static_cast<float>(x) + 0.5f) * px, v = (static_cast<float>(y) + 0.5f) * px;
            uint8_t *p = img.at(x, y);
            // Rounded square: wooden frame, green board inside it.
            float qx = std::fabs(u - 0.5f) - 0.38f, qy = std::fabs(v - 0.5f) - 0.38f;
            float outside =
                std::sqrt(std::max(qx, 0.0f) * std::max(qx, 0.0f) + std::max(qy, 0.0f) * std::max(qy, 0.0f));
            float frame_d = outside + std::min(std::max(qx, qy), 0.0f) - 0.08f;
            over(p, Rgb{150, 100, 55}, cover(frame_d));
            float board_d = std::max(std::fabs(u - 0.5f), std::fabs(v - 0.5f)) - 0.40f;
            float grain = fbm(u, v, 6.0f, 3, 211U, false);
            over(p, Rgb{30.0f + 14.0f * grain, 62.0f + 18.0f * grain, 44.0f + 12.0f * grain}, cover(board_d));
            for (const Seg &s : segs) {
                over(p, s.c, cover(segment_distance(u, v, s.ax, s.ay, s.bx, s.by) - s.w * 0.5f));
            }
            // The head.
            float hx = u - 0.36f, hy = v - 0.23f;
            over(p, chalk, cover(std::fabs(std::sqrt(hx * hx + hy * hy) - 0.05f) - 0.017f));
        }
    }
    return img;
}

int write_icons(const std::string &dir)
{
    bool ok = true;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        Image icon = make_icon(size);
        const std::string name = "scrawlix-" + std::to_string(size) + ".png";
        ok = write_atomically(dir, name.c_str(), [&](const std::string &p) { return write_png(p, icon); }) && ok;
    }
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::string(argv[1]) == "--icons") {
        return write_icons(argv[2]);
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <data directory>\n       %s --icons <icon directory>\n",
                     argc > 0 ? argv[0] : "artgen", argc > 0 ? argv[0] : "artgen");
        return 2;
    }
    const std::string dir = argv[1];

    Image board = make_board(320, 240);
    Image board_pow2 = make_board(64, 32);
    Image chalk = make_chalk(256);
    Image falloff = make_falloff(64);

    bool ok = true;
    ok = write_atomically(dir, "blackboard.jpg", [&](const std::string &p) { return write_jpeg(p, board, 92); }) && ok;
    ok = write_atomically(dir, "blackboard_pow2.jpg",
                          [&](const std::string &p) { return write_jpeg(p, board_pow2, 92); }) &&
         ok;
    // The grain is noise: deflate saves a third of it and costs the game
    // ~10 M instructions to undo when the first stroke is drawn; stored, it
    // is read at the cost of a copy.
    ok = write_atomically(dir, "crayle.png", [&](const std::string &p) { return write_png(p, chalk, 0); }) && ok;
    ok = write_atomically(dir, "falloff3.png", [&](const std::string &p) { return write_png(p, falloff); }) && ok;
    return ok ? 0 : 1;
}
