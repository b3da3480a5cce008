// Level editor (screen state 2): draw strokes, mark start and goal, preview
// the ragdoll, load and save through the slot dialog.
#ifndef SCRAWLIX_EDITOR_H_
#define SCRAWLIX_EDITOR_H_

bool editor_init();
void editor_start();
void editor_stop();

#endif
