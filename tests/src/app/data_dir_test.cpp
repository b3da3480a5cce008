// Where the game reads its data from: the working folder's data/ whenever it
// exists, else the first folder beside the program that holds the data.
#include "data_dir.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Gives each test an empty scratch folder of its own. The data folder set with set_data_dir
// outlives a test, so TearDown puts it back to the default; otherwise the next test's paths would
// depend on the order of the tests.
class DataDir : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "data_dir.XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(tmpl));
        root = fs::absolute(tmpl).string();
    }
    void TearDown() override
    {
        // With an error_code, remove_all reports a failure instead of throwing out of the
        // clean-up.
        std::error_code ec;
        fs::remove_all(root, ec);
        set_data_dir("");
    }
    // Makes root/<folder>/ and, unless `probe` is empty, root/<folder>/<probe>.
    void make(const std::string &folder, const std::string &probe = "")
    {
        fs::create_directories(root + "/" + folder);
        // The temporary stream is closed at the end of the statement, so the probe file is
        // complete before any search starts.
        if (!probe.empty()) std::ofstream(root + "/" + folder + "/" + probe) << "x";
    }
    std::string root;
};

TEST_F(DataDir, ChoosesTheWorkingFoldersOwnElseTheFirstCandidateWithTheProbe)
{
    struct Case {
        const char *name;
        std::vector<const char *> make;  // folders made, "dir:probe" with a probe file
        std::vector<const char *> candidates;
        const char *expect;  // relative to root; "" for none
    };
    // The working folder's data/ wins merely by existing, while a candidate must also hold the
    // probe. In the fourth case exe/data exists without p.jpg and is passed over, and exe/../data
    // leads to the data folder beside exe.
    const std::vector<Case> cases = {
        {"own data/ wins", {"work/data:p.jpg", "exe/data:p.jpg"}, {"exe/data"}, "work/data"},
        {"own data/ wins even incomplete", {"work/data", "exe/data:p.jpg"}, {"exe/data"}, "work/data"},
        {"beside the program", {"work", "exe/data:p.jpg"}, {"exe/data", "data"}, "exe/data"},
        {"first candidate with the probe", {"work", "exe/data", "data:p.jpg"}, {"exe/data", "exe/../data"}, "data"},
        {"a candidate file is not a folder", {"work", "exe"}, {"exe/data"}, ""},
        {"nothing anywhere", {"work"}, {"exe/data", "share/data"}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case from an empty root, since a folder left by an earlier case could
        // satisfy the search.
        fs::remove_all(root);
        fs::create_directories(root);
        for (const std::string m : c.make) {
            // "exe/data:p.jpg" splits into the folder exe/data and the probe p.jpg; without a
            // colon just the folder is made.
            const size_t colon = m.find(':');
            if (colon == std::string::npos) {
                make(m);
            } else {
                make(m.substr(0, colon), m.substr(colon + 1));
            }
        }
        std::vector<std::string> candidates;
        for (const char *k : c.candidates) candidates.push_back(root + "/" + k);
        const std::string got = find_data_dir(root + "/work", candidates, "p.jpg");
        if (*c.expect == '\0') {
            EXPECT_EQ("", got);
        } else {
            // Both sides are resolved because the result may keep its "..": root/exe/../data and
            // root/data are the same folder but different strings.
            EXPECT_EQ(fs::canonical(root + "/" + c.expect), fs::canonical(got));
        }
    }
}

TEST_F(DataDir, PathsAndTheProgramsCandidates)
{
    EXPECT_EQ("data/crayle.png", data_path("crayle.png"));
    set_data_dir("/opt/x/data");
    EXPECT_EQ("/opt/x/data/levels/walk.lvl", data_path("levels/walk.lvl"));
    // An empty name restores the default, "data" relative to the working folder.
    set_data_dir("");
    EXPECT_EQ("data", data_dir());

    const std::vector<std::string> c = data_dir_candidates("/p/libexec/scrawlix");
    ASSERT_EQ(3u, c.size());
    EXPECT_EQ("/p/libexec/scrawlix/data", c[0]);
    EXPECT_EQ("/p/libexec/scrawlix/../data", c[1]);
    // the installation's data, from the installed program's folder
    EXPECT_EQ("/p/share/scrawlix/data", fs::path(c[2]).lexically_normal().string());
    // With no known program folder there is nothing to build candidates from, so the list is
    // empty.
    EXPECT_TRUE(data_dir_candidates("").empty());

    // this test program's own folder
    const std::string here = program_dir();
    EXPECT_TRUE(fs::exists(here + "/" + fs::path(here).filename().string()) || fs::is_directory(here)) << here;
}

}  // namespace
