// Text: glyphs of a scalable font rendered once into a 256 x 512 texture
// atlas, printed as textured quads through the renderer's immediate mode.
//
// Positions are screen fractions: (0, 0) is the top-left corner, (1, 1) the
// bottom-right, and the pen's y is the baseline. Create a font before using
// anything else here; the newest font (or the one last bound) is the active
// one used for printing and measuring.
#ifndef SCRAWLIX_TEXT_H
#define SCRAWLIX_TEXT_H

// Builds a font from a font file at a pixel size and makes it active.
// Returns its id (1-127, the highest free one first) or 0 on failure, with a
// line on standard error.
unsigned int create_font(const char *fname, int font_size);

// Makes font fid active and returns fid; 0 (active font unchanged) when fid
// names no font.
int bind_font(unsigned int fid);

// Releases a font: its slot becomes free and its atlas texture is deleted.
// When it was the active font, no font is active afterwards. Ids that name
// no font are ignored.
void delete_font(unsigned int fid);

// Texture name of the active font's atlas, 0 when no font is active.
unsigned int get_font_texture();

void set_text_pos(float x, float y);
void get_text_pos(float *x, float *y);

// Size factor; stored as one third of sz, so size 1 prints a 30-pixel font at
// a third of its rendered size.
void set_text_size(float sz);
// The stored factor (one third of what set_text_size was given).
float get_text_size();

void set_text_color(float r, float g, float b, float a);

// Line height of the active font (0.33 of its rendered line height), in
// screen fractions; independent of the text size.
float get_line_advance();

// Width the string would advance the pen at the current size.
float get_text_width(const char *str);

// Draws the string at the pen, leaves the pen at its end (x advanced, y kept)
// and returns the distance moved in x. The projection matrix is the current
// matrix mode afterwards. Bytes outside 32-126 print as spaces.
float print_string(const char *str);

#endif
