#include "kept_frame.h"

#include <cstring>

#include <vorn/gl.h>

#include "crayle.h"
#include "backdrop.h"

namespace {

// Pixels of the frame buffer (as the viewport gives its size), 0 without one.
size_t frame_pixels()
{
    GLint vp[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, vp);
    return fglGetFrameBuffer() && vp[2] > 0 && vp[3] > 0 ? (size_t)vp[2] * (size_t)vp[3] : 0;
}

}  // namespace

void KeptFrame::add_drawing_state(std::vector<uint64_t> *key)
{
    key->push_back((uint64_t)(uintptr_t)fglGetFrameBuffer());
    GLint vp[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, vp);
    for (GLint v : vp) {
        key->push_back((uint64_t)(uint32_t)v);
    }
    const GLenum matrices[] = {GL_MODELVIEW_MATRIX, GL_PROJECTION_MATRIX, GL_TEXTURE_MATRIX};
    for (GLenum name : matrices) {
        GLfixed m[16];
        glGetFixedv(name, m);
        for (GLfixed v : m) {
            key->push_back((uint64_t)(uint32_t)v);
        }
    }
    uint64_t caps = 0;
    const GLenum cap_list[] = {GL_SMOOTH,     GL_LIGHTING,  GL_TEXTURE_2D, GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T,
                               GL_DEPTH_TEST, GL_CULL_FACE, GL_BLEND,      GL_PHONG};
    for (GLenum c : cap_list) {
        caps = caps << 1 | (glIsEnabled(c) ? 1u : 0u);
    }
    key->push_back(caps);
    key->push_back(crayle_texture());
    key->push_back(backdrop_generation());
}

bool KeptFrame::restore(const std::vector<uint64_t> &key)
{
    const size_t n = frame_pixels();
    if (!n || kept_pixels.size() != n || key != kept_key) {
        return false;
    }
    memcpy(fglGetFrameBuffer(), kept_pixels.data(), n * sizeof(uint16_t));
    return true;
}

void KeptFrame::keep(std::vector<uint64_t> key)
{
    const size_t n = frame_pixels();
    if (!n) {
        forget();
        return;
    }
    const uint16_t *fb = fglGetFrameBuffer();
    kept_pixels.assign(fb, fb + n);
    kept_key.swap(key);
}

void KeptFrame::forget()
{
    kept_key.clear();
    kept_pixels.clear();
}
