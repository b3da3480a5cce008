// Writes the main menu's first frame, as the desktop program draws it under
// SDL's dummy video driver, to a binary PPM (RGB565 widened as the window
// layer widens it for 24/32-bit screens). The browser test compares the
// page's canvas with it. Run it in the build folder: it reads data/ there
// and writes the starter levels into levels/.
//
//   dump_frame <out.ppm>
#include "shell_state.h"
#include "sdlglut_testing.h"
#include "startup.h"

#include <vorn/gl.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

const char *out_name;

void dump()
{
    const uint16_t *fb = fglGetFrameBuffer();
    GLint vp[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, vp);
    FILE *f = fb ? fopen(out_name, "wb") : nullptr;
    if (!f) {
        fprintf(stderr, "dump_frame: cannot write %s\n", out_name);
        exit(1);
    }
    fprintf(f, "P6\n%d %d\n255\n", vp[2], vp[3]);
    for (long i = 0; i < static_cast<long>(vp[2]) * vp[3]; i++) {
        const unsigned p = fb[i];
        const unsigned r = (p >> 11) & 0x1f, g = (p >> 5) & 0x3f, b = p & 0x1f;
        const unsigned char rgb[3] = {static_cast<unsigned char>((r << 3) | (r >> 2)),
                                      static_cast<unsigned char>((g << 2) | (g >> 4)),
                                      static_cast<unsigned char>((b << 3) | (b >> 2))};
        fwrite(rgb, 1, 3, f);
    }
    const bool ok = fclose(f) == 0;
    exit(ok ? 0 : 1);
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        fputs("usage: dump_frame <out.ppm>\n", stderr);
        return 2;
    }
    out_name = argv[1];
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    sdlglut_test_on_main_loop(dump);  // after the start-up sequence's first frame
    return scrawlix_main(1, argv);
}
