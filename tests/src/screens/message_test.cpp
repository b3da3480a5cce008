// Message overlay: fade curve, time window, private copy, centring, size.
#include "gl_context.h"
#include "message.h"
#include "palette.h"
#include "sdlglut_testing.h"
#include "text.h"

#include <vorn/gl.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

const std::string font_file = std::string(SCRAWLIX_DATA_DIR) + "/crayle.ttf";

class MessageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        use_frame_buffer(320, 240);
        fid = create_font(font_file.c_str(), 30);
    }
    static void TearDownTestSuite() { delete_font(fid); }

    void SetUp() override
    {
        ASSERT_NE(fid, 0u);
        use_frame_buffer(320, 240);
        set_text_size(1);
    }

    std::vector<uint16_t> frame() const { return frame_pixels(320, 240); }

    static size_t lit(const std::vector<uint16_t> &f)
    {
        size_t n = 0;
        for (uint16_t p : f) n += p != 0;
        return n;
    }

    static unsigned int fid;
};

unsigned int MessageTest::fid;

// Kept first: nothing has been posted yet in this process.
TEST_F(MessageTest, NothingIsDrawnBeforeTheFirstMessage)
{
    if (message_start() != 0) GTEST_SKIP() << "a message was posted earlier in this process";
    for (unsigned int now : {0u, 1u, 1000u, 4000000000u}) EXPECT_LT(message_alpha_at(now), 0.0f);
    draw_msg_at(0);
    draw_msg();
    EXPECT_EQ(lit(frame()), 0u);
}

// draw_msg and show_message read the window layer's clock.
TEST_F(MessageTest, DrawMsgFollowsTheClock)
{
    sdlglut_test_set_clock(5000);
    show_message("Go!", 2000, -1);
    EXPECT_EQ(message_start(), 5000u);
    struct Case {
        unsigned int now;
        bool visible;
    };
    const Case cases[] = {{4999, false}, {5000, false}, {5500, true}, {6000, true}, {7000, false}, {7001, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.now);
        sdlglut_test_set_clock(c.now);
        glClear(GL_COLOR_BUFFER_BIT);
        draw_msg();
        EXPECT_EQ(lit(frame()) > 0, c.visible);
    }
}

TEST(MessageAlpha, FadeCurve)
{
    struct Case {
        float t, alpha;
    };
    const Case cases[] = {
        {-0.5f, 0.0f}, {0.0f, 0.0f},          {0.125f, 0.70710677f}, {0.25f, 1.0f},   {0.5f, 1.0f},
        {0.75f, 1.0f}, {0.875f, 0.70710677f}, {1.0f, 0.0f},          {1.0001f, 0.0f}, {7.0f, 0.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_NEAR(calc_alpha(c.t), c.alpha, 1e-6f);
    }
    // Evaluated in double and rounded to float.
    EXPECT_EQ(calc_alpha(0.1f), static_cast<float>(std::sin(static_cast<double>(0.1f) * 6.283185307179586)));
    EXPECT_EQ(calc_alpha(0.9f), static_cast<float>(std::sin((static_cast<double>(0.9f) - 0.75) * 6.283185307179586 +
                                                            1.5707963267948966)));
}

TEST_F(MessageTest, AlphaOverATwoSecondMessage)
{
    show_message("Go!", 2000, -1);
    const unsigned int s = message_start();
    struct Case {
        unsigned int ms;
        float alpha;  // negative: not drawn
    };
    const Case cases[] = {
        {0, 0.0f},           {250, 0.70710677f}, {500, 1.0f},   {1000, 1.0f},    {1500, 1.0f},
        {1750, 0.70710677f}, {2000, 0.0f},       {2001, -1.0f}, {100000, -1.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ms);
        const float a = message_alpha_at(s + c.ms);
        if (c.alpha < 0) {
            EXPECT_LT(a, 0.0f);
        } else {
            EXPECT_NEAR(a, c.alpha, 1e-6f);
        }
    }
    if (s > 0) {
        EXPECT_LT(message_alpha_at(s - 1), 0.0f);  // before its start
    }
}

TEST_F(MessageTest, DrawsCentredAtSizeOneAndAHalfThenSizeOne)
{
    show_message("well done!", 2000, -1);
    const unsigned int s = message_start();
    set_text_size(2.0f);
    const float w1 = [] {
        set_text_size(1.0f);
        const float w = get_text_width("well done!");
        set_text_size(2.0f);
        return w;
    }();
    set_text_size(1.0f);
    draw_msg_at(s + 1000);
    EXPECT_EQ(get_text_size(), static_cast<float>(1.0 / 3.0));
    const std::vector<uint16_t> f = frame();
    EXPECT_GT(lit(f), 100u);

    // The pen ends where the centred line ends: started at 0.5 - 0.75 w1,
    // advanced by 1.5 w1.
    float x, y;
    get_text_pos(&x, &y);
    EXPECT_EQ(y, 0.5f);
    EXPECT_NEAR(x, 0.5f + 0.75f * w1, 1e-5f);

    // The ink lies around the horizontal centre and above the middle line.
    int minx = 320, maxx = -1, maxy = -1;
    for (int py = 0; py < 240; ++py)
        for (int px = 0; px < 320; ++px)
            if (f[static_cast<size_t>(py) * 320 + px]) {
                minx = std::min(minx, px);
                maxx = std::max(maxx, px);
                maxy = std::max(maxy, py);
            }
    EXPECT_NEAR((minx + maxx) / 2.0, 160.0, 6.0);
    EXPECT_LE(maxy, 120 + 12);  // only descenders go below the baseline
}

TEST_F(MessageTest, TextSizeIsOneAfterDrawingWhateverItWas)
{
    show_message("level saved", 1000, -1);
    set_text_size(3.0f);
    draw_msg_at(message_start() + 500);
    EXPECT_EQ(get_text_size(), static_cast<float>(1.0 / 3.0));
}

TEST_F(MessageTest, KeepsAPrivateCopyOfTheText)
{
    show_message("invalid placement, try again", 2000, -1);
    draw_msg_at(message_start() + 1000);
    const std::vector<uint16_t> ref = frame();

    char buf[64];
    std::strcpy(buf, "invalid placement, try again");
    show_message(buf, 2000, -1);
    std::strcpy(buf, "XXXXXXXXXXXXXXXXXXXXXXXXXXX");
    glClear(GL_COLOR_BUFFER_BIT);
    draw_msg_at(message_start() + 1000);
    EXPECT_EQ(frame(), ref);
}

TEST_F(MessageTest, ANewMessageReplacesTheOldOne)
{
    show_message("B", 2000, -1);
    draw_msg_at(message_start() + 1000);
    const std::vector<uint16_t> only_b = frame();

    show_message("AAAA", 100000, -1);
    show_message("B", 2000, -1);
    const unsigned int s = message_start();
    EXPECT_LT(message_alpha_at(s + 5000), 0.0f);  // the first one's time is gone too
    glClear(GL_COLOR_BUFFER_BIT);
    draw_msg_at(s + 1000);
    EXPECT_EQ(frame(), only_b);
}

TEST_F(MessageTest, PaletteColourOrWhite)
{
    struct Case {
        int col;
        int r, g, b;  // expected 8-bit colour of the most covered pixels
    };
    const Case cases[] = {{-1, 255, 255, 255}, {1, 165, 230, 190}, {4, 140, 100, 95}, {12, 240, 140, 145}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.col);
        glClear(GL_COLOR_BUFFER_BIT);
        show_message("I", 2000, c.col);
        draw_msg_at(message_start() + 1000);
        // The brightest pixel is a fully covered one: the colour itself,
        // give or take the blend's rounding and the 16-bit packing.
        uint16_t best = 0;
        int best_sum = -1;
        for (uint16_t p : frame()) {
            int sum = (p >> 11) + ((p >> 5) & 63) / 2 + (p & 31);
            if (sum > best_sum) {
                best_sum = sum;
                best = p;
            }
        }
        EXPECT_NEAR((best >> 11) << 3, c.r, 10);
        EXPECT_NEAR(((best >> 5) & 63) << 2, c.g, 10);
        EXPECT_NEAR((best & 31) << 3, c.b, 10);
    }
}

// A message stands on a dark band across the frame, fading with it: the
// frame under the band is darkened, above and below it left alone.
TEST_F(MessageTest, DrawnOnADarkBandThatFadesWithIt)
{
    const uint16_t white = 0xFFFF;
    struct Case {
        const char *text;
        unsigned int at;  // ms into a 2000 ms message
        int last_line;    // the band's bottom lies below this row
    };
    const Case cases[] = {{"well done!", 1000, 122}, {"two\nlines", 1000, 135}, {"fading", 250, 122}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glClearColor(0, 0, 0, 0);
        show_message(c.text, 2000, -1);
        draw_msg_at(message_start() + c.at);
        const std::vector<uint16_t> f = frame();
        // Column 2 holds no letter: only the band.
        std::vector<int> dark_rows;
        for (int y = 0; y < 240; y++) {
            const uint16_t p = f[static_cast<size_t>(y) * 320 + 2];
            if (p != white) {
                dark_rows.push_back(y);
                // Full opacity darkens white to about a third.
                const int r = (p >> 11) << 3;
                EXPECT_LE(r, c.at == 1000 ? 100 : 160) << y;
                EXPECT_GE(r, c.at == 1000 ? 60 : 100) << y;
            }
        }
        ASSERT_FALSE(dark_rows.empty());
        EXPECT_EQ(dark_rows.back() - dark_rows.front() + 1, static_cast<int>(dark_rows.size())) << "one band";
        EXPECT_LT(dark_rows.front(), 108) << "above the letters";
        EXPECT_GT(dark_rows.back(), c.last_line) << "below the last line";
        EXPECT_LT(dark_rows.size(), 80u);
        // Across the whole width.
        for (int x : {0, 160, 319}) {
            EXPECT_NE(f[static_cast<size_t>(dark_rows.front()) * 320 + x], white) << x;
        }
    }
}

// clear_message: nothing is drawn or named until the next message.
TEST_F(MessageTest, ClearedMessageIsGone)
{
    show_message("fell out! try again", 3000, -1);
    const unsigned int s = message_start();
    clear_message();
    EXPECT_EQ(message_text(), nullptr);
    EXPECT_LT(message_alpha_at(s + 1500), 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    draw_msg_at(s + 1500);
    EXPECT_EQ(lit(frame()), 0u);
    show_message("Go!", 3000, -1);
    EXPECT_STREQ(message_text(), "Go!");
    clear_message();  // nothing left live for the tests after this one
}

}  // namespace
