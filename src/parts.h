// The table of screen states: five screens, each with its one-time set-up,
// its start (registers the screen's callbacks) and its stop (unregisters
// them). State numbers: 0 main menu, 1 options, 2 level editor, 3 game,
// 4 level slot dialog.
#ifndef SCRAWLIX_PARTS_H
#define SCRAWLIX_PARTS_H

struct Part {
    bool (*init)();   // one-time set-up at start-up; false aborts start-up
    void (*start)();  // entering the state
    void (*stop)();   // leaving the state
};

// Runs init of every state from 0 upwards; false at the first init that
// fails (the later ones do not run).
bool init_parts();

// Stops the current state (if any) and starts state p, then posts a
// redisplay. False, and nothing changes, when p is not 0-4.
bool switch_state(int p);

#endif
