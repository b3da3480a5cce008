/*
 * Saves the frame buffer's 16-bit pixels together with a list of key values, and copies them back
 * when an equal list is presented and the pixel count still matches.
 */
#include "kept_frame.h"

#include <cstring>

#include <vorn/gl.h>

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
    key->push_back(fglStateSignature());
    key->push_back(backdrop_generation());
}

bool KeptFrame::holds(const std::vector<uint64_t> &key) const
{
    const size_t n = frame_pixels();
    // Only the pixel count is compared: 320x240 and 240x320 both give 76800, so the key has to
    // tell them apart.
    return n && kept_pixels.size() == n && key == kept_key;
}

bool KeptFrame::restore(const std::vector<uint64_t> &key)
{
    if (!holds(key)) {
        return false;
    }
    // Relies on holds() having matched the sizes; a larger copy would write past the frame.
    memcpy(fglGetFrameBuffer(), kept_pixels.data(), kept_pixels.size() * sizeof(uint16_t));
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
    // The capacity stays, so bytes() still counts it after this.
    kept_pixels.clear();
}

size_t KeptFrame::bytes() const { return kept_pixels.capacity() * sizeof(uint16_t); }
