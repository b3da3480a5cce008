// Image files as textures (through the image library into the renderer).
#ifndef SCRAWLIX_TEXTURE_H
#define SCRAWLIX_TEXTURE_H

// Loads an image file into a new texture; its name, or 0 on failure (no
// texture is left behind then).
unsigned int load_texture(const char *fname);

#endif
