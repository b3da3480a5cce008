// The eight crayle colours and their names.
#ifndef SCRAWLIX_PALETTE_H_
#define SCRAWLIX_PALETTE_H_

#include <math/vector.h>

enum { NUM_PALETTE_COLORS = 8 };

// Palette entry; the index is clamped to 0..7. Alpha is 0 in every entry.
const Color &get_color(int crayle);
// Name of a palette entry, "invalid color" outside 0..7.
const char *get_color_name(int col);

#endif
