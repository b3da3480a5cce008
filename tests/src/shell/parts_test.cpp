// The screen-state table: init_parts and switch_state over a test table.
#include "parts.h"
#include "recorder.h"

#include <climits>

namespace {

using Log = std::vector<std::string>;

// The initial -1 equals no row number, so every init succeeds until a test stores a row here;
// SetUp puts -1 back before each test.
int failing_init = -1;  // row whose init returns false

// The row number is a template argument because a table row holds plain function pointers, which
// leave no room for passing it at run time. The line is logged before the result is returned, so a
// failing row still shows up in the log.
template <int N> bool row_init()
{
    rec::add("init" + std::to_string(N));
    return N != failing_init;
}
template <int N> void row_start() { rec::add("start" + std::to_string(N)); }
template <int N> void row_stop() { rec::add("stop" + std::to_string(N)); }
#define ROW(n)                                                                                                         \
    {                                                                                                                  \
        row_init<n>, row_start<n>, row_stop<n>                                                                         \
    }

// Five states, the null end row, and a row after it that must never run.
const Part test_table[] = {ROW(0), ROW(1), ROW(2), ROW(3), ROW(4), ROW(5), {nullptr, nullptr, nullptr}, ROW(7)};

class PartsTest : public ShellTest {
protected:
    // The base SetUp comes first, since it opens the window and empties the log. Display callbacks
    // go to a counter rather than to the log, which keeps the logs compared below down to init,
    // start, stop and hook lines.
    void SetUp() override
    {
        ShellTest::SetUp();
        parts_test_use_table(test_table);
        failing_init = -1;
        glutDisplayFunc(count_display);
        displays = 0;
    }
    void TearDown() override { parts_test_use_table(nullptr); }
    // Runs the queued events; returns the number of display callbacks.
    static int redisplays()
    {
        displays = 0;
        while (sdlglut_test_pass() > 0) {
        }
        return displays;
    }
    static void count_display() { displays++; }
    static int displays;
};
int PartsTest::displays;

TEST_F(PartsTest, InitRunsEveryRowUpToTheEndRow)
{
    EXPECT_TRUE(init_parts());
    EXPECT_EQ((Log{"init0", "init1", "init2", "init3", "init4", "init5"}), log());
}

TEST_F(PartsTest, InitStopsAtTheFirstFailure)
{
    const struct {
        int failing;
        Log ran;
    } cases[] = {
        {0, {"init0"}},
        {2, {"init0", "init1", "init2"}},
        {4, {"init0", "init1", "init2", "init3", "init4"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.failing);
        rec::log().clear();
        failing_init = c.failing;
        EXPECT_FALSE(init_parts());
        EXPECT_EQ(c.ran, log());
    }
}

TEST_F(PartsTest, FirstSwitchRunsNoStop)
{
    EXPECT_EQ(-1, parts_test_current());
    EXPECT_TRUE(switch_state(3));
    EXPECT_EQ(Log{"start3"}, log());
    EXPECT_EQ(3, parts_test_current());
    EXPECT_EQ(1, redisplays());
}

// The log is cleared after the first switch, so it opens with stop0: each switch stops the old
// state before it starts the new one.
TEST_F(PartsTest, LaterSwitchesStopThePreviousState)
{
    switch_state(0);
    rec::log().clear();
    EXPECT_TRUE(switch_state(2));
    EXPECT_TRUE(switch_state(4));
    EXPECT_TRUE(switch_state(2));
    EXPECT_EQ((Log{"stop0", "start2", "stop2", "start4", "stop4", "start2"}), log());
    EXPECT_EQ(2, parts_test_current());
}

TEST_F(PartsTest, SwitchToTheCurrentStateRestartsItOnce)
{
    switch_state(1);
    redisplays();
    rec::log().clear();
    EXPECT_TRUE(switch_state(1));
    EXPECT_EQ((Log{"stop1", "start1"}), log());
    EXPECT_EQ(1, redisplays());
}

void leaving_hook() { rec::add("leaving"); }

// The hook runs before every stop, and only when a state is left.
TEST_F(PartsTest, LeavingHookRunsBeforeEachStop)
{
    on_leaving_state(leaving_hook);
    switch_state(0);
    switch_state(2);
    switch_state(2);
    // Row 7 has working functions but lies past the null end row, so the switch is refused before
    // the hook or any stop runs. State 2 stays current, which is why the last switch logs stop2,
    // without "leaving" because the hook is gone by then.
    EXPECT_FALSE(switch_state(7));
    on_leaving_state(nullptr);
    switch_state(3);
    EXPECT_EQ((Log{"start0", "leaving", "stop0", "start2", "leaving", "stop2", "start2", "stop2", "start3"}), log());
}

TEST_F(PartsTest, OutOfRangeStateChangesNothing)
{
    // 6 is the end row itself and 7 the filled row behind it; the rest lie outside the table on
    // either side.
    for (int p : {6, 7, -1, 100, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(p);
        EXPECT_FALSE(switch_state(p)) << "before any state";
        EXPECT_EQ(-1, parts_test_current());
    }
    switch_state(1);
    // Drains the redisplay caused by entering state 1, so the final count of 0 covers the refused
    // switches alone.
    redisplays();
    rec::log().clear();
    for (int p : {6, 7, -1, 100, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(p);
        EXPECT_FALSE(switch_state(p));
        EXPECT_EQ(1, parts_test_current());
    }
    EXPECT_TRUE(log().empty()) << "no stop or start ran";
    EXPECT_EQ(0, redisplays());
}

}  // namespace
