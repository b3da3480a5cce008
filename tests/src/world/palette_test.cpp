// The colour palette and its names.
#include <gtest/gtest.h>

#include <cstring>

#include "palette.h"

TEST(Palette, EntriesAreTheTableColoursWithZeroAlpha)
{
    // The values are written as 0-255 bytes. The division runs in double and is narrowed to float
    // once, so the exact comparisons hold only if the table rounds the same way.
    const int rgb[8][3] = {
        {230, 160, 140}, {165, 230, 190}, {130, 205, 235}, {245, 165, 200},
        {140, 100, 95},  {120, 195, 185}, {220, 215, 155}, {240, 140, 145},
    };
    for (int i = 0; i < 8; i++) {
        const Color &c = get_color(i);
        EXPECT_EQ(c.x, (float)(rgb[i][0] / 255.0)) << i;
        EXPECT_EQ(c.y, (float)(rgb[i][1] / 255.0)) << i;
        EXPECT_EQ(c.z, (float)(rgb[i][2] / 255.0)) << i;
        EXPECT_EQ(c.w, 0.0f) << i;
    }
}

TEST(Palette, GetColorClampsTheIndex)
{
    struct Case {
        int idx, want;
    } cases[] = {
        {-5, 0}, {-2147483647 - 1, 0}, {0, 0}, {7, 7}, {8, 7}, {12, 7}, {2147483647, 7},
    };
    for (const Case &c : cases) {
        // Comparing addresses shows that a clamped index yields the same table entry, not an equal
        // copy.
        EXPECT_EQ(&get_color(c.idx), &get_color(c.want)) << c.idx;
    }
}

TEST(Palette, NamesAndInvalidIndices)
{
    const char *names[8] = {"pink", "green", "blue", "purple", "brown", "teal", "yellow", "red-ish"};
    for (int i = 0; i < 8; i++) {
        EXPECT_STREQ(get_color_name(i), names[i]);
    }
    // Names are not clamped: index 8 gives "invalid color" here, while get_color(8) gives entry 7.
    for (int bad : {-1, 8, 100, -2147483647 - 1}) {
        EXPECT_STREQ(get_color_name(bad), "invalid color") << bad;
    }
}
