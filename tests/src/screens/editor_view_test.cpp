// The editor's stroke-kind view (key d): decorative strokes drawn dimmer,
// collidable ones as they are; the thumbnail and the game do not see it.
#include "screens_fixture.h"

#include <qimra/image.h>

#include "editor.h"
#include "level.h"
#include "parts.h"
#include "sdlglut.h"
#include "sdlglut_testing.h"

namespace {

class EditorViewTest : public ScreensTest {
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        enter_clean_editor();
    }
    // Sum of the colour channels of the presented rows y0..y1.
    static long brightness(int y0, int y1)
    {
        long sum = 0;
        for (int y = y0; y <= y1; y++) {
            for (int x = 0; x < 320; x++) {
                const uint16_t p = sdlglut_test_screen_pixel(x, y);
                sum += (p >> 11) * 2 + ((p >> 5) & 63) + (p & 31) * 2;
            }
        }
        return sum;
    }
    static std::vector<Px> row(int y)
    {
        std::vector<Px> v;
        for (int x = 40; x <= 280; x += 12) v.push_back({x, y});
        return v;
    }
};

TEST_F(EditorViewTest, DecorativeStrokesDimmedOnlyInTheView)
{
    key('7');  // a bright crayon
    drag(row(60));
    key(SDLK_TAB);
    ASSERT_FALSE(editor_collidable());
    drag(row(180));
    key(SDLK_TAB);
    move_to(5, 230);
    run_for(2500);
    const long coll = brightness(52, 68), deco = brightness(172, 188);
    const long board = brightness(100, 110) * 17 / 11;  // backdrop only, as tall

    key('d');
    EXPECT_TRUE(editor_dims_decorative());
    run_for(2500);
    EXPECT_EQ(coll, brightness(52, 68)) << "collidable strokes are drawn as ever";
    EXPECT_LT(brightness(172, 188) - board, (deco - board) / 2) << "decorative stroke not dimmed";
    // The thumbnail is the level as drawn, whatever the view.
    save_to_slot(0);
    ASSERT_EQ(parts_test_current(), 2);
    EXPECT_TRUE(editor_dims_decorative());
    run_for(2500);
    key('d');
    EXPECT_FALSE(editor_dims_decorative());
    run_for(2500);
    EXPECT_EQ(deco, brightness(172, 188));
    save_to_slot(1);
    EXPECT_EQ(read_file("levels/level0.lvl"), read_file("levels/level1.lvl"));
    int w0, h0, w1, h1;
    void *t0 = load_image("levels/level0.lvl.png", &w0, &h0);
    void *t1 = load_image("levels/level1.lvl.png", &w1, &h1);
    ASSERT_NE(t0, nullptr);
    ASSERT_NE(t1, nullptr);
    ASSERT_EQ(w0 * h0, w1 * h1);
    EXPECT_EQ(0, memcmp(t0, t1, (size_t)w0 * h0 * 4)) << "the view reached the thumbnail";
    free_image(t0);
    free_image(t1);
}

}  // namespace
