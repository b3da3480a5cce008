// The attribute stack.
#include <gtest/gtest.h>

#include "context.h"

namespace {

// Tests how glPushAttrib and glPopAttrib save and restore the state word state.s, and the block
// functions that such a stack is built from. A block records variables by address and size,
// push_attrib puts it on the stack, and pop_attrib writes the saved bytes back. The fixture drains
// the stack until pop_attrib fails, before and after each test, so no block carries over. TearDown
// clears in_beg_end first, in case a test stopped while it was set.
class CoreAttr : public ::testing::Test {
protected:
    void SetUp() override
    {
        fglCreateContext();
        while (pop_attrib() == 0) {
        }
    }
    void TearDown() override
    {
        state.in_beg_end = 0;
        while (pop_attrib() == 0) {
        }
        fglDestroyContext();
    }
};

TEST_F(CoreAttr, PopRestoresEnableBits)
{
    struct {
        const char *name;
        void (*change)();
        // Bit number in state.s to look at after the pop; 15 is the depth write mask.
        GLenum bit;
        bool expected_after_pop;
    } cases[] = {
        {"blend", [] { glEnable(GL_BLEND); }, GL_BLEND, false},
        {"texture", [] { glEnable(GL_TEXTURE_2D); }, GL_TEXTURE_2D, false},
        {"flat", [] { glShadeModel(GL_FLAT); }, GL_SMOOTH, true},
        {"depth mask", [] { glDepthMask(GL_FALSE); }, 15, true},
        {"phong", [] { glShadeModel(GL_PHONG); }, GL_PHONG, false},
    };
    for (auto &c : cases) {
        glPushAttrib(GL_ENABLE_BIT);
        c.change();
        glPopAttrib();
        EXPECT_EQ(glIsEnabled(c.bit) != 0, c.expected_after_pop) << c.name;
        // Smooth shading and the depth write mask are the default bits; comparing the whole word
        // shows that no other bit stayed behind.
        EXPECT_EQ(state.s, 0x8001u) << c.name;
    }
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

TEST_F(CoreAttr, BlendFactorsAreNotSaved)
{
    // GL_ENABLE_BIT saves state.s, while the blend factors are separate fields and so keep their
    // new values.
    glPushAttrib(GL_ENABLE_BIT);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glPopAttrib();
    EXPECT_EQ(state.src_blend, GL_SRC_ALPHA);
    EXPECT_EQ(state.dst_blend, GL_ONE_MINUS_SRC_ALPHA);
}

TEST_F(CoreAttr, NestedPushesUndoInReverseOrder)
{
    glPushAttrib(GL_ENABLE_BIT);
    glEnable(GL_BLEND);
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_SMOOTH);
    // An empty mask still pushes a block, which keeps pushes and pops paired.
    glPushAttrib(0);
    glEnable(GL_CULL_FACE);
    glPopAttrib();  // saved nothing
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    glPopAttrib();
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_TRUE(glIsEnabled(GL_SMOOTH));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));  // the whole word comes back
    glPopAttrib();
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(state.s, 0x8001u);
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
    // Three pushes were made, so the fourth pop finds nothing.
    glPopAttrib();
    EXPECT_EQ(glGetError(), GL_STACK_UNDERFLOW);
}

TEST_F(CoreAttr, DeepStack)
{
    for (int i = 0; i < 1000; i++) {
        glPushAttrib(GL_ENABLE_BIT);
        // Later pushes save a word that earlier rounds have changed, so only the first block,
        // popped last, brings back the default.
        glEnable(static_cast<GLenum>(i % 32));
    }
    for (int i = 0; i < 1000; i++) glPopAttrib();
    EXPECT_EQ(state.s, 0x8001u);
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

TEST_F(CoreAttr, PopOnEmptyStack)
{
    glPopAttrib();
    EXPECT_EQ(glGetError(), GL_STACK_UNDERFLOW);
    EXPECT_EQ(pop_attrib(), -1);
}

TEST_F(CoreAttr, BlockPrimitives)
{
    int a = 1, b = 2;
    attrib_block *blk = alloc_attrib_block(2);
    ASSERT_NE(blk, nullptr);
    EXPECT_EQ(blk->num_attr, 0);
    EXPECT_EQ(blk->next, nullptr);
    EXPECT_EQ(add_attrib(blk, &a, sizeof(a)), 0);
    EXPECT_EQ(add_attrib(blk, &b, sizeof(b)), 0);
    EXPECT_EQ(add_attrib(blk, &b, sizeof(b)), -1);  // full: nothing recorded
    EXPECT_EQ(add_attrib(blk, nullptr, 4), -1);
    EXPECT_EQ(blk->num_attr, 2);
    // From here the stack owns the block: the test frees only the blocks it did not push.
    EXPECT_EQ(push_attrib(blk), 0);
    a = 10;
    b = 20;
    EXPECT_EQ(pop_attrib(), 0);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);

    attrib_block *unused = alloc_attrib_block(1);
    ASSERT_NE(unused, nullptr);
    EXPECT_EQ(add_attrib(unused, &a, sizeof(a)), 0);
    free_attrib_block(unused);
    free_attrib_block(nullptr);
    EXPECT_EQ(alloc_attrib_block(-1), nullptr);
    attrib_block *empty = alloc_attrib_block(0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(add_attrib(empty, &a, sizeof(a)), -1);
    free_attrib_block(empty);
    EXPECT_EQ(push_attrib(nullptr), -1);
}

TEST_F(CoreAttr, RefusedInsideBeginEnd)
{
    glPushAttrib(GL_ENABLE_BIT);
    state.in_beg_end = 1;
    glPushAttrib(GL_ENABLE_BIT);
    // Read directly, because glGetError is itself refused while in_beg_end is set.
    EXPECT_EQ(state.gl_error, GL_INVALID_OPERATION);
    state.gl_error = 0;
    glPopAttrib();
    EXPECT_EQ(state.gl_error, GL_INVALID_OPERATION);
    state.in_beg_end = 0;
    state.gl_error = 0;
    glPopAttrib();  // the one block pushed outside
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
    // The underflow shows that the refused push added no block; the pop before it shows that the
    // refused pop removed none.
    glPopAttrib();
    EXPECT_EQ(glGetError(), GL_STACK_UNDERFLOW);
}

}  // namespace
