// Image files as textures (through the image library into the renderer).
#ifndef SCRAWLIX_TEXTURE_H
#define SCRAWLIX_TEXTURE_H

// The largest texture side load_texture takes: the game's artwork is at most
// 512 wide, and a larger file is refused after its header, unread.
constexpr int max_texture_side = 1024;

// Loads an image file into a new texture; its name, or 0 on failure (no
// texture is left behind then). A failure is reported on standard error
// with the file's name and the reason.
unsigned int load_texture(const char *fname);
// The same for pixels already loaded (0xAARRGGBB words, xsz x ysz); the
// pixels stay the caller's.
unsigned int texture_from_image(const void *img, int xsz, int ysz);

#endif
