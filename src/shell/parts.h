// The table of screen states: six screens, each with its one-time set-up,
// its start (registers the screen's callbacks) and its stop (unregisters
// them). State numbers: 0 main menu, 1 options, 2 level editor, 3 game,
// 4 level slot dialog, 5 level select. The switching lives here, below the screens; the
// screens' own table (screen_table.h) is installed with use_parts.
#ifndef SCRAWLIX_PARTS_H
#define SCRAWLIX_PARTS_H

struct Part {
    bool (*init)();   // one-time set-up at start-up; false aborts start-up
    void (*start)();  // entering the state
    void (*stop)();   // leaving the state
};

// Installs the table init_parts and switch_state work on: six rows and a
// null end row (the program's is screen_parts()). No state is current then.
void use_parts(const Part *table);

// Runs init of every state from 0 upwards; false at the first init that
// fails (the later ones do not run). False without a table.
bool init_parts();

// Runs `hook` whenever a state is left through switch_state, before that
// state's stop (the screens drop their timed message there: it belongs to
// the screen it was posted on). Null: nothing.
void on_leaving_state(void (*hook)());

// Stops the current state (if any) and starts state p, then posts a
// redisplay. False, and nothing changes, when p is not 0-4 or no table is
// installed.
bool switch_state(int p);

// The state last entered through switch_state; -1 for none (as after
// use_parts, and while start-up shows the menu it entered directly).
int current_state();

#endif
