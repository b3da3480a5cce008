// A frame shown at once before a long load: the backdrop and a line of
// text, so that the player sees the game answer while a large level is read
// and its strokes go into the physics (which takes the handheld a good part
// of a second for a level of a few thousand points).
#ifndef SCRAWLIX_LOADING_H_
#define SCRAWLIX_LOADING_H_

#include <cstddef>

// Level files at least this long take the handheld more than a tenth of a
// second to load; smaller ones show no loading frame.
constexpr size_t loading_frame_bytes = 4096;

// A level that large is loaded over several frames behind the loading
// frame: its segments go into the physics and its strokes' drawing is made
// (Level::finish_loading) loading_segment_steps a frame, then its first
// frame is recorded (LevelRenderer::prepare) loading_fragments a frame,
// each piece followed by the loading frame drawn again (which leaves the
// drawing state the first frame begins in, as the record needs). On the
// handheld's class of CPU (ARMv5) each such frame costs about 4 M
// instructions. The desktops and newer handhelds, ten times as fast and
// more, take eight times the segments and twice the fragments (whose cost
// is the same on any CPU) a frame, and a large level is in after a few.
#if defined(__ARM_ARCH) && __ARM_ARCH < 7
constexpr size_t loading_slices = 1;
constexpr size_t loading_fragments = 4000;
#else
constexpr size_t loading_slices = 8;
constexpr size_t loading_fragments = 8000;
#endif
constexpr size_t loading_segment_steps = 128 * loading_slices;

// Draws the backdrop and "loading..." and presents the frame now.
void show_loading_frame();

// The same when the level file at path (or bytes long) is large enough;
// true when it was shown (the level is then to be loaded staged).
bool show_loading_frame_for(const char *path);
bool show_loading_frame_for(size_t bytes);

// Loading frames shown since the start; for tests and benchmarks.
unsigned long loading_frames_shown();

#endif
