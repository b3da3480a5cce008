// Game screen (screen state 3): one attempt at one level.
#ifndef SCRAWLIX_GAME_H_
#define SCRAWLIX_GAME_H_

bool game_init();
void game_start();
void game_stop();

class Level;
class LevelRenderer;
class SimSpace;

// The top line's time text for t milliseconds ("%dm %.1fs"); buf holds at
// least 64 characters.
void game_time_text(unsigned int t, char *buf);

// One frame of the screen without drawing it: what the display callback does
// before it draws (a fall out of the level, the clock, walking, the goal
// test, the physics step, the view). Always true: after the goal the screen
// waits for a key. For tests and benchmarks.
bool game_update();

// Inspection, for tests and benchmarks: the level and space of the running
// attempt (null while the game screen is not current).
Level *game_level();
SimSpace *game_space();
// The screen's drawing of the backdrop and the level, with its caches.
const LevelRenderer &game_level_renderer();
// The figure is out of the simulation, in the walker's hands (getting up,
// standing or walking) ...
bool game_walking();
// ... and moving along the ground in the last frame.
bool game_striding();
bool game_goal_reached();
// Milliseconds since the level (or its last new drop) started; 0 during the
// opening look at the goal.
unsigned int game_level_time();
// The opening look at the goal is running (the level has not started).
bool game_looking();
// A large level is still loading (over several frames, behind the loading
// frame).
bool game_loading();
// World x at the centre of the view of the last frame.
float game_pan();

#endif
