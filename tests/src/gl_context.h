// One window and renderer context for a whole test program (the window
// layer's test harness opens it under the dummy video driver), shared by the
// fixtures of tests/src/app; each test sizes and clears the frame buffer it
// needs.
#ifndef SCRAWLIX_TESTS_APP_GL_CONTEXT_H
#define SCRAWLIX_TESTS_APP_GL_CONTEXT_H

#include "sdlglut_testing.h"

#include <vorn/gl.h>

#include <cstdint>
#include <vector>

inline void use_frame_buffer(int w, int h)
{
    static bool opened = false;
    if (!opened) {
        opened = sdlglut_test_open();
        if (!opened) fglCreateContext();  // no window: the renderer alone
    }
    glViewport(0, 0, w, h);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    while (glGetError() != GL_NO_ERROR) {
    }
}

inline std::vector<uint16_t> frame_pixels(int w, int h)
{
    const uint16_t *fb = fglGetFrameBuffer();
    return std::vector<uint16_t>(fb, fb + static_cast<size_t>(w) * static_cast<size_t>(h));
}

#endif
