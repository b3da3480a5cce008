// The fast drawing path against the plain one: recorded editor, slot dialog
// and game sessions (drawing, panning, markers, the dropped ragdoll, the help
// overlay, saving and loading, the fall, walking and reaching the goal) are replayed once through each
// path from the same starting state, and every presented frame is compared
// pixel for pixel (identical, but for the moving ragdoll's rounding in the
// game and while the view scrolls: see replay).
//
// The plain path runs in a forked child (the same program state at the start)
// and writes its frames to a file; the parent replays through the fast path
// and compares each frame as it is presented.
//
// While the view scrolls the fast path shows the level's recorded fragments
// moved by the nearest whole pixel, so its strokes may lie a fraction of a
// pixel off and their chalk grain is sampled a little differently. Those
// frames are held to stroke shapes that agree within one column: every pixel
// where one frame shows something over the backdrop has such a pixel in the
// other frame in the same row, at most one column away, but for a few
// isolated pixels (a missing or misplaced stroke fails).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <dromble/dromble.h>
#include <vorn/gl.h>

#include "constants.h"
#include "editor.h"
#include "plain_draw.h"
#include "level.h"
#include "level_renderer.h"
#include "game.h"
#include "parts.h"
#include "polyline.h"
#include "ragdoll.h"
#include "backdrop.h"
#include "shell_state.h"
#include "screens_fixture.h"
#include "sdlglut.h"
#include "sdlglut_testing.h"

namespace {

const int W = 320, H = 240;

FILE *frames_out;                   // the child: where the plain frames go
FILE *frames_in;                    // the parent: the plain frames
std::vector<int> diff_per_frame;    // the parent: differing pixels of each frame
std::vector<int> blocks_per_frame;  // the parent: 3 x 3 blocks of differing pixels of each frame
int frames_missing;                 // the parent: frames the plain run did not draw
std::vector<uint16_t> backdrop;     // the parent: the backdrop alone
GLfixed last_pan_x;                 // the parent: the previous frame's view translation

// The parent: of each frame, whether the view moved since the previous
// frame, the pixels showing something over the backdrop in one frame with
// no such pixel in the other within one column, and those of them next to
// another one.
struct ScrollDiff {
    bool scrolled;
    int unmatched, clustered;
};
std::vector<ScrollDiff> scroll_per_frame;

void write_frame() { fwrite(fglGetFrameBuffer(), sizeof(uint16_t), W * H, frames_out); }

// What the run being replayed does with each presented frame.
void (*frame_hook)();

// Passes while loading() holds, their frames not compared: a large level
// loads in as many passes as its drawing path takes to record its first
// frame (the plain path's may differ), each showing the same loading
// frame. With a key pressed meanwhile (which skips the game's look).
void pass_loading(bool (*loading)(), int key_sym = 0)
{
    sdlglut_test_on_swap(nullptr);
    if (key_sym) {
        sdlglut_test_push_key(key_sym, true);
        sdlglut_test_push_key(key_sym, false);
    }
    for (int i = 0; i < 400 && loading(); i++) {
        sdlglut_test_pass_after(20);
    }
    sdlglut_test_on_swap(frame_hook);
}

// 3 x 3 blocks of pixels that differ between the frames a and b. A stroke
// drawn elsewhere or not at all differs in solid areas; an edge moved by a
// pixel (with a texel beside it) or a single pixel never fills such a block.
int count_blocks(const uint16_t *a, const uint16_t *b)
{
    int blocks = 0;
    for (int y = 1; y + 1 < H; y++) {
        for (int x = 1; x + 1 < W; x++) {
            bool all = true;
            for (int k = 0; k < 9 && all; k++) {
                const int i = (y + k / 3 - 1) * W + x + k % 3 - 1;
                all = a[i] != b[i];
            }
            blocks += all;
        }
    }
    return blocks;
}

// Marks in mask the pixels of a that differ from the backdrop while no pixel
// of b in the same row, columns x - 1 .. x + 1, does. Pixels of the first and
// last column are not marked: their match can lie in the column beyond the
// frame (a stroke that enters the frame a column earlier in one of them).
void mark_unmatched(const uint16_t *a, const uint16_t *b, std::vector<char> &mask)
{
    for (int y = 0; y < H; y++) {
        const int row = y * W;
        for (int x = 0; x < W; x++) {
            if (a[row + x] == backdrop[row + x]) {
                continue;
            }
            bool near = false;
            for (int k = x > 0 ? x - 1 : 0; k <= x + 1 && k < W; k++) {
                near = near || b[row + k] != backdrop[row + k];
            }
            if (!near && x > 0 && x < W - 1) {
                mask[row + x] = 1;
            }
        }
    }
}

// Marked pixels, and those of them with a marked neighbour (of eight).
void count_marks(const std::vector<char> &mask, int *marked, int *clustered)
{
    *marked = *clustered = 0;
    for (int y = 0; y < H; y++) {
        for (int x = 0; x < W; x++) {
            if (!mask[y * W + x]) {
                continue;
            }
            (*marked)++;
            bool neighbour = false;
            for (int v = std::max(y - 1, 0); v <= std::min(y + 1, H - 1); v++) {
                for (int u = std::max(x - 1, 0); u <= std::min(x + 1, W - 1); u++) {
                    neighbour = neighbour || ((u != x || v != y) && mask[v * W + u]);
                }
            }
            *clustered += neighbour;
        }
    }
}

void compare_frame()
{
    std::vector<uint16_t> ref(W * H);
    if (fread(ref.data(), sizeof(uint16_t), W * H, frames_in) != (size_t)W * H) {
        frames_missing++;
        return;
    }
    const uint16_t *fb = fglGetFrameBuffer();
    int d = 0;
    for (int i = 0; i < W * H; i++) {
        d += fb[i] != ref[i];
    }
    diff_per_frame.push_back(d);
    blocks_per_frame.push_back(d ? count_blocks(fb, ref.data()) : 0);
    ScrollDiff sd{false, 0, 0};
    GLfixed mv[16];
    glGetFixedv(GL_MODELVIEW_MATRIX, mv);
    sd.scrolled = mv[3] != last_pan_x;
    last_pan_x = mv[3];
    if (d) {
        std::vector<char> mask(W * H, 0);
        mark_unmatched(fb, ref.data(), mask);
        mark_unmatched(ref.data(), fb, mask);
        count_marks(mask, &sd.unmatched, &sd.clustered);
    }
    scroll_per_frame.push_back(sd);
}

class FastDrawTest : public ScreensTest {
protected:
    void TearDown() override
    {
        sdlglut_test_on_swap(nullptr);
        set_fast_drawing(true);
        ScreensTest::TearDown();
    }

    // Runs session once through the plain path (in a child) and once
    // through the fast path, and checks that every frame is the same but
    // for at most `tolerated` pixels a frame, none of them in a 3 x 3 block;
    // frames whose view moved (scrolled), and those of a stopped view until
    // the first exact one, are instead held to stroke shapes that agree
    // within one column but for at most 12 isolated pixels (measured:
    // editor 0 in 3 of 73 frames; game 18 in 106 of 166 frames, 27 of them
    // after the view stopped, at most 11 in a row; a stroke 2 pixels off
    // gives thousands).
    // The ragdoll's parts are turned and moved in fixed point on the fast
    // path, in float on the plain one: now and then a vertex lands on the
    // other side of a pixel centre or a texel boundary (measured: 0 pixels
    // in the editor session; 25 pixels in 3 of 166 game frames, at most 22
    // in one - a row of texels along a limb's edge).
    void replay(void (*session)(), int tolerated)
    {
        const std::string name = workdir + "/plain_frames.bin";
        fflush(nullptr);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            frames_out = fopen(name.c_str(), "wb");
            if (!frames_out) {
                _exit(2);
            }
            set_fast_drawing(false);
            frame_hook = write_frame;
            sdlglut_test_on_swap(write_frame);
            session();
            _exit(fclose(frames_out) == 0 && !::testing::Test::HasFailure() ? 0 : 3);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the plain replay failed";

        frames_in = fopen(name.c_str(), "rb");
        ASSERT_NE(frames_in, nullptr);
        glClear(GL_COLOR_BUFFER_BIT);
        draw_backdrop();
        backdrop.assign(fglGetFrameBuffer(), fglGetFrameBuffer() + W * H);
        last_pan_x = 0;
        scroll_per_frame.clear();
        diff_per_frame.clear();
        blocks_per_frame.clear();
        frames_missing = 0;
        set_fast_drawing(true);
        frame_hook = compare_frame;
        sdlglut_test_on_swap(compare_frame);
        session();
        sdlglut_test_on_swap(nullptr);
        std::vector<uint16_t> rest(W * H);
        const bool plain_had_more = fread(rest.data(), sizeof(uint16_t), W * H, frames_in) == (size_t)W * H;
        fclose(frames_in);
        remove(name.c_str());

        EXPECT_GT(diff_per_frame.size(), 50u);
        EXPECT_EQ(frames_missing, 0);
        EXPECT_FALSE(plain_had_more);
        int frames_differing = 0, pixels_differing = 0, most = 0, frames_scrolled = 0, unmatched = 0;
        // After the view stops, frames may still show the level moved to the
        // nearest pixel until the exact one is ready: from the first exact
        // frame of a stop on, every frame of it is exact, within
        // settle_limit frames.
        const int settle_limit = 60;
        int settling = -1;  // moved frames of the current stop; -1 once exact (or before any scrolling)
        int frames_settling = 0, longest_settle = 0;
        for (size_t i = 0; i < diff_per_frame.size(); i++) {
            const ScrollDiff &sd = scroll_per_frame[i];
            frames_scrolled += sd.scrolled;
            const bool exact = diff_per_frame[i] <= tolerated && !blocks_per_frame[i];
            bool moved = sd.scrolled;
            if (sd.scrolled) {
                settling = 0;
            } else if (settling >= 0 && !exact) {
                moved = true;
                settling++;
                frames_settling++;
                longest_settle = std::max(longest_settle, settling);
                if (settling > settle_limit) {
                    ADD_FAILURE() << "frame " << i << ": the view stopped " << settling
                                  << " frames ago and is not exact";
                }
            } else {
                settling = -1;
            }
            if (diff_per_frame[i]) {
                frames_differing++;
                pixels_differing += diff_per_frame[i];
                most = diff_per_frame[i] > most ? diff_per_frame[i] : most;
                printf("[ frame %3zu ] %5d pixels differ%s, %d unmatched within one column\n", i, diff_per_frame[i],
                       sd.scrolled ? " (scrolled)"
                       : moved     ? " (stopped, moved)"
                                   : "",
                       sd.unmatched);
            }
            if (moved) {
                unmatched += sd.unmatched;
                if (sd.clustered || sd.unmatched > 12) {
                    ADD_FAILURE() << "frame " << i << " (moved): " << sd.unmatched
                                  << " pixels with nothing like them within one column, " << sd.clustered
                                  << " of them next to another";
                }
            } else if (diff_per_frame[i] > tolerated || blocks_per_frame[i]) {
                ADD_FAILURE() << "frame " << i << ": " << diff_per_frame[i] << " pixels differ, " << blocks_per_frame[i]
                              << " 3 x 3 blocks of them";
            }
        }
        printf("[ replay   ] %zu frames, %d scrolled, %d differing, %d pixels in all, at most %d in a frame, "
               "%d unmatched within one column; %d frames moved after the view stopped, at most %d in a row\n",
               diff_per_frame.size(), frames_scrolled, frames_differing, pixels_differing, most, unmatched,
               frames_settling, longest_settle);
    }

    // Every slot holds the level, so the game plays it whichever slot the
    // dialog chose last.
    static void write_level_everywhere(const LevelBytes &lb)
    {
        for (int i = 0; i < 8; i++) {
            ASSERT_TRUE(write_file("levels/level" + std::to_string(i) + ".lvl", lb.b));
        }
    }

    // Twelve wavy strokes across and beyond the view (some off screen at the
    // start), a point every `step`; every fourth collidable when asked.
    static void add_waves(LevelBytes *lb, float step, bool some_collidable)
    {
        const int waves = 12;
        const int points = (int)std::lround(3.0f / step);
        for (int s = 0; s < waves; s++) {
            std::vector<Vector2> pts;
            const float x0 = -2.5f + 0.4f * (float)s, y0 = 0.8f - 0.1f * (float)s;
            for (int i = 0; i < points; i++) {
                float x = x0 + step * (float)i;
                pts.push_back(Vector2(x, y0 + 0.05f * std::sin(x * 6.0f)));
            }
            lb->stroke(s % 8, some_collidable && s % 4 == 0, pts);
        }
    }

    // A floor from -1.3 to 3 at -0.5, the waves (not collidable), start at
    // 0, goal at 0.5.
    static LevelBytes walk_level()
    {
        LevelBytes lb;
        lb.i32(12 + 1);
        add_waves(&lb, 0.1f, false);
        lb.stroke(1, true, {Vector2(-1.3f, -0.5f), Vector2(3.0f, -0.5f)});
        lb.markers(true, true, Vector2(0, -0.4f), Vector2(0.5f, -0.4f));
        return lb;
    }

    static void editor_session()
    {
        enter_clean_editor();
        // Three strokes in different colours, one not collidable.
        drag({{30, 200}, {80, 190}, {130, 205}, {180, 195}, {230, 200}, {290, 190}});
        key('5');
        drag({{40, 60}, {70, 90}, {100, 70}, {130, 110}, {160, 60}, {200, 150}, {220, 40}});
        key(SDLK_TAB);
        key('7');
        drag({{250, 30}, {260, 80}, {300, 120}, {310, 180}});
        // Start and goal on the first stroke.
        key(SDLK_HOME);
        click(60, 150);
        key(SDLK_END);
        click(250, 150);
        // A stroke over the start marker: drawn over the kept frame when it
        // is finished, under the marker as always.
        drag({{40, 140}, {60, 150}, {90, 160}, {120, 150}});
        // Pan right and back with the middle button, partly in single pixels.
        drag({{200, 120}, {170, 120}, {140, 120}, {139, 120}, {100, 120}, {60, 120}}, 2);
        drag({{60, 120}, {61, 120}, {120, 120}, {200, 120}, {280, 120}}, 2);
        // The ragdoll preview, still frames, the help overlay.
        key(' ');
        run_for(200);
        key('h');
        run_for(100);
        key('h');
        // Clearing the level (the second press clears).
        key('c');
        key('c');
        run_for(100);
        switch_state(SCREEN_MENU);
    }

    // The slot dialog: saving with a thumbnail, the selection moving, the
    // messages of an unused and a damaged slot fading over it, loading.
    static void dialog_session()
    {
        clear_levels();  // the same slots in both runs
        ASSERT_TRUE(write_file("levels/level5.lvl", {1, 2, 3}));
        enter_clean_editor();
        drag({{30, 200}, {80, 150}, {130, 205}, {180, 120}, {230, 200}});
        save_to_slot(1);
        key('l');
        key(SDLK_DOWN);
        run_for(100);
        key(SDLK_DOWN);
        key(SDLK_RETURN);  // unused
        run_for(600);
        key(SDLK_DOWN);
        key(SDLK_DOWN);
        key(SDLK_DOWN);
        key(SDLK_RETURN);  // damaged
        run_for(2500);
        key(SDLK_ESCAPE);
        key('l');
        key(SDLK_DOWN);
        key(SDLK_RETURN);  // loads slot 2
        run_for(100);
        switch_state(SCREEN_MENU);
    }

    // walk_level's waves with a point every 0.01 (some collidable), a
    // floor as dense, the goal beyond the view: a level file of some 30 KB.
    static LevelBytes large_level()
    {
        LevelBytes lb;
        lb.i32(12 + 1);
        add_waves(&lb, 0.01f, true);
        std::vector<Vector2> floor;
        for (int i = 0; i <= 500; i++) {
            floor.push_back(Vector2(-1.3f + 0.01f * (float)i, -0.5f));
        }
        lb.stroke(1, true, floor);
        lb.markers(true, true, Vector2(0, -0.4f), Vector2(3.4f, -0.4f));
        return lb;
    }

    static void large_level_session()
    {
        switch_state(SCREEN_GAME);
        sdlglut_test_begin_loop();
        // A key while it loads skips the look at the goal (while the view
        // rests there the plain path presents no frame: the fast one does,
        // exact after the moved ones, and the runs' frames would part).
        pass_loading(game_loading, SDLK_LSHIFT);
        EXPECT_FALSE(game_looking());
        // the drop, then walking right: the view scrolls
        run_for(1600);
        key_down(SDLK_RIGHT);
        run_for(1000);
        key_up(SDLK_RIGHT);
        run_for(200);
        // the editor's load through the slot dialog
        enter_clean_editor();
        key('l');
        key(SDLK_RETURN);
        EXPECT_TRUE(editor_loading());
        pass_loading(editor_loading);
        run_for(600);
        switch_state(SCREEN_MENU);
    }

    static void game_session()
    {
        switch_state(SCREEN_GAME);
        sdlglut_test_begin_loop();
        // The drop and the landing, then walking right to the goal.
        run_for(1600);
        key_down(SDLK_RIGHT);
        for (int i = 0; i < 200 && !game_goal_reached(); i++) {
            pass();
        }
        EXPECT_TRUE(game_goal_reached());
        key_up(SDLK_RIGHT);
        run_for(400);
        switch_state(SCREEN_MENU);
    }
};

TEST_F(FastDrawTest, EditorSessionSameButWhileScrolling) { replay(editor_session, 0); }

// A stroke finished in the editor is drawn over the kept frame (the session
// above compares those frames with the plain path); drawing one leaves the
// kept layer alone, and undoing one draws the layer anew.
TEST_F(FastDrawTest, AFinishedStrokeIsAddedToTheKeptFrame)
{
    enter_clean_editor();
    drag({{30, 200}, {80, 190}, {130, 205}});
    pass();  // the frame with the finished stroke
    const unsigned long before = editor_level_renderer().counts().items_added;
    drag({{40, 60}, {70, 90}, {100, 70}});
    drag({{200, 60}, {230, 90}, {260, 70}});
    pass();
    EXPECT_EQ(editor_level_renderer().counts().items_added - before, 2u);
    key('u');
    pass();
    EXPECT_EQ(editor_level()->get_line_count(), 2) << message();
    EXPECT_EQ(editor_level_renderer().counts().items_added - before, 2u);
    switch_state(SCREEN_MENU);
}

// The ragdoll alone at poses the sessions may not reach: parts turned every
// way, far from the origin, and beyond the range of the fast path's fixed
// point (drawn by the plain path on both). Each pose is drawn once through
// each path; the frames may differ by rounding only, as in the sessions.
// Far out the plain path's float itself rounds coarsely (at x = 3000 to
// 1/4096 of a unit, a thirtieth of a pixel): more edge pixels differ there.
TEST_F(FastDrawTest, RagdollAtAnyPoseAsOnThePlainPath)
{
    const struct {
        float x, y, angle, turn;  // torso position and angle; each next part turns `turn` more
        int tolerated;            // differing pixels (measured: 0, 0, 0, 0, 21, 154, 0, 0)
    } poses[] = {
        {0, 0, 0, 0, 0},
        {0.3f, -0.2f, 0.5f, 0.7f, 8},
        {-1.7f, 2.9f, 3.14159265f, -1.1f, 8},
        {12.25f, -7.5f, -2.5f, 0.37f, 8},
        {250.1f, 99.9f, 100.0f, 1.9f, 48},
        {-3000.7f, 1500.3f, -7.0f, 0.05f, 300},
        {20000.0f, -100.0f, 1.0f, 0.2f, 0},  // beyond the fast path's range
        {0, 0, 5e6f, 1.0f, 0},               // an angle beyond its range
    };
    const Color color = rag->get_color();
    rag->set_color(Color(0.9f, 0.8f, 0.7f, 1));
    std::vector<uint16_t> plain(W * H);
    for (const auto &p : poses) {
        for (int i = 0; i < RAGDOLL_NUM_BOXES; i++) {
            Body *b = rag->get_body((BodyPart)i);
            b->set_position(Vector2(p.x, p.y) + ragdoll_bpos(i) * ragdoll_scale);
            b->set_angle(p.angle + p.turn * (float)i);
        }
        for (int pass = 0; pass < 2; pass++) {
            set_fast_drawing(pass == 1);
            glClear(GL_COLOR_BUFFER_BIT);
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            glTranslatef(-p.x, -p.y, 0);
            frame_drawing().ragdoll(*rag);
            if (pass == 0) {
                std::copy(fglGetFrameBuffer(), fglGetFrameBuffer() + W * H, plain.begin());
            }
        }
        const uint16_t *fb = fglGetFrameBuffer();
        int differ = 0, drawn = 0;
        for (int i = 0; i < W * H; i++) {
            differ += fb[i] != plain[i];
            drawn += plain[i] != 0;
        }
        SCOPED_TRACE(testing::Message() << "pose at " << p.x << ", " << p.y << ": " << differ << " pixels differ");
        EXPECT_LE(differ, p.tolerated);
        EXPECT_EQ(count_blocks(fb, plain.data()), 0);
        if (std::fabs(p.x) < 10000) {
            EXPECT_GT(drawn, 500);  // the ragdoll is in view
        }
    }
    rag->set_color(color);
}

TEST_F(FastDrawTest, SlotDialogSessionSameEveryFrame) { replay(dialog_session, 0); }

TEST_F(FastDrawTest, GameSessionSameButWhileScrolling)
{
    write_level_everywhere(walk_level());
    replay(game_session, 48);
}

// A large level loads over several frames behind the loading frame, the
// first frame of the game and of the editor recorded meanwhile: the first
// frames (replayed) and those scrolling on from them are the plain path's.
TEST_F(FastDrawTest, LargeLevelSessionSameButWhileScrolling)
{
    write_level_everywhere(large_level());
    replay(large_level_session, 48);
}

// The view of the test's frame at pan.
View view_at(float pan)
{
    View v;
    v.pan = pan;
    v.aspect = aspect;
    v.width = W;
    v.height = H;
    return v;
}

}  // namespace

// The level drawn in items, the strokes in pieces of any number of quads,
// gives the pixels of drawing it whole.
TEST_F(FastDrawTest, LevelDrawnInPiecesSameAsWhole)
{
    Level level;
    ASSERT_TRUE(level.from_bytes(walk_level().b));
    set_fast_drawing(true);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(-0.4f, 0, 0);
    const View view = view_at(0.4f);
    const CullBox cull = view.cull_box(view.pan_x());
    const LevelLook look{&cull, 1.0f};
    glClear(GL_COLOR_BUFFER_BIT);
    draw_backdrop();
    level.draw(look);
    const std::vector<uint16_t> whole(fglGetFrameBuffer(), fglGetFrameBuffer() + W * H);
    int pieces = 0;
    for (int piece : {1, 3, 16, 1000}) {
        SCOPED_TRACE(piece);
        glClear(GL_COLOR_BUFFER_BIT);
        draw_backdrop();
        for (int i = 0; i <= level.get_line_count(); i++) {
            const int quads = level.item_quads(i, look);
            for (int q = 0; q < std::max(quads, 1); q += piece) {
                level.draw_item(i, look, q, piece);
                pieces++;
            }
        }
        const uint16_t *fb = fglGetFrameBuffer();
        EXPECT_TRUE(std::equal(whole.begin(), whole.end(), fb));
    }
    EXPECT_GT(pieces, 4 * (level.get_line_count() + 1));
    glLoadIdentity();
}

// While the view rests, the level is recorded ahead a piece a frame: a
// scroll that starts afterwards, at a walking pace, across more than two
// frame widths, finds every tile it needs recorded. Scrolling right after
// the level is drawn has to record the tile at once.
TEST_F(FastDrawTest, LevelRecordedAheadWhileTheViewRests)
{
    Level level;
    ASSERT_TRUE(level.from_bytes(walk_level().b));
    set_fast_drawing(true);
    LevelRenderer renderer;
    auto frame_at = [&level, &renderer](float pan) { renderer.draw(&level, view_at(pan)); };
    const StaticLayerCounts before = renderer.counts();
    for (int f = 0; f < 300; f++) {
        frame_at(-0.2f);
    }
    const StaticLayerCounts rested = renderer.counts();
    EXPECT_GT(rested.pieces_ahead, before.pieces_ahead + (unsigned long)level.get_line_count());
    EXPECT_EQ(rested.tiles_at_once, before.tiles_at_once);
    for (int f = 1; f <= 400; f++) {
        frame_at(-0.2f + 0.014f * (float)f);  // about 2.25 pixels a frame
    }
    EXPECT_EQ(renderer.counts().tiles_at_once, before.tiles_at_once);
    EXPECT_GT(renderer.counts().pieces_ahead, rested.pieces_ahead);

    renderer.forget();
    frame_at(0);
    frame_at(0.05f);
    EXPECT_GT(renderer.counts().tiles_at_once, before.tiles_at_once);
    glLoadIdentity();
}

// A level's first frame recorded in pieces beforehand (as while a large
// level loads) is replayed, not drawn: the pixels of drawing it, at any
// size of piece, and the frames that scroll on from it find their tiles
// recorded. A level changed in between is drawn as always.
TEST_F(FastDrawTest, FirstFramePreparedInPiecesSameAsDrawn)
{
    Level level;
    ASSERT_TRUE(level.from_bytes(walk_level().b));
    set_fast_drawing(true);
    const View view = view_at(0.3f);
    std::vector<uint16_t> drawn;
    {
        LevelRenderer plain;
        plain.draw(&level, view);
        drawn.assign(fglGetFrameBuffer(), fglGetFrameBuffer() + W * H);
    }
    for (size_t fragments : {(size_t)300, (size_t)6000, (size_t)1000000}) {
        SCOPED_TRACE(fragments);
        LevelRenderer renderer;
        int calls = 1;
        for (; calls < 1000 && !renderer.prepare(&level, view, 1.0f, fragments); calls++) {
        }
        EXPECT_EQ(calls > 3, fragments < 1000000) << calls;
        const StaticLayerCounts before = renderer.counts();
        glClear(GL_COLOR_BUFFER_BIT);
        renderer.draw(&level, view);
        const uint16_t *fb = fglGetFrameBuffer();
        EXPECT_TRUE(std::equal(drawn.begin(), drawn.end(), fb));
        EXPECT_EQ(renderer.counts().pieces_ahead, before.pieces_ahead) << "the frame recorded nothing";
        EXPECT_EQ(renderer.counts().tiles_at_once, before.tiles_at_once);
        renderer.draw(&level, view_at(0.32f));
        renderer.draw(&level, view_at(0.28f));
        EXPECT_EQ(renderer.counts().tiles_at_once, before.tiles_at_once) << "the tiles beside were recorded too";
    }
    // prepared for the level before a stroke was added
    {
        Level other;
        ASSERT_TRUE(other.from_bytes(walk_level().b));
        LevelRenderer renderer;
        while (!renderer.prepare(&other, view, 1.0f, 1000000)) {
        }
        std::unique_ptr<PolyLine> line = std::make_unique<PolyLine>();
        line->add_point(Vector2(-1, 0.5f), 0);
        line->add_point(Vector2(1, 0.6f), 0);
        line->set_width(Level::line_width);
        other.fin_line(other.add_line(std::move(line)), false, 2);
        LevelRenderer plain;
        plain.draw(&other, view);
        const std::vector<uint16_t> want(fglGetFrameBuffer(), fglGetFrameBuffer() + W * H);
        glClear(GL_COLOR_BUFFER_BIT);
        renderer.draw(&other, view);
        EXPECT_TRUE(std::equal(want.begin(), want.end(), fglGetFrameBuffer()));
    }
    glLoadIdentity();
}

// A scrolled frame is replayed over the backdrop without clearing the frame
// buffer first when the backdrop covers it: nothing the buffer held before
// may show. Each scrolled frame is drawn twice, once over a cleared buffer
// and once over noise, and both must be the same, pixel for pixel.
TEST_F(FastDrawTest, ScrolledFrameSameOverAnyLeftover)
{
    EXPECT_TRUE(backdrop_covers(W, H));
    EXPECT_FALSE(backdrop_covers(W + 1, H));
    EXPECT_FALSE(backdrop_covers(W, H + 1));
    Level level;
    ASSERT_TRUE(level.from_bytes(walk_level().b));
    glClear(GL_COLOR_BUFFER_BIT);
    draw_backdrop();
    const std::vector<uint16_t> back(fglGetFrameBuffer(), fglGetFrameBuffer() + W * H);
    set_fast_drawing(true);
    LevelRenderer renderer;
    std::vector<uint16_t> over_clear(W * H);
    const float steps[] = {0.01f, 0.37f, -0.5f, 1.2f, -2.0f};
    for (float step : steps) {
        SCOPED_TRACE(testing::Message() << "moved by " << step);
        for (int pass = 0; pass < 2; pass++) {
            renderer.forget();
            renderer.draw(&level, view_at(-0.2f));  // the frame before, drawn in full
            uint16_t *fb = fglGetFrameBuffer();
            for (uint32_t i = 0; i < (uint32_t)(W * H); i++) {
                fb[i] = pass == 0 ? 0 : (uint16_t)((i * 2654435761u) >> 9);
            }
            renderer.draw(&level, view_at(-(0.2f - step)));  // the scrolled frame, replayed
            if (pass == 0) {
                std::copy(fb, fb + W * H, over_clear.begin());
            }
        }
        const uint16_t *fb = fglGetFrameBuffer();
        EXPECT_TRUE(std::equal(fb, fb + W * H, over_clear.begin()));
        EXPECT_FALSE(std::equal(back.begin(), back.end(), fb));   // the level shows
        EXPECT_GT(renderer.bytes(), (unsigned long)(W * H * 2));  // the tiles were recorded
    }
    glLoadIdentity();
}
