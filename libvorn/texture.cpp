// Texture objects: the name table, binding, image upload through the pixmap
// conversions, and read-back of the frame buffer.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "context.h"

namespace {

// Slot 0 is excluded, so name 0 can stand for "no texture"; the upper bound keeps the index inside
// state.tex.
bool valid_name(GLuint name) { return name >= 1 && name < static_cast<GLuint>(MAX_TEXTURES); }

// Gives null both for a name out of range and for a free slot, so callers need a single test.
tex2d *object(GLuint name) { return valid_name(name) ? state.tex[name] : nullptr; }

// A pixmap descriptor over memory owned by someone else.
ras_pixmap foreign_pixmap(void *pixels, int w, int h, int fmt)
{
    ras_pixmap p;
    p.width = w;
    p.height = h;
    p.fmt = fmt;
    p.pixels = pixels;
    p.bytes_per_pixel = fmt == RAS_FMT_16 ? 2 : 4;
    // Rows are tightly packed. Callers first limit w to INT_MAX / 4, so this product fits in an
    // int even at 4 bytes per pixel.
    p.bytes_per_line = w * p.bytes_per_pixel;
    return p;
}

}  // namespace

void glGenTextures(GLsizei n, GLuint *tex)
{
    if (gl_reject_in_begin_end()) return;
    if (n <= 0 || !tex) return;
    // Cleared up front so that either early return below leaves 0 in the entries not yet given a
    // name.
    for (GLsizei i = 0; i < n; i++) tex[i] = 0;
    for (GLsizei i = 0; i < n; i++) {
        // The search restarts at 1 for each name, so the lowest free slot is taken and deleted
        // names are used again.
        int name = 1;
        while (name < MAX_TEXTURES && state.tex[name]) name++;
        if (name == MAX_TEXTURES) return;  // table full: the rest stay 0
        // Zeroed memory makes an object without an image. glDeleteTextures releases it with
        // free(), so it has to come from the malloc family.
        tex2d *obj = static_cast<tex2d *>(std::calloc(1, sizeof(tex2d)));
        if (!obj) return;
        state.tex[name] = obj;
        tex[i] = static_cast<GLuint>(name);
    }
}

void glDeleteTextures(GLsizei n, const GLuint *tex)
{
    if (gl_reject_in_begin_end()) return;
    if (n <= 0 || !tex) return;
    for (GLsizei i = 0; i < n; i++) {
        GLuint name = tex[i];
        // Unknown names are skipped without an error, and so are repeats: for {3, 3} the second
        // pass finds slot 3 already null.
        if (!valid_name(name) || !state.tex[name]) continue;
        std::free(state.tex[name]->pixels);
        std::free(state.tex[name]);
        state.tex[name] = nullptr;
        gl_state_changed();
        state.uploads++;
    }
}

void glBindTexture(GLenum targ, GLuint tex)
{
    if (targ != GL_TEXTURE_1D && targ != GL_TEXTURE_2D && targ != GL_TEXTURE_3D) {
        gl_record_error(GL_INVALID_ENUM);
        return;
    }
    if (gl_reject_in_begin_end()) return;
    gl_state_changed();
    // The binding is kept as a name, not a pointer. A name without an object binds 0, and later
    // uploads then do nothing.
    state.btex = object(tex) ? tex : 0;
}

GLboolean glIsTexture(GLuint tex)
{
    if (gl_reject_in_begin_end()) return GL_FALSE;
    return object(tex) ? GL_TRUE : GL_FALSE;
}

void glTexImage2D(GLenum targ, GLint lvl, GLint ifmt, GLsizei w, GLsizei h, GLint border, GLenum /*fmt*/, GLenum type,
                  const GLvoid *pixels)
{
    if (targ != GL_TEXTURE_2D && targ != GL_PROXY_TEXTURE_2D) {
        gl_record_error(GL_INVALID_ENUM);
        return;
    }
    // Negative sizes cannot describe an image: rejected like the other bad values.
    if (lvl < 0 || static_cast<unsigned>(border) > 1u || ifmt < 1 || ifmt > 4 || w < 0 || h < 0) {
        gl_record_error(GL_INVALID_VALUE);
        return;
    }
    if (gl_reject_in_begin_end()) return;
    // Only the base level is stored; other levels pass the checks above and are dropped without an
    // error.
    if (lvl != 0) return;
    tex2d *obj = object(state.btex);
    if (!obj) return;

    // Row shift: log2 of the width when it is a power of two, else 0.
    int k = 0;
    // 64 bits let p double past the largest int width. For w = 64 the loop ends with p = 64, k = 6
    // and the shift is 6; for w = 100 it ends at p = 128, which differs from w, so the shift is 0.
    int64_t p = 1;
    while (p < w && k < 4096) {
        p *= 2;
        k++;
    }
    const int xpow = p == w ? k : 0;

    // The pixmap descriptors keep row lengths in bytes as int.
    if (w > INT_MAX / 4) {
        gl_record_error(GL_INVALID_VALUE);
        return;
    }
    uint32_t *image = nullptr;
    const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
    if (count > 0) {
        if (count > SIZE_MAX / sizeof(uint32_t)) {
            gl_record_error(GL_INVALID_VALUE);
            return;
        }
        // Zero-filled because with null `pixels` nothing is copied in and the texture keeps these
        // zero texels.
        image = static_cast<uint32_t *>(std::calloc(count, sizeof(uint32_t)));
        if (!image) {  // out of memory: the object keeps its image
            gl_record_error(GL_INVALID_VALUE);
            return;
        }
        if (pixels) {
            // The source layout follows from `type` alone: anything but 5_6_5 is read as 4 bytes
            // per pixel, so the caller must supply w * h * 4 bytes.
            const int sfmt = type == GL_UNSIGNED_SHORT_5_6_5 ? RAS_FMT_16 : RAS_FMT_32;
            ras_pixmap src = foreign_pixmap(const_cast<GLvoid *>(pixels), w, h, sfmt);
            ras_pixmap dst = foreign_pixmap(image, w, h, RAS_FMT_32);
            ras_blit(&dst, &src, 0, 0, w, h);
        }
    }
    gl_state_changed();
    state.uploads++;
    // The old image goes only now, when nothing can fail any more. The object owns the new one,
    // which is null when w or h is 0.
    std::free(obj->pixels);
    obj->pixels = image;
    obj->type = targ;
    obj->x = w;
    obj->y = h;
    // Size minus one has all its low bits set only for a power of two: 64 gives 63, while 100
    // gives 99, which has gaps.
    obj->xmask = w - 1;
    obj->ymask = h - 1;
    obj->xpow = xpow;
}

void gluBuild2DMipmaps(GLenum targ, GLint ifmt, GLsizei w, GLsizei h, GLenum fmt, GLenum type, const void *pixels)
{
    glTexImage2D(targ, 0, ifmt, w, h, 0, fmt, type, pixels);
}

void glTexParameteri(GLenum, GLenum, GLint) {}

void glTexParameterf(GLenum, GLenum, GLfloat) {}

void glReadPixels(GLint x, GLint y, GLsizei xsz, GLsizei ysz, GLenum /*fmt*/, GLenum type, GLvoid *pixels)
{
    const frame_buffer &f = state.fb;
    if (!pixels || !f.color_buffer || f.x <= 0 || f.y <= 0 || xsz <= 0 || ysz <= 0) return;
    if (xsz > INT_MAX / 4 || f.x > INT_MAX / 2) return;
    // Only the part of the rectangle that lies inside the frame buffer is read;
    // it lands where it would have landed in the full copy.
    const int64_t cx0 = std::max<int64_t>(x, 0), cy0 = std::max<int64_t>(y, 0);
    // Widened before adding, since x + xsz could overflow an int.
    const int64_t cx1 = std::min<int64_t>(static_cast<int64_t>(x) + xsz, f.x);
    const int64_t cy1 = std::min<int64_t>(static_cast<int64_t>(y) + ysz, f.y);
    if (cx0 >= cx1 || cy0 >= cy1) return;
    const int dfmt = type == GL_UNSIGNED_SHORT_5_6_5 ? RAS_FMT_16 : RAS_FMT_32;
    // Pixels cut off at the left and at the start of the rows: x = -3 gives cx0 = 0 and skip_x =
    // 3, so columns 0 to 2 of the caller's rows stay untouched.
    const int skip_x = static_cast<int>(cx0 - x), skip_y = static_cast<int>(cy0 - y);

    ras_pixmap src = foreign_pixmap(f.color_buffer + cy0 * f.x + cx0, static_cast<int>(cx1 - cx0),
                                    static_cast<int>(cy1 - cy0), RAS_FMT_16);
    // The stride must span a whole frame buffer row; the descriptor was built with the clipped
    // width.
    src.bytes_per_line = f.x * 2;
    ras_pixmap dst = foreign_pixmap(pixels, xsz, ysz, dfmt);
    // Moves the start past the skipped pixels while bytes_per_line stays that of the full
    // rectangle. With xsz = 10, skip_x = 3, skip_y = 2 and 4 bytes per pixel the offset is (2 * 10
    // + 3) * 4 = 92.
    dst.pixels = static_cast<char *>(pixels) + (static_cast<size_t>(skip_y) * static_cast<size_t>(xsz) + skip_x) *
                                                   static_cast<size_t>(dst.bytes_per_pixel);
    dst.width = xsz - skip_x;
    dst.height = ysz - skip_y;
    ras_blit(&dst, &src, 0, 0, src.width, src.height);
}
