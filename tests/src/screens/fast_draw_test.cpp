// The fast drawing path against the plain one: recorded editor and game
// sessions (drawing, panning, markers, the dropped ragdoll, the help overlay,
// the fall, walking and reaching the goal) are replayed once through each
// path from the same starting state, and every presented frame is compared
// pixel for pixel.
//
// The plain path runs in a forked child (the same program state at the start)
// and writes its frames to a file; the parent replays through the fast path
// and compares each frame as it is presented.
//
// Frames are identical but while the view scrolls: then the fast path shows
// the level's recorded fragments moved by the nearest whole pixel, so its
// strokes may lie a fraction of a pixel off and their chalk grain is sampled
// a little differently. The test reports the differing pixels of every
// frame and holds those frames to stroke shapes that agree within one
// column: every pixel where one frame shows something over the backdrop has
// such a pixel in the other frame in the same row, at most one column away
// (a missing or misplaced stroke fails).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <vorn/gl.h>

#include "editor.h"
#include "fast_draw.h"
#include "static_layer.h"
#include "game.h"
#include "parts.h"
#include "scrawlix.h"
#include "screens_fixture.h"
#include "sdlglut.h"
#include "sdlglut_testing.h"

namespace {

const int W = 320, H = 240;

FILE *frames_out;               // the child: where the plain frames go
FILE *frames_in;                // the parent: the plain frames
int frames_missing;             // the parent: frames the plain run did not draw
std::vector<uint16_t> backdrop;  // the parent: the backdrop alone
GLfixed last_pan_x;             // the parent: the previous frame's view translation

// The comparison of one frame.
struct FrameDiff {
	int pixels;	// differing pixels
	bool scrolled;	// the view moved since the previous frame
	int unmatched;	// pixels showing something over the backdrop in one frame
			// with no such pixel in the other within one column
	int clustered;	// unmatched pixels next to another one
};
std::vector<FrameDiff> diffs;

void write_frame()
{
	fwrite(fglGetFrameBuffer(), sizeof(uint16_t), W * H, frames_out);
}

// Marks in mask the pixels of a that differ from the backdrop while no pixel
// of b in the same row, columns x - 1 .. x + 1, does.
void mark_unmatched(const uint16_t *a, const uint16_t *b, std::vector<char> &mask)
{
	for(int y = 0; y < H; y++) {
		const int row = y * W;
		for(int x = 0; x < W; x++) {
			if(a[row + x] == backdrop[row + x]) {
				continue;
			}
			bool near = false;
			for(int k = x > 0 ? x - 1 : 0; k <= x + 1 && k < W; k++) {
				near = near || b[row + k] != backdrop[row + k];
			}
			if(!near) {
				mask[row + x] = 1;
			}
		}
	}
}

// Marked pixels, and those of them with a marked neighbour (of eight).
void count_marks(const std::vector<char> &mask, int *marked, int *clustered)
{
	*marked = *clustered = 0;
	for(int y = 0; y < H; y++) {
		for(int x = 0; x < W; x++) {
			if(!mask[y * W + x]) {
				continue;
			}
			(*marked)++;
			bool neighbour = false;
			for(int v = std::max(y - 1, 0); v <= std::min(y + 1, H - 1); v++) {
				for(int u = std::max(x - 1, 0); u <= std::min(x + 1, W - 1); u++) {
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
	if(fread(ref.data(), sizeof(uint16_t), W * H, frames_in) != (size_t)(W * H)) {
		frames_missing++;
		return;
	}
	const uint16_t *fb = fglGetFrameBuffer();
	FrameDiff d{0, false, 0, 0};
	for(int i = 0; i < W * H; i++) {
		d.pixels += fb[i] != ref[i];
	}
	GLfixed mv[16];
	glGetFixedv(GL_MODELVIEW_MATRIX, mv);
	d.scrolled = mv[3] != last_pan_x;
	last_pan_x = mv[3];
	if(d.pixels) {
		std::vector<char> mask(W * H, 0);
		mark_unmatched(fb, ref.data(), mask);
		mark_unmatched(ref.data(), fb, mask);
		count_marks(mask, &d.unmatched, &d.clustered);
	}
	diffs.push_back(d);
}

class FastDrawTest : public ScreensTest {
protected:
	void TearDown() override
	{
		sdlglut_test_on_swap(nullptr);
		fast_drawing = true;
		static_layer_forget();
		ScreensTest::TearDown();
	}

	// Runs session once through the plain path (in a child) and once
	// through the fast path, and checks that every frame is the same.
	void replay(void (*session)())
	{
		const std::string name = workdir + "/plain_frames.bin";
		static_layer_forget();
		fflush(nullptr);
		pid_t pid = fork();
		ASSERT_GE(pid, 0);
		if(pid == 0) {
			frames_out = fopen(name.c_str(), "wb");
			if(!frames_out) {
				_exit(2);
			}
			fast_drawing = false;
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
		draw_backdrop(0);
		backdrop.assign(fglGetFrameBuffer(), fglGetFrameBuffer() + W * H);
		diffs.clear();
		frames_missing = 0;
		last_pan_x = 0;
		fast_drawing = true;
		sdlglut_test_on_swap(compare_frame);
		session();
		sdlglut_test_on_swap(nullptr);
		std::vector<uint16_t> rest(W * H);
		const bool plain_had_more = fread(rest.data(), sizeof(uint16_t), W * H, frames_in) == (size_t)(W * H);
		fclose(frames_in);
		remove(name.c_str());

		EXPECT_GT(diffs.size(), 50u);
		EXPECT_EQ(frames_missing, 0);
		EXPECT_FALSE(plain_had_more);
		int frames_differing = 0, frames_scrolled = 0, pixels_differing = 0, most = 0, unmatched = 0;
		for(size_t i = 0; i < diffs.size(); i++) {
			const FrameDiff &d = diffs[i];
			frames_scrolled += d.scrolled;
			if(!d.pixels) {
				continue;
			}
			frames_differing++;
			pixels_differing += d.pixels;
			most = std::max(most, d.pixels);
			printf("[ frame %3zu ] %5d pixels differ%s, %d isolated ones unmatched within one column\n", i,
			       d.pixels, d.scrolled ? " (scrolled)" : "", d.unmatched);
			if(!d.scrolled) {
				ADD_FAILURE() << "frame " << i << " (view still): " << d.pixels << " pixels differ";
			}
			// Isolated pixels only, and few of them.
			EXPECT_EQ(d.clustered, 0) << "frame " << i << ": " << d.clustered
						  << " neighbouring pixels with nothing like them within one column";
			EXPECT_LE(d.unmatched, 12) << "frame " << i << ": " << d.unmatched
						   << " pixels with nothing like them within one column";
			unmatched += d.unmatched;
		}
		printf("[ replay   ] %zu frames, %d scrolled, %d differing, %d pixels in all, at most %d in a frame, "
		       "%d unmatched within one column\n",
		       diffs.size(), frames_scrolled, frames_differing, pixels_differing, most, unmatched);
	}

	// Every slot holds the level, so the game plays it whichever slot the
	// dialog chose last.
	static void write_level_everywhere(const LevelBytes &lb)
	{
		for(int i = 0; i < 8; i++) {
			ASSERT_TRUE(write_file("levels/level" + std::to_string(i) + ".lvl", lb.b));
		}
	}

	// A floor from -1.3 to 3 at -0.5, wavy strokes across and beyond the
	// view (not collidable; some off screen at the start), start at 0, goal at 0.5.
	static LevelBytes walk_level()
	{
		LevelBytes lb;
		const int waves = 12;
		lb.i32(waves + 1);
		for(int s = 0; s < waves; s++) {
			std::vector<Vector2> pts;
			const float x0 = -2.5f + 0.4f * (float)s, y0 = 0.8f - 0.1f * (float)s;
			for(int i = 0; i < 30; i++) {
				float x = x0 + 0.1f * (float)i;
				pts.push_back(Vector2(x, y0 + 0.05f * std::sin(x * 6.0f)));
			}
			lb.stroke(s % 8, false, pts);
		}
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
		switch_state(0);
	}

	static void game_session()
	{
		switch_state(3);
		sdlglut_test_begin_loop();
		// The drop and the landing, then walking right to the goal.
		run_for(1600);
		key_down(SDLK_RIGHT);
		for(int i = 0; i < 200 && !game_goal_reached(); i++) {
			pass();
		}
		EXPECT_TRUE(game_goal_reached());
		key_up(SDLK_RIGHT);
		run_for(400);
		switch_state(0);
	}
};

TEST_F(FastDrawTest, EditorSessionSameButWhileScrolling)
{
	replay(editor_session);
}

TEST_F(FastDrawTest, GameSessionSameButWhileScrolling)
{
	write_level_everywhere(walk_level());
	replay(game_session);
}

}	// namespace
