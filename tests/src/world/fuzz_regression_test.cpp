// Every seed and every past finding of the fuzz_level target, run through the
// same steps as the fuzzer (load with a space, save and reload, draw, drop
// the ragdoll, step).
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <unistd.h>

#include "crayle.h"
#include "level.h"
#include "level_exercise.h"
#include "ragdoll.h"
#include "world_test_util.h"

using namespace world_test;

namespace {

std::vector<std::string> files_in(const std::string &dir)
{
    std::vector<std::string> out;
    DIR *d = opendir(dir.c_str());
    if (!d) {
        ADD_FAILURE() << "cannot list " << dir << ": " << std::strerror(errno);
        return out;
    }
    // null from readdir is the end or an error: errno tells
    errno = 0;
    while (dirent *e = readdir(d)) {
        if (e->d_name[0] != '.') {
            out.push_back(dir + "/" + e->d_name);
        }
        errno = 0;
    }
    if (errno != 0) {
        ADD_FAILURE() << "listing " << dir << " failed: " << std::strerror(errno);
    }
    closedir(d);
    std::sort(out.begin(), out.end());
    return out;
}

void run_all(const std::string &dir, int *accepted, int *total)
{
    ScratchDir scratch;
    crayle_reset();
    make_gl_context();
    Ragdoll rag;
    // textured, blended strokes as in the game
    ASSERT_TRUE(write_grain_textures(scratch.path()));
    {
        ChangeDir cd(scratch.path());
        rag.draw();
    }
    ASSERT_NE(crayle_texture(), 0u);
    *accepted = *total = 0;
    for (const std::string &fname : files_in(dir)) {
        std::vector<unsigned char> data;
        ASSERT_TRUE(read_bytes(fname, &data)) << fname;
        bool loaded = false;
        EXPECT_EQ(level_exercise::run(data.data(), data.size(), scratch.file("in.lvl"), scratch.file("out.lvl"), &rag,
                                      &loaded),
                  "")
            << fname;
        *accepted += loaded;
        ++*total;
    }
    crayle_reset();
}

}  // namespace

TEST(FuzzLevel, SeedsAreAcceptedAndSurviveEveryStep)
{
    int accepted, total;
    run_all(std::string(SCRAWLIX_SOURCE_DIR) + "/fuzz/seeds/fuzz_level", &accepted, &total);
    EXPECT_GT(total, 0);
    EXPECT_EQ(accepted, total);  // made by the game's own save
}

TEST(FuzzLevel, PastFindingsStayFixed)
{
    int accepted, total;
    run_all(std::string(SCRAWLIX_SOURCE_DIR) + "/fuzz/regressions/fuzz_level", &accepted, &total);
    RecordProperty("findings", total);
    // the findings are committed: none found means nothing was tested
    EXPECT_GT(total, 0);
}

TEST(FuzzLevel, FindingsAreRefusedForTheRightReason)
{
    // what each finding did, and how load treats it now
    struct Case {
        const char *file;
        bool loads;
    } cases[] = {
        // one collidable stroke through (0, 3424): 6848 units, 110000 quads
        // drawn every frame (over 10 s per frame under the sanitizers)
        {"timeout-long-stroke-draw.lvl", false},
        {"slow-long-stroke-draw.lvl", false},
    };
    const std::string dir = std::string(SCRAWLIX_SOURCE_DIR) + "/fuzz/regressions/fuzz_level/";
    for (const Case &c : cases) {
        Level level;
        EXPECT_EQ(level.load((dir + c.file).c_str()), c.loads) << c.file;
    }
}
