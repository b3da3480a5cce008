// Command-line options (see cmdline.h).
#include "cmdline.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

// A const at namespace scope would be local to its file; the extern declaration in cmdline.h makes
// this one visible to others.
const char *const scrawlix_version = "0.1";

namespace {

// The range 1-16 is written out here, so it has to be changed together with max_scale.
const char *const usage = "Usage: scrawlix [OPTION]...\n"
                          "Draw chalk strokes on a blackboard and walk a ragdoll from the start to the goal.\n"
                          "\n"
                          "  --scale N      show the 320 x 240 picture N times as large (1-16);\n"
                          "                 default: the largest that fits the desktop\n"
                          "  --fullscreen   fill the screen (the picture is centred, black bars around it)\n"
                          "  --windowed     run in a window (the default)\n"
                          "  --dir DIR      keep the levels and the settings in DIR/levels/ and read\n"
                          "                 the game's data from DIR/data/, or when DIR has none, from\n"
                          "                 beside the program or its installation\n"
                          "                 (default: the working folder)\n"
                          "  --mute         play without sound this time (the volume in the\n"
                          "                 options is kept)\n"
                          "  --help         show this help and exit\n"
                          "  --version      show the version and exit\n"
                          "\n"
                          "F11 or Alt+Enter switches between window and full screen while playing.\n";

// "--name=value" or "--name value": the value, or null when it is missing.
const char *option_value(const char *arg, const char *name, int argc, char **argv, int *i, bool *matched)
{
    const size_t n = strlen(name);
    *matched = false;
    if (strncmp(arg, name, n) != 0) {
        return nullptr;
    }
    if (arg[n] == '=') {
        *matched = true;
        // "--dir=" yields an empty string, not null, so the caller must test for that separately.
        return arg + n + 1;
    }
    // The name was only a prefix, as in "--scaled": not a match, and the argument is left for the
    // later tests.
    if (arg[n] != '\0') {
        return nullptr;
    }
    *matched = true;
    if (*i + 1 < argc) {
        // Advancing the caller's index keeps its loop from reading the value as an option. The
        // next argument is taken whatever it looks like: "--dir --mute" names a folder "--mute".
        return argv[++*i];
    }
    // Last argument with no value: matched is true and the result null, which the caller reports
    // as a missing value.
    return nullptr;
}

bool parse_scale(const char *s, int *scale)
{
    // strtol would accept leading blanks and a sign, so " 4" and "+4" are turned away by requiring
    // a digit first.
    if (!s || *s < '0' || *s > '9') {
        return false;
    }
    // strtol sets errno on overflow but does not clear it on success, so an old value would look
    // like a failure.
    errno = 0;
    char *end = nullptr;
    const long v = strtol(s, &end, 10);
    // *end catches trailing text: "4x" stops at the x. On any failure *scale keeps its former
    // value.
    if (errno != 0 || *end != '\0' || v < 1 || v > max_scale) {
        return false;
    }
    *scale = static_cast<int>(v);
    return true;
}

CommandLineResult fail(std::string *err, const std::string &msg)
{
    *err += "scrawlix: " + msg + "\nTry 'scrawlix --help' for more information.\n";
    return CMDLINE_ERROR;
}

}  // namespace

CommandLineResult parse_command_line(int argc, char **argv, CommandLine *cl, std::string *out, std::string *err)
{
    // Options apply from left to right and the last one wins: "--fullscreen --windowed" gives a
    // window. After an error *cl may already hold the options before it.
    for (int i = 1; i < argc; i++) {
        const char *arg = argv[i];
        bool matched = false;
        if (!strcmp(arg, "--help") || !strcmp(arg, "-h")) {
            *out += usage;
            // Later arguments are not looked at, but an error in an earlier one has already ended
            // the parse.
            return CMDLINE_EXIT;
        }
        if (!strcmp(arg, "--version")) {
            *out += std::string("scrawlix ") + scrawlix_version + "\n";
            return CMDLINE_EXIT;
        }
        if (!strcmp(arg, "--fullscreen")) {
            cl->fullscreen = true;
            continue;
        }
        if (!strcmp(arg, "--mute")) {
            cl->mute = true;
            continue;
        }
        if (!strcmp(arg, "--windowed")) {
            cl->fullscreen = false;
            continue;
        }
        const char *v = option_value(arg, "--scale", argc, argv, &i, &matched);
        if (matched) {
            if (!v) {
                return fail(err, "option '--scale' needs a number from 1 to " + std::to_string(max_scale));
            }
            if (!parse_scale(v, &cl->scale)) {
                return fail(err, std::string("invalid scale '") + v + "': give a whole number from 1 to " +
                                     std::to_string(max_scale));
            }
            continue;
        }
        v = option_value(arg, "--dir", argc, argv, &i, &matched);
        if (matched) {
            // An empty folder is refused because "" in cl->dir already means the working folder.
            if (!v || !*v) {
                return fail(err, "option '--dir' needs a folder");
            }
            cl->dir = v;
            continue;
        }
        return fail(err, std::string("unknown option '") + arg + "'");
    }
    return CMDLINE_RUN;
}
