// A copy of the frame buffer kept under a key, for a screen whose drawn
// picture (or the static part of it) depends only on values it can list:
// while the key is unchanged the copy is restored instead of drawing the
// picture again. Used on the fast drawing path only (fast_draw.h).
#ifndef SCRAWLIX_KEPT_FRAME_H_
#define SCRAWLIX_KEPT_FRAME_H_

#include <cstdint>
#include <vector>

class KeptFrame {
public:
    // Puts the drawing state every picture depends on into *key: the frame
    // buffer and viewport, the three matrices, the enabled capabilities, the
    // backdrop's generation and the crayle texture.
    static void add_drawing_state(std::vector<uint64_t> *key);

    // True when the copy kept under key has been put back into the frame
    // buffer; false when the caller has to draw (and may then keep()).
    bool restore(const std::vector<uint64_t> &key);
    // Keeps a copy of the frame buffer under key.
    void keep(std::vector<uint64_t> key);
    void forget();

private:
    std::vector<uint64_t> kept_key;
    std::vector<uint16_t> kept_pixels;
};

#endif
