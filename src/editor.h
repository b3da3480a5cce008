// The level editor: its entries in the screen-state table.
#ifndef SCRAWLIX_EDITOR_H
#define SCRAWLIX_EDITOR_H

bool editor_init();
void editor_start();
void editor_stop();

#endif
