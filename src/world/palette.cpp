#include "palette.h"

namespace {

// Each component n/255 as the nearest float; alpha left at 0.
#define PAL(r, g, b) Color((float)((r) / 255.0), (float)((g) / 255.0), (float)((b) / 255.0), 0.0f)

// Built on first use, so the table is ready even for callers that run
// during static initialisation.
const Color *palette()
{
    static const Color table[NUM_PALETTE_COLORS] = {PAL(230, 160, 140), PAL(165, 230, 190), PAL(130, 205, 235),
                                                    PAL(245, 165, 200), PAL(140, 100, 95),  PAL(120, 195, 185),
                                                    PAL(220, 215, 155), PAL(240, 140, 145)};
    return table;
}

#undef PAL

const char *const col_names[NUM_PALETTE_COLORS] = {"pink",  "green", "blue",   "purple",
                                                   "brown", "teal",  "yellow", "red-ish"};

}  // namespace

const Color &get_color(int crayle)
{
    if (crayle < 0) {
        crayle = 0;
    }
    if (crayle > NUM_PALETTE_COLORS - 1) {
        crayle = NUM_PALETTE_COLORS - 1;
    }
    return palette()[crayle];
}

const char *get_color_name(int col)
{
    if (col < 0 || col >= NUM_PALETTE_COLORS) {
        return "invalid color";
    }
    return col_names[col];
}
