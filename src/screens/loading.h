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

// Draws the backdrop and "loading..." and presents the frame now.
void show_loading_frame();

// The same when the level file at path (or bytes long) is large enough.
void show_loading_frame_for(const char *path);
void show_loading_frame_for(size_t bytes);

// Loading frames shown since the start; for tests and benchmarks.
unsigned long loading_frames_shown();

#endif
