// Second-press confirmation of actions that would lose a player's work:
// the first press shows a question, a second press of the same action within
// a short time goes ahead.
#ifndef SCRAWLIX_CONFIRM_H_
#define SCRAWLIX_CONFIRM_H_

enum ConfirmAction {
    CONFIRM_CLEAR = 1,  // clearing the editor's level
    CONFIRM_LOAD,       // loading a slot over unsaved changes
    CONFIRM_OVERWRITE,  // saving over a used or damaged slot
    CONFIRM_QUIT        // leaving the program with unsaved changes
};

// How long a question waits for its second press, ms.
const unsigned int confirm_window_ms = 3000;

// True when `what` (with `arg`, such as a slot number) was asked less than
// confirm_window_ms ago: the second press; the question is used up. Otherwise
// shows `question` for the window's length and returns false.
bool confirm_again(int what, int arg, const char *question);
// A question about `what` is waiting for its second press.
bool confirm_pending(int what);
// Drops a pending question (another key was pressed).
void confirm_forget();

#endif
