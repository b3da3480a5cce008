// Image files as textures, for the stroke renderer, the slot dialog and the
// start-up.
#include "texture.h"

#include <qimra/image.h>
#include <vorn/gl.h>

#include <cstdio>

// Decodes an image file within the side limit, passes the pixels to texture_from_image and returns
// the texture name, with 0 standing for failure at either stage.
unsigned int load_texture(const char *fname)
{
    int xsz = 0, ysz = 0;
    void *img = load_image_within(fname, max_texture_side, max_texture_side, &xsz, &ysz);
    if (!img) return 0;  // the image library has said why
    unsigned int tex = texture_from_image(img, xsz, ysz);
    // GL copied the pixels during the upload, so they can go whether or not it succeeded.
    free_image(img);
    if (!tex) {
        fprintf(stderr, "failed to load texture %s: the renderer could not take its %d x %d pixels\n", fname, xsz, ysz);
    }
    return tex;
}

unsigned int texture_from_image(const void *img, int xsz, int ysz)
{
    unsigned int tex = 0;
    glGenTextures(1, &tex);
    if (tex == 0) return 0;
    glBindTexture(GL_TEXTURE_2D, tex);
    // Only level 0 is uploaded; the default minifying filter expects mipmaps and would leave the
    // texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexImage2D(GL_TEXTURE_2D, 0, 4, xsz, ysz, 0, GL_RGBA, GL_UNSIGNED_BYTE, img);

    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &tex);
        return 0;
    }
    // The new texture is still bound to GL_TEXTURE_2D here.
    return tex;
}
