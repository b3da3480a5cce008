// Level editor (screen state 2): draw strokes, mark start and goal, preview
// the ragdoll, load and save through the slot dialog.
#ifndef SCRAWLIX_EDITOR_H_
#define SCRAWLIX_EDITOR_H_

bool editor_init();
void editor_start();
void editor_stop();

class Level;
class SimSpace;

// Inspection, for tests and benchmarks.
Level *editor_level();
SimSpace *editor_space();
float editor_pan();
int editor_color();
bool editor_collidable();
bool editor_help_shown();
// The stroke-kind view (key d): decorative strokes drawn dimmer.
bool editor_dims_decorative();
bool editor_placing_start();
bool editor_placing_end();

#endif
