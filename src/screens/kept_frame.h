// A copy of the frame buffer kept under a key, for a picture (or the static
// part of one) that depends only on values the key lists: while the key is
// unchanged the copy is restored instead of drawing the picture again. Used
// by the screens' drawing (FrameDrawing, level_renderer.h).
#ifndef SCRAWLIX_KEPT_FRAME_H_
#define SCRAWLIX_KEPT_FRAME_H_

#include <cstddef>
#include <cstdint>
#include <vector>

class KeptFrame {
public:
    // Puts the drawing state every picture depends on into *key: the
    // renderer's state signature (matrices, capabilities, textures, frame
    // buffer and viewport: fglStateSignature) and the backdrop's generation.
    static void add_drawing_state(std::vector<uint64_t> *key);

    // True when a copy of the current frame buffer's size is kept under key.
    bool holds(const std::vector<uint64_t> &key) const;
    // True when the copy kept under key has been put back into the frame
    // buffer; false when the caller has to draw (and may then keep()).
    bool restore(const std::vector<uint64_t> &key);
    // Keeps a copy of the frame buffer under key.
    void keep(std::vector<uint64_t> key);
    void forget();
    // Bytes the copy takes.
    size_t bytes() const;

private:
    std::vector<uint64_t> kept_key;
    std::vector<uint16_t> kept_pixels;
};

#endif
