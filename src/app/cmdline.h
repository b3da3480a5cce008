// The program's command line.
#ifndef SCRAWLIX_CMDLINE_H
#define SCRAWLIX_CMDLINE_H

#include <string>

struct CommandLine {
    int scale = 0;  // 0: the largest that fits the desktop
    bool fullscreen = false;
    std::string dir;    // folder holding data/ and levels/; "" for the working folder
    bool mute = false;  // no sound this run (the settings keep their volume)
};

enum CommandLineResult {
    CMDLINE_RUN,   // start the game with the options
    CMDLINE_EXIT,  // --help or --version printed: exit with status 0
    CMDLINE_ERROR  // message printed on standard error: exit with status 2
};

extern const char *const scrawlix_version;
// Largest value --scale takes.
const int max_scale = 16;

// Reads argv[1..argc-1] into *cl. Help and version text go to `out`, error
// messages (with a hint to --help) to `err`.
CommandLineResult parse_command_line(int argc, char **argv, CommandLine *cl, std::string *out, std::string *err);

#endif
