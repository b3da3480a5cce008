// The program's start-up sequence and main loop. The game, the screen
// tests, the benchmarks and the tools all start the program through
// start_up; only the game then runs the main loop.
#ifndef SCRAWLIX_STARTUP_H
#define SCRAWLIX_STARTUP_H

#include <string>

struct StartupOptions {
    // Folder holding data/ and levels/, made the working folder first; ""
    // for the working folder as it is.
    std::string dir;
    // The window: the picture `scale` times as large (0: the largest that
    // fits the desktop), in full screen or not.
    int scale = 0;
    bool fullscreen = false;
};

enum StartupResult {
    STARTUP_OK,
    STARTUP_FAILED,     // a step failed and said why on standard error
    STARTUP_NO_FOLDER,  // `dir` cannot be entered (said on standard error)
};

// The start-up sequence: the working folder, the level storage
// (prepare_level_storage), window and renderer, projection, artwork, font,
// the ragdoll, the five screens' table and their one-time set-up. Stops at
// the first step that fails. Nothing is written into levels/: the slots are
// the player's, empty until the player saves a level.
StartupResult start_up(const StartupOptions &options);

// The main loop, from the main menu on (entered directly, not through
// switch_state). Ends the process through exit().
void run_main_loop();

// The command line, start_up, run_main_loop: the entry point's body.
// Returns the exit status when the program does not get to the main loop
// (2 for a bad command line or folder, 1 when start-up fails, 0 after
// --help or --version).
int scrawlix_main(int argc, char **argv);

#endif
