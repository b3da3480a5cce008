// Opening the window: the screen surface, the caption, the renderer context.
#include "recorder.h"

#include <vorn/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

TEST_F(ShellTest, WindowHasTheRendererFrameBehindIt)
{
    SDL_Surface *s = sdlglut_test_surface();
    ASSERT_NE(nullptr, s);
    EXPECT_EQ(s, SDL_GetVideoSurface());
    EXPECT_EQ(0u, s->flags & SDL_HWSURFACE);
    EXPECT_NE(nullptr, fglGetFrameBuffer());
    GLint vp[4] = {-1, -1, -1, -1};
    glGetIntegerv(GL_VIEWPORT, vp);
    EXPECT_EQ(320, vp[2]);
    EXPECT_EQ(240, vp[3]);
    char *title = nullptr, *icon = nullptr;
    SDL_WM_GetCaption(&title, &icon);
    ASSERT_NE(nullptr, title);
    EXPECT_STREQ("scrawlix test", title);
    EXPECT_EQ(SDL_DISABLE, SDL_ShowCursor(SDL_QUERY));
}

// Without a video mode there is no renderer context, and swapping shows
// nothing instead of failing.
TEST(ShellWindowDeathTest, FailedVideoModeIsReported)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
            glutInitWindowSize(320, 240);
            glutInit(nullptr, nullptr);
            glutCreateWindow("graphics test");
            glutSwapBuffers();
            fprintf(stderr, "frame buffer %s\n", fglGetFrameBuffer() ? "exists" : "none");
            fflush(stderr);
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "^set video mode failed\nframe buffer none\n$");
}

}  // namespace
