// A fresh renderer context with a cleared 320 x 240 frame buffer per test;
// every texture name is released again afterwards.
#ifndef SCRAWLIX_TESTS_FRAME_FIXTURE_H_
#define SCRAWLIX_TESTS_FRAME_FIXTURE_H_

#include <gtest/gtest.h>

#include "context.h"

class FrameTest : public ::testing::Test {
protected:
    static constexpr int W = 320, H = 240;

    void SetUp() override
    {
        fglCreateContext();
        glViewport(0, 0, W, H);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    void TearDown() override
    {
        for (GLuint name = 1; name < 128; name++) glDeleteTextures(1, &name);
        fglDestroyContext();
    }
};

#endif
