// The settings file: fresh, read back, unknown keys kept, damaged and newer
// files set aside (never deleted or overwritten), a kill at every step of a
// save and at random moments.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "settings.h"
#include "world_test_util.h"

using namespace world_test;

namespace {

std::string text_of(const std::string &fname)
{
    std::vector<unsigned char> b;
    if (!read_bytes(fname, &b)) {
        return "";
    }
    return std::string(b.begin(), b.end());
}

bool put(const std::string &fname, const std::string &text)
{
    return write_bytes(fname, std::vector<unsigned char>(text.begin(), text.end()));
}

Settings sample()
{
    Settings s;
    s.name = "ann = 2";
    s.color = 5;
    s.volume = 3;
    s.sound = false;
    return s;
}

void expect_same(const Settings &a, const Settings &b)
{
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.color, b.color);
    EXPECT_EQ(a.volume, b.volume);
    EXPECT_EQ(a.sound, b.sound);
    EXPECT_EQ(a.other, b.other);
}

TEST(SettingsTest, FreshThenSavedThenReadBack)
{
    ScratchDir dir;
    const std::string name = dir.file("levels/settings.txt");
    Settings s;
    std::string kept_as;
    EXPECT_EQ(load_settings(name.c_str(), &s, &kept_as), SettingsRead::Missing);
    expect_same(s, Settings());
    EXPECT_EQ(s.volume, 7);

    std::string why;
    ASSERT_TRUE(save_settings(name.c_str(), sample(), &why)) << why;  // makes levels/ too
    EXPECT_EQ(text_of(name), "scrawlix-settings 1\nname=ann = 2\ncolor=5\nvolume=3\nsound=off\n");
    EXPECT_EQ(load_settings(name.c_str(), &s, &kept_as), SettingsRead::Read);
    expect_same(s, sample());
    // Nothing but the file: no temporary left behind.
    std::vector<std::string> left;
    for (const auto &e : std::filesystem::directory_iterator(dir.file("levels"))) {
        left.push_back(e.path().filename().string());
    }
    EXPECT_EQ(left, std::vector<std::string>{"settings.txt"});
}

// Keys a later version adds (progress, best times) survive a save by this
// one; a missing key keeps its default.
TEST(SettingsTest, UnknownKeysAreKeptAndMissingOnesDefault)
{
    ScratchDir dir;
    const std::string name = dir.file("settings.txt");
    ASSERT_TRUE(put(name, "scrawlix-settings 1\nvolume=10\nbest.1=12.5\nfinished=1,2,3\n"));
    Settings s;
    std::string kept_as, why;
    ASSERT_EQ(load_settings(name.c_str(), &s, &kept_as), SettingsRead::Read);
    EXPECT_EQ(s.volume, 10);
    EXPECT_EQ(s.name, "player 1");
    EXPECT_TRUE(s.sound);
    s.volume = 4;
    ASSERT_TRUE(save_settings(name.c_str(), s, &why));
    EXPECT_EQ(text_of(name),
              "scrawlix-settings 1\nname=player 1\ncolor=2\nvolume=4\nsound=on\nbest.1=12.5\nfinished=1,2,3\n");
}

TEST(SettingsTest, DamagedAndNewerFilesAreSetAsideNeverDeleted)
{
    struct Case {
        const char *what;
        std::string text;
        SettingsRead want;
    };
    const Case cases[] = {
        {"empty", "", SettingsRead::Damaged},
        {"another file", "<html>\n", SettingsRead::Damaged},
        {"no version", "scrawlix-settings \nvolume=3\n", SettingsRead::Damaged},
        {"cut short", "scrawlix-settings 1\nvolume=3\nname=an", SettingsRead::Damaged},
        {"no '='", "scrawlix-settings 1\nvolume\n", SettingsRead::Damaged},
        {"volume too high", "scrawlix-settings 1\nvolume=11\n", SettingsRead::Damaged},
        {"volume not a number", "scrawlix-settings 1\nvolume=-1\n", SettingsRead::Damaged},
        {"sound neither on nor off", "scrawlix-settings 1\nsound=yes\n", SettingsRead::Damaged},
        {"name too long", "scrawlix-settings 1\nname=abcdefghijklmnop\n", SettingsRead::Damaged},
        {"control characters", std::string("scrawlix-settings 1\nname=a\x01\n"), SettingsRead::Damaged},
        {"binary", std::string("scrawlix-settings 1\n\xff\xfe=\x00\n", 24), SettingsRead::Damaged},
        {"newer", "scrawlix-settings 2\nvolume=3\nsomething=new\n", SettingsRead::Newer},
        {"much newer", "scrawlix-settings 999999\n", SettingsRead::Newer},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        const std::string name = dir.file("settings.txt");
        const char *suffix = c.want == SettingsRead::Newer ? ".newer" : ".damaged";
        // An earlier file set aside is not overwritten either.
        ASSERT_TRUE(put(name + suffix, "earlier"));
        ASSERT_TRUE(put(name, c.text));
        Settings s;
        s.volume = 1;
        std::string kept_as;
        EXPECT_EQ(load_settings(name.c_str(), &s, &kept_as), c.want);
        expect_same(s, Settings());
        EXPECT_EQ(kept_as, name + suffix + ".1");
        EXPECT_EQ(text_of(kept_as), c.text);
        EXPECT_EQ(text_of(name + suffix), "earlier");
        struct stat sb;
        EXPECT_NE(stat(name.c_str(), &sb), 0);
        // Play goes on: the next save writes a good file.
        std::string why;
        ASSERT_TRUE(save_settings(name.c_str(), s, &why)) << why;
        EXPECT_EQ(load_settings(name.c_str(), &s, &kept_as), SettingsRead::Read);
    }
}

// Best times: "best.<key>=<ms>" lines are read into the progress and written
// back after the four settings, in key order; one this version cannot read
// is kept among the other lines as it was.
TEST(SettingsTest, BestTimesAreReadAndWrittenBack)
{
    struct Case {
        const char *what;
        std::string text;
        std::map<std::string, unsigned int> best;
        std::vector<std::pair<std::string, std::string>> other;
    };
    const std::string head = "scrawlix-settings 1\n";
    const Case cases[] = {
        {"none", head, {}, {}},
        {"two", head + "best.walk=12345\nbest.a_b-2=0\n", {{"walk", 12345}, {"a_b-2", 0}}, {}},
        {"the longest", head + "best.x=999999999\n", {{"x", 999999999}}, {}},
        {"too long a number", head + "best.x=1000000000\n", {}, {{"best.x", "1000000000"}}},
        {"a fraction", head + "best.1=12.5\n", {}, {{"best.1", "12.5"}}},
        {"no key", head + "best.=5\n", {}, {{"best.", "5"}}},
        {"a bad key", head + "best.a b=5\n", {}, {{"best.a b", "5"}}},
        {"twice", head + "best.x=5\nbest.x=7\n", {{"x", 5}}, {{"best.x", "7"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Settings s;
        bool newer;
        ASSERT_TRUE(parse_settings(c.text, &s, &newer));
        EXPECT_EQ(s.best, c.best);
        EXPECT_EQ(s.other, c.other);
        // Written and read again: the same.
        Settings again;
        ASSERT_TRUE(parse_settings(settings_text(s), &again, &newer));
        EXPECT_EQ(again.best, s.best);
        EXPECT_EQ(again.other, s.other);
    }
    Settings s;
    s.best["b"] = 2;
    s.best["a"] = 1;
    s.other.emplace_back("later", "1");
    EXPECT_EQ(settings_text(s),
              "scrawlix-settings 1\nname=player 1\ncolor=2\nvolume=7\nsound=on\nbest.a=1\nbest.b=2\nlater=1\n");
}

// Every name it could be set aside as is taken: it stays where it is, and the
// caller is told not to write over it.
TEST(SettingsTest, AFileThatCannotBeSetAsideIsLeftAlone)
{
    ScratchDir dir;
    const std::string name = dir.file("settings.txt");
    ASSERT_TRUE(put(name, "garbage"));
    ASSERT_TRUE(put(name + ".damaged", "earlier"));
    for (int n = 1; n < 1000; n++) {
        ASSERT_TRUE(put(name + ".damaged." + std::to_string(n), "earlier"));
    }
    Settings s;
    std::string kept_as;
    EXPECT_EQ(load_settings(name.c_str(), &s, &kept_as), SettingsRead::Blocked);
    expect_same(s, Settings());
    EXPECT_EQ(text_of(name), "garbage");
    EXPECT_EQ(text_of(name + ".damaged.999"), "earlier");
}

// A FIFO, a directory or a device where the settings file goes is not
// waited on (opening a FIFO for reading waited for a writer for ever): the
// game starts with the defaults and leaves it alone, as with any file it
// cannot read.
TEST(SettingsTest, ANameThatIsNotARegularFileIsNotWaitedOnAndLeftAlone)
{
    ScratchDir dir;
    const std::string fifo = dir.file("settings.txt"), sub = dir.file("settings_dir.txt");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
    for (const std::string &name : {fifo, sub, std::string("/dev/zero")}) {
        Settings s;
        std::string kept_as;
        alarm(20);  // a hang ends the test here
        EXPECT_EQ(load_settings(name.c_str(), &s, &kept_as), SettingsRead::Blocked) << name;
        alarm(0);
        expect_same(s, Settings());
        EXPECT_EQ(kept_as, "") << name;
    }
    struct stat st;
    ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

int kill_step;

void kill_at_step(int step)
{
    if (step == kill_step) {
        raise(SIGKILL);
    }
}

// A save killed at each of its steps, or after a random delay, leaves the old
// file or the new one, whole and readable.
TEST(SettingsTest, AKillDuringASaveLeavesTheOldFileOrTheNew)
{
    ScratchDir dir;
    const std::string name = dir.file("settings.txt");
    Settings old_s, new_s = sample();
    new_s.other.emplace_back("padding", std::string(2000, 'x'));
    std::string why;
    for (int round = 0; round < 24; round++) {
        const int step = round < 4 ? round : 0;
        const long delay_us = round < 4 ? -1 : 37L * (round - 4);
        SCOPED_TRACE(testing::Message() << "step " << step << ", delay " << delay_us);
        ASSERT_TRUE(save_settings(name.c_str(), old_s, &why));
        const pid_t pid = fork();
        ASSERT_NE(pid, -1);
        if (pid == 0) {
            kill_step = step;
            std::string w;
            _exit(save_settings(name.c_str(), new_s, &w, step > 0 ? kill_at_step : nullptr) ? 0 : 1);
        }
        if (delay_us >= 0) {
            usleep((useconds_t)delay_us);
            kill(pid, SIGKILL);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        Settings s;
        std::string kept_as;
        ASSERT_EQ(load_settings(name.c_str(), &s, &kept_as), SettingsRead::Read);
        if (step == 1) {
            expect_same(s, old_s);  // killed before the rename
        } else if (step >= 2) {
            expect_same(s, new_s);
        } else {
            EXPECT_TRUE(s.volume == old_s.volume || s.volume == new_s.volume);
            if (s.volume == new_s.volume) {
                expect_same(s, new_s);
            } else {
                expect_same(s, old_s);
            }
        }
    }
}

}  // namespace
