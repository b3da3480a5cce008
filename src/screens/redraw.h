// Idle callback of the screens whose picture changes only on input or while
// a timed message is shown (menu, editor, slot dialog): they draw nothing
// while nothing on screen changes.
#ifndef SCRAWLIX_REDRAW_H
#define SCRAWLIX_REDRAW_H

// Posts a redisplay when the window layer has handled input since the last
// call, while a message is shown, and once more when it has gone.
void redraw_on_change();

#endif
