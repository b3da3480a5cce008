// Level editor (screen state 2): draw strokes, mark start and goal, preview
// the ragdoll, load and save through the slot dialog.
#ifndef SCRAWLIX_EDITOR_H_
#define SCRAWLIX_EDITOR_H_

#include <cstddef>

bool editor_init();
void editor_start();
void editor_stop();

class Level;
class LevelRenderer;
class SimSpace;

// Inspection, for tests and benchmarks.
Level *editor_level();
SimSpace *editor_space();
float editor_pan();
// The screen's drawing of the backdrop and the level, with its caches.
const LevelRenderer &editor_level_renderer();
int editor_color();
bool editor_collidable();
bool editor_help_shown();
// The help overlay's lines, null-terminated.
const char *const *editor_help_lines();
// The stroke-kind view (key d): decorative strokes drawn dimmer.
bool editor_dims_decorative();
bool editor_placing_start();
bool editor_placing_end();
// A large level is still loading (over several frames, behind the loading
// frame).
bool editor_loading();
// The level holds work that neither the last save nor the last load has
// (an empty level never does).
bool editor_unsaved_changes();
// Undo history: steps kept, bytes of the levels kept for undoing clears.
size_t editor_undo_steps();
size_t editor_undo_bytes();
// Empties the undo history and counts the level as saved (tests start clean).
void editor_forget_undo();

#endif
