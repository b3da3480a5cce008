// The level thumbnail (see thumbnail.h).
#include "thumbnail.h"

#include <vorn/gl.h>

#include "shell_state.h"

// Reads the whole frame back once, then picks one source pixel for each thumbnail pixel, scaling
// each axis separately, so a non-square frame is squeezed.
Thumbnail capture_thumbnail()
{
    Thumbnail thumb;
    if (width <= 0 || height <= 0) {
        return thumb;
    }
    std::vector<unsigned int> shot((size_t)width * (size_t)height);
    // Four-byte pixels leave no row padding, so rows lie exactly width apart.
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, shot.data());

    thumb.width = thumb.height = thumb_size;
    thumb.pixels.resize((size_t)thumb_size * thumb_size);
    const float xscale = (float)width / (float)thumb_size;
    const float yscale = (float)height / (float)thumb_size;
    for (int j = 0; j < thumb_size; j++) {
        // Reverses the row order: at height 480, j = 0 takes row 478 and j = 255 row 0, never
        // reaching height.
        const int sy = (int)(yscale * (float)(thumb_size - 1 - j));
        const unsigned int *src = shot.data() + (size_t)sy * (size_t)width;
        unsigned int *dst = thumb.pixels.data() + (size_t)j * thumb_size;
        for (int i = 0; i < thumb_size; i++) {
            dst[i] = src[(int)(xscale * (float)i)];
        }
    }
    return thumb;
}
