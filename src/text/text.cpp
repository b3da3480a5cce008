// Font atlas and text printing.
#include "text.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <safeopen/safeopen.h>
#include <vorn/gl.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr int ATLAS_W = 256;
constexpr int ATLAS_H = 512;
constexpr int NUM_GLYPHS = 128;
constexpr unsigned int MAX_FONTS = 128;  // slot 0 unused: ids 1-127
// Larger font files are refused unread (the game's font is 43 KB).
constexpr size_t max_font_bytes = size_t(16) << 20;

struct vec2 {
    float x, y;
};

struct glyph {
    vec2 pos;       // top-left corner relative to the pen, y down
    vec2 size;      // quad size
    float advance;  // pen advance
    vec2 tc_pos;    // atlas coordinates of the top-left texel
    vec2 tc_sz;     // atlas extent
};

struct font {
    unsigned int tex_id;
    float scale;
    float line_adv;
    glyph glyphs[NUM_GLYPHS];
};

FT_Library ft;
bool ft_ready;
std::unique_ptr<font> fonts[MAX_FONTS];
font *act_fnt;
vec2 text_pos;
float text_size = 1.0f;
struct {
    float r, g, b, a;
} text_color;

void clean_up()
{
    if (ft_ready) {
        FT_Done_FreeType(ft);
        ft_ready = false;
    }
}

// A 26.6 metric in whole pixels, rounded toward zero, kept inside int.
int whole_pixels(FT_Pos v)
{
    long p = static_cast<long>(v / 64);
    if (p > INT_MAX / 4) return INT_MAX / 4;
    if (p < INT_MIN / 4) return INT_MIN / 4;
    return static_cast<int>(p);
}

// Atlas pen coordinates stay within this range whatever the metrics, so the
// packing arithmetic cannot overflow; such glyphs land outside the atlas.
int clamp_coord(long long v)
{
    const long long lim = INT_MAX / 2;
    return static_cast<int>(v > lim ? lim : (v < -lim ? -lim : v));
}

// Copies an 8-bit coverage bitmap into the atlas with its top-left texel at
// (gx, gy). Whatever falls outside the atlas is dropped.
void blit_font_glyph(uint32_t *atlas, int gx, int gy, const FT_Bitmap &bm)
{
    if (bm.pixel_mode != FT_PIXEL_MODE_GRAY) {
        std::fprintf(stderr, "blit_font_glyph: unsupported pixel mode: %d\n", static_cast<int>(bm.pixel_mode));
        return;
    }
    if (!bm.buffer) return;
    const int rows = static_cast<int>(bm.rows);
    const int cols = static_cast<int>(bm.width);
    const long pitch = bm.pitch;
    for (int r = 0; r < rows; ++r) {
        const int ty = gy + r;
        if (ty < 0) continue;
        if (ty >= ATLAS_H) break;
        // A negative pitch stores the rows bottom-up from the buffer start.
        const unsigned char *src =
            pitch >= 0 ? bm.buffer + pitch * r : bm.buffer + (-pitch) * static_cast<long>(rows - 1 - r);
        for (int c = 0; c < cols; ++c) {
            const int tx = gx + c;
            if (tx < 0) continue;
            if (tx >= ATLAS_W) break;
            atlas[static_cast<size_t>(ty) * ATLAS_W + static_cast<size_t>(tx)] =
                (static_cast<uint32_t>(src[c]) << 24) | 0x00FFFFFFu;
        }
    }
}

// The glyph a byte is drawn with: printable ASCII as itself, anything else
// as a space.
const glyph &glyph_for(const font *f, unsigned char c) { return f->glyphs[(c >= 32 && c <= 126) ? c : 32]; }

// Every printable ASCII character loads and renders, and some of them have
// ink in 8-bit grey (the only kind the atlas takes): a truncated file fails
// here although FreeType opened it, and so does a font of 1-bit bitmaps.
bool font_usable(FT_Face face)
{
    bool ink = false;
    for (FT_ULong c = 32; c <= 126; ++c) {
        if (FT_Load_Char(face, c, FT_LOAD_RENDER) != 0) return false;
        const FT_Bitmap &bm = face->glyph->bitmap;
        if (bm.pixel_mode == FT_PIXEL_MODE_GRAY && bm.rows > 0 && bm.width > 0) ink = true;
    }
    return ink;
}

fixed to_fixed(float v) { return fixed_from_float(v); }

void begin_drawing()
{
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();

    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, act_fnt ? act_fnt->tex_id : 0);

    glBegin(GL_QUADS);
    glColor4x(to_fixed(text_color.r), to_fixed(text_color.g), to_fixed(text_color.b), to_fixed(text_color.a));
}

void end_drawing()
{
    glEnd();
    glPopAttrib();
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
}

void vertex(float s, float t, float x, float y)
{
    glTexCoord3x(to_fixed(s), to_fixed(t), 0);
    glVertex3x(to_fixed(x), to_fixed(y), 0);
}

}  // namespace

unsigned int create_font(const char *fname, int font_size)
{
    GLint vp[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, vp);
    const float vw = static_cast<float>(vp[2]);
    const float vh = static_cast<float>(vp[3]);

    float max_aniso = 0.0f;
    const GLubyte *ext = glGetString(GL_EXTENSIONS);
    if (ext && std::strstr(reinterpret_cast<const char *>(ext), "EXT_texture_filter_anisotropic")) {
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &max_aniso);
    }

    if (!ft_ready) {
        if (FT_Init_FreeType(&ft) != 0) {
            std::fprintf(stderr, "failed to initialize freetype\n");
            return 0;
        }
        ft_ready = true;
        static bool registered = false;
        if (!registered) {
            std::atexit(clean_up);
            registered = true;
        }
    }

    unsigned int fid = 0;
    for (unsigned int i = MAX_FONTS - 1; i > 0; --i) {
        if (!fonts[i]) {
            fid = i;
            break;
        }
    }
    if (!fid) {
        std::fprintf(stderr, "too many fonts loaded\n");
        return 0;
    }

    // The file is read here, not by FreeType: only a regular file is
    // opened, without waiting (a FIFO named like the font must not hang the
    // start-up), and the bytes stay alive in `bytes` for as long as the face.
    std::vector<unsigned char> bytes;
    std::string why;
    if (!fname || !safeopen::read_all(fname, max_font_bytes, &bytes, &why)) {
        if (fname && errno != ENOENT) {
            std::fprintf(stderr, "failed to load font: %s %s\n", fname, why.c_str());
        } else {
            std::fprintf(stderr, "failed to load font: %s\n", fname ? fname : "(null)");
        }
        return 0;
    }
    FT_Face face;
    if (FT_New_Memory_Face(ft, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face) != 0) {
        std::fprintf(stderr, "failed to load font: %s\n", fname);
        return 0;
    }
    if (FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(font_size < 0 ? 0 : font_size), 0) != 0 || !font_usable(face)) {
        // A cut-off or unsupported font file: as good as a missing one.
        std::fprintf(stderr, "failed to load font: %s\n", fname);
        FT_Done_Face(face);
        return 0;
    }

    // Out of memory is reported like a missing font, not thrown.
    std::unique_ptr<font> fnt(new (std::nothrow) font());
    std::vector<uint32_t> atlas;
    try {
        atlas.resize(static_cast<size_t>(ATLAS_W) * ATLAS_H);
    } catch (const std::bad_alloc &) {
        atlas.clear();
    }
    if (!fnt || atlas.empty()) {
        if (!errno) errno = ENOMEM;
        std::perror("malloc failed");
        FT_Done_Face(face);
        return 0;
    }

    // Row height: the tallest glyph.
    int row_height = 0;
    for (int c = 0; c < NUM_GLYPHS; ++c) {
        FT_Load_Char(face, static_cast<FT_ULong>(c), FT_LOAD_DEFAULT);
        int h = whole_pixels(face->glyph->metrics.height);
        if (h > row_height) row_height = h;
    }

    const float rx = 1.0f / vw, ry = 1.0f / vh;
    const float tx = 1.0f / ATLAS_W, ty = 1.0f / ATLAS_H;
    int gx = 0, gy = 0;
    for (int c = 0; c < NUM_GLYPHS; ++c) {
        FT_Load_Char(face, static_cast<FT_ULong>(c), FT_LOAD_RENDER);
        const FT_GlyphSlot slot = face->glyph;
        const int w = whole_pixels(slot->metrics.width);
        const int h = whole_pixels(slot->metrics.height);
        if (gx > ATLAS_W - w) {
            gy = clamp_coord(static_cast<long long>(gy) + row_height);
            gx = 0;
        }
        blit_font_glyph(atlas.data(), gx, gy, slot->bitmap);

        glyph &g = fnt->glyphs[c];
        fnt->scale = 1.0f;
        fnt->line_adv = static_cast<float>(whole_pixels(slot->metrics.vertAdvance)) * ry;
        g.tc_pos = {static_cast<float>(gx) * tx, static_cast<float>(gy) * ty};
        g.tc_sz = {static_cast<float>(w) * tx, static_cast<float>(h) * ty};
        g.size = {static_cast<float>(w) * rx, static_cast<float>(h) * ry};
        g.pos = {static_cast<float>(whole_pixels(slot->metrics.horiBearingX)) * rx,
                 -static_cast<float>(whole_pixels(slot->metrics.horiBearingY)) * ry};
        g.advance = static_cast<float>(whole_pixels(slot->metrics.horiAdvance)) * rx;

        gx = clamp_coord(static_cast<long long>(gx) + w);
    }
    FT_Done_Face(face);

    glGenTextures(1, &fnt->tex_id);
    glBindTexture(GL_TEXTURE_2D, fnt->tex_id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (max_aniso > 0.0f) glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, max_aniso);
    gluBuild2DMipmaps(GL_TEXTURE_2D, 4, ATLAS_W, ATLAS_H, GL_BGRA, GL_UNSIGNED_BYTE, atlas.data());

    act_fnt = fnt.get();
    set_text_size(1.0f);
    fonts[fid] = std::move(fnt);
    return fid;
}

int bind_font(unsigned int fid)
{
    if (fid == 0 || fid >= MAX_FONTS || !fonts[fid]) return 0;
    act_fnt = fonts[fid].get();
    return static_cast<int>(fid);
}

void delete_font(unsigned int fid)
{
    if (fid == 0 || fid >= MAX_FONTS || !fonts[fid]) return;
    font *f = fonts[fid].get();
    if (f->tex_id) glDeleteTextures(1, &f->tex_id);
    if (act_fnt == f) act_fnt = nullptr;
    fonts[fid].reset();
}

unsigned int get_font_texture() { return act_fnt ? act_fnt->tex_id : 0; }

void set_text_pos(float x, float y) { text_pos = {x, y}; }

void get_text_pos(float *x, float *y)
{
    if (x) *x = text_pos.x;
    if (y) *y = text_pos.y;
}

void set_text_size(float sz) { text_size = static_cast<float>(static_cast<double>(sz) * (1.0 / 3.0)); }

float get_text_size() { return text_size; }

void set_text_color(float r, float g, float b, float a) { text_color = {r, g, b, a}; }

float get_line_advance()
{
    if (!act_fnt) return 0.0f;
    return static_cast<float>(static_cast<double>(act_fnt->line_adv) * 0.33);
}

float get_text_width(const char *str)
{
    if (!act_fnt || !str) return 0.0f;
    const float k = act_fnt->scale * text_size;
    float w = 0.0f;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(str); *p; ++p) {
        w += glyph_for(act_fnt, *p).advance * k;
    }
    return w;
}

float print_string(const char *str)
{
    begin_drawing();
    const float start_x = text_pos.x;
    if (act_fnt && str) {
        for (const unsigned char *p = reinterpret_cast<const unsigned char *>(str); *p; ++p) {
            const glyph &g = glyph_for(act_fnt, *p);
            const float k = act_fnt->scale * text_size;
            const float x1 = text_pos.x + g.pos.x * k;
            const float y1 = text_pos.y + g.pos.y * k;
            const float x2 = x1 + g.size.x * k;
            const float y2 = y1 + g.size.y * k;
            const float s1 = g.tc_pos.x, t1 = g.tc_pos.y;
            const float s2 = s1 + g.tc_sz.x, t2 = t1 + g.tc_sz.y;
            const float X1 = 2.0f * x1 - 1.0f, X2 = 2.0f * x2 - 1.0f;
            const float Y1 = 1.0f - 2.0f * y1, Y2 = 1.0f - 2.0f * y2;
            vertex(s1, t2, X1, Y2);
            vertex(s2, t2, X2, Y2);
            vertex(s2, t1, X2, Y1);
            vertex(s1, t1, X1, Y1);
            text_pos.x += g.advance * k;
        }
    }
    end_drawing();
    return text_pos.x - start_x;
}
