// The command line: options read into settings, help and version, and the
// clear message with exit status 2 for anything else; then the built
// program run with them.
#include "cmdline.h"
#include "emulator.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Holds what one call of parse_command_line gives back: its result, the settings and the text
// meant for each output stream. A new one is made per call, so no setting carries over from an
// earlier case.
struct Parsed {
    CommandLineResult result;
    CommandLine cl;
    std::string out, err;
};

// Builds the argument vector as main() would receive it, with the program name first and a null
// pointer last, so the cases list just the options.
Parsed parse(std::vector<std::string> args)
{
    args.insert(args.begin(), "scrawlix");
    std::vector<char *> argv;
    argv.reserve(args.size() + 1);
    // The pointers refer into the strings of args, so args must not grow or be changed from here
    // until the parser returns. That is why the program name is inserted before this loop.
    for (std::string &a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    Parsed p;
    // The count leaves out the closing null pointer: for {"--scale", "3"} it is 3, while argv
    // holds four entries.
    p.result = parse_command_line(static_cast<int>(args.size()), argv.data(), &p.cl, &p.out, &p.err);
    return p;
}

TEST(CommandLine, OptionsBecomeSettings)
{
    // A scale of 0 means that none was given, since the accepted values start at 1. When an option
    // is repeated or contradicted the last one wins: --fullscreen --windowed ends windowed, and
    // --dir=rel followed by --dir other gives "other".
    const struct {
        std::vector<std::string> args;
        int scale;
        bool fullscreen;
        const char *dir;
        bool mute = false;
    } cases[] = {
        {{}, 0, false, ""},
        {{"--mute"}, 0, false, "", true},
        {{"--mute", "--scale", "2", "--mute"}, 2, false, "", true},
        {{"--scale", "3"}, 3, false, ""},
        {{"--scale=16"}, 16, false, ""},
        {{"--scale", "1"}, 1, false, ""},
        {{"--fullscreen"}, 0, true, ""},
        {{"--fullscreen", "--windowed"}, 0, false, ""},
        {{"--windowed", "--fullscreen", "--scale", "2"}, 2, true, ""},
        {{"--dir", "/tmp/x y"}, 0, false, "/tmp/x y"},
        {{"--dir=rel", "--scale=4", "--dir", "other"}, 4, false, "other"},
    };
    for (const auto &c : cases) {
        const Parsed p = parse(c.args);
        EXPECT_EQ(CMDLINE_RUN, p.result) << p.err;
        EXPECT_EQ(c.scale, p.cl.scale);
        EXPECT_EQ(c.fullscreen, p.cl.fullscreen);
        EXPECT_EQ(c.dir, p.cl.dir);
        EXPECT_EQ(c.mute, p.cl.mute);
        EXPECT_EQ("", p.out);
        EXPECT_EQ("", p.err);
    }
}

TEST(CommandLine, HelpAndVersionAreShownAndEndTheProgram)
{
    // The third case puts --help after a valid option, so help must end the run even when settings
    // were already read.
    for (const auto &args : std::vector<std::vector<std::string>>{{"--help"}, {"-h"}, {"--scale", "2", "--help"}}) {
        const Parsed p = parse(args);
        EXPECT_EQ(CMDLINE_EXIT, p.result);
        EXPECT_EQ(0u, p.out.find("Usage: scrawlix [OPTION]..."));
        for (const char *opt :
             {"--scale N", "--fullscreen", "--windowed", "--dir DIR", "--mute", "--help", "--version"}) {
            EXPECT_NE(std::string::npos, p.out.find(opt)) << opt;
        }
        EXPECT_EQ("", p.err);
    }
    const Parsed v = parse({"--version"});
    EXPECT_EQ(CMDLINE_EXIT, v.result);
    EXPECT_EQ(std::string("scrawlix ") + scrawlix_version + "\n", v.out);
}

TEST(CommandLine, UnknownOptionsAndBadValuesAreRefusedClearly)
{
    // Each message is the start of the expected text, so a case may stop early, as "invalid scale
    // '17'" does. "2x" and " 2" are there because strtol alone would take both as 2, and the
    // twenty-digit number because it does not fit in 64 bits.
    const struct {
        std::vector<std::string> args;
        const char *message;
    } cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"-x"}, "unknown option '-x'"},
        {{"level3"}, "unknown option 'level3'"},
        {{"--scales", "2"}, "unknown option '--scales'"},
        {{"--scale"}, "option '--scale' needs a number from 1 to 16"},
        {{"--scale", "0"}, "invalid scale '0': give a whole number from 1 to 16"},
        {{"--scale", "17"}, "invalid scale '17'"},
        {{"--scale", "-2"}, "invalid scale '-2'"},
        {{"--scale", "two"}, "invalid scale 'two'"},
        {{"--scale", "2x"}, "invalid scale '2x'"},
        {{"--scale", " 2"}, "invalid scale ' 2'"},
        {{"--scale", "99999999999999999999"}, "invalid scale"},
        {{"--scale="}, "invalid scale ''"},
        {{"--dir"}, "option '--dir' needs a folder"},
        {{"--dir="}, "option '--dir' needs a folder"},
        {{"--fullscreen", "--nope"}, "unknown option '--nope'"},
    };
    for (const auto &c : cases) {
        const Parsed p = parse(c.args);
        EXPECT_EQ(CMDLINE_ERROR, p.result) << c.message;
        // Position 0 is required, so the error must come first on the stream, with the hint about
        // --help somewhere after it.
        EXPECT_EQ(0u, p.err.find(std::string("scrawlix: ") + c.message)) << p.err;
        EXPECT_NE(std::string::npos, p.err.find("Try 'scrawlix --help'")) << p.err;
        EXPECT_EQ("", p.out);
    }
}

#ifdef SCRAWLIX_EXE

// The status is the program's exit status, or -1 if it could not be run or did not exit normally,
// for example when a signal ended it.
struct ProgramRun {
    int status;
    std::string out, err;
};

// A file that cannot be opened reads as an empty string, so a missing output file shows up as a
// failed text comparison.
std::string slurp(const std::string &name)
{
    std::ifstream in(name);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The arguments go to the shell unquoted, so it splits "--scale 0" into two words. Each run
// overwrites the same two output files, which is why their text is copied into the result before
// returning.
ProgramRun run_program_with(const std::string &args)
{
    const std::string cmd = "SDL_VIDEODRIVER=dummy " SCRAWLIX_EMULATOR_SHELL "'" SCRAWLIX_EXE "' " + args +
                            " </dev/null >cmdline.out 2>cmdline.err";
    const int rc = std::system(cmd.c_str());
    ProgramRun r{-1, slurp("cmdline.out"), slurp("cmdline.err")};
    // system() returns a wait status, not the exit status itself, so the value has to be unpacked
    // before it can be compared with 2.
    if (rc != -1 && WIFEXITED(rc)) r.status = WEXITSTATUS(rc);
    return r;
}

TEST(CommandLineProgram, ExitStatusAndMessages)
{
    ProgramRun r = run_program_with("--version");
    EXPECT_EQ(0, r.status);
    EXPECT_EQ(std::string("scrawlix ") + scrawlix_version + "\n", r.out);
    r = run_program_with("--help");
    EXPECT_EQ(0, r.status);
    EXPECT_NE(std::string::npos, r.out.find("--fullscreen"));
    r = run_program_with("--scale 0");
    EXPECT_EQ(2, r.status);
    EXPECT_EQ("", r.out);
    EXPECT_NE(std::string::npos, r.err.find("invalid scale '0'")) << r.err;
    r = run_program_with("--what");
    EXPECT_EQ(2, r.status);
    EXPECT_NE(std::string::npos, r.err.find("unknown option '--what'")) << r.err;
    // The parser cases above take folder names that need not exist, so refusing a missing folder
    // is checked on the whole program.
    r = run_program_with("--dir /no/such/folder");
    EXPECT_EQ(2, r.status);
    EXPECT_NE(std::string::npos, r.err.find("cannot use the folder '/no/such/folder'")) << r.err;
}

// A folder without data/ and a program with no data beside it (a copy in a
// scratch folder): start-up fails after the folder was taken, naming every
// folder it looked in and --dir.
TEST(CommandLineProgram, NoDataAnywhereNamesTheFoldersAndDir)
{
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "lonely.XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(tmpl));
    const std::string scratch = tmpl;
    const std::string copy = scratch + "/bin/scrawlix";
    ASSERT_EQ(0, std::system(("mkdir -p '" + scratch + "/bin' && cp '" SCRAWLIX_EXE "' '" + copy + "'").c_str()));
    // The root folder exists, so --dir itself is accepted and the failure comes later, when the
    // data is looked for. Hence the status 1 below, where a bad command line gives 2.
    const std::string cmd =
        "SDL_VIDEODRIVER=dummy " SCRAWLIX_EMULATOR_SHELL "'" + copy + "' --dir / </dev/null >cmdline.out 2>cmdline.err";
    const int rc = std::system(cmd.c_str());
    ASSERT_TRUE(rc != -1 && WIFEXITED(rc));
    EXPECT_EQ(1, WEXITSTATUS(rc));
    const std::string err = slurp("cmdline.err");
    // The closing quote in two of the parts pins the end of the folder name, so a longer path such
    // as '/data/levels' would not match.
    for (const char *part : {"data/blackboard_pow2.jpg", "'/data'", "/bin/data'", "--dir"}) {
        // Under qemu-user /proc/self/exe names the emulator's own idea of the
        // program, not always its folder: the folders beside the program are
        // checked where it runs natively.
        if (std::string(part) == "/bin/data'" && std::string(SCRAWLIX_EMULATOR_SHELL).size() > 0) {
            continue;
        }
        EXPECT_NE(std::string::npos, err.find(part)) << part << " in: " << err;
    }
    std::system(("rm -rf '" + scratch + "'").c_str());
}

#endif

}  // namespace
