// Start-up, the projection, the backdrop and the image-to-texture helper.
#include "scrawlix.h"

#include "menu.h"
#include "parts.h"
#include "ragdoll.h"
#include "sdlglut.h"
#include "text.h"

#include <qimra/image.h>
#include <vorn/gl.h>

int width, height;
float aspect;
Ragdoll *rag;
unsigned int crayle_font;

namespace {

unsigned int back_tex;
// Null pixels mean no backdrop is loaded yet, and draw_backdrop then returns without drawing.
ras_pixmap back_pix = {-1, -1, RAS_FMT_32, nullptr, 4, 0};
// Descriptor over the renderer's frame buffer; owns nothing.
ras_pixmap fb_pix = {320, 240, RAS_FMT_16, nullptr, 2, 640};

} // namespace

void reshape(int x, int y)
{
    width = x;
    height = y;
    aspect = static_cast<float>(x) / static_cast<float>(y);
    glViewport(0, 0, x, y);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-aspect, aspect, -1.0f, 1.0f, -1.0f, 1.0f);
}

void draw_backdrop(float pan)
{
    (void)pan;
    // Asked for on each call instead of being kept, so the blit goes to the buffer in use now.
    fb_pix.pixels = fglGetFrameBuffer();
    if (!fb_pix.pixels || !back_pix.pixels) return;
    // The descriptor follows the frame buffer's actual size (320 x 240 once
    // the window is open), so a resized buffer is never written past its end.
    GLint vp[4] = {0, 0, 0, 0};
    // The viewport stands for the buffer size because reshape sets it to the full window. Code
    // that narrows the viewport must restore it before the next backdrop.
    glGetIntegerv(GL_VIEWPORT, vp);
    fb_pix.fmt = RAS_FMT_16;
    fb_pix.bytes_per_pixel = 2;
    fb_pix.width = vp[2];
    fb_pix.height = vp[3];
    fb_pix.bytes_per_line = fb_pix.bytes_per_pixel * vp[2];
    ras_set_pos(0, 0);
    ras_blit(&fb_pix, &back_pix, 0, 0, -1, -1);
}

unsigned int load_texture(const char *fname)
{
    int xsz = 0, ysz = 0;
    void *img = load_image(fname, &xsz, &ysz);
    if (!img) return 0;
    unsigned int tex = texture_from_image(img, xsz, ysz);
    // glTexImage2D has copied the pixels by now, so the image can go whether or not the upload
    // worked.
    free_image(img);
    return tex;
}

// Expects four bytes per pixel, RGBA. Returns 0 on failure, which is never a name glGenTextures
// hands out, and otherwise leaves the new texture bound.
unsigned int texture_from_image(const void *img, int xsz, int ysz)
{
    unsigned int tex = 0;
    glGenTextures(1, &tex);
    if (tex == 0) return 0;
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexImage2D(GL_TEXTURE_2D, 0, 4, xsz, ysz, 0, GL_RGBA, GL_UNSIGNED_BYTE, img);

    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &tex);
        return 0;
    }
    return tex;
}

bool load_backdrop(const char *fname)
{
    int xsz = 0, ysz = 0;
    void *img = load_image(fname, &xsz, &ysz);
    if (!img) return false;
    // The new pixmap is built aside and the old one destroyed only after the conversion succeeded;
    // that is what keeps the backdrop intact on failure.
    ras_pixmap pix;
    ras_init_pixmap(&pix);
    ras_set_pixmap_fmt(&pix, RAS_FMT_16);
    ras_set_pixmap_pixels(&pix, xsz, ysz, RAS_FMT_32, img);
    free_image(img);
    if (!pix.pixels) return false;
    ras_destroy_pixmap(&back_pix);
    // The struct copy hands the pixel buffer over to back_pix, so pix must not be destroyed here.
    back_pix = pix;
    return true;
}

int scrawlix_main(int argc, char **argv)
{
    glutInitWindowSize(320, 240);
    glutInit(&argc, argv);
    glutInitDisplayMode(2);
    glutCreateWindow("graphics test");
    // Without a video mode the layer creates no renderer: nothing below may
    // draw, so start-up ends here.
    if (!fglGetFrameBuffer()) return 1;

    ras_init_pixmap(&fb_pix);
    ras_set_pixmap_fmt(&fb_pix, RAS_FMT_16);
    fb_pix.width = 320;
    fb_pix.height = 240;
    fb_pix.bytes_per_line = fb_pix.bytes_per_pixel * 320;

    glutReshapeFunc(reshape);
    glEnable(GL_CULL_FACE);

    back_tex = load_texture("data/blackboard_pow2.jpg");
    if (!back_tex) return 1;
    if (!load_backdrop("data/blackboard.jpg")) return 1;

    crayle_font = create_font("data/crayle.ttf", 30);
    if (!crayle_font) return 1;

    // Has to exist before the first screen starts: game_start uses the global without a null test.
    rag = new Ragdoll();

    if (!init_parts()) return 1;
    // Called directly, not through switch_state, so the state table still records -1 as current
    // and the first switch runs no stop function.
    menu_start();
    glutMainLoop();
    return 0;
}
