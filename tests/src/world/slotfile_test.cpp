// Saving a level and its thumbnail into a slot: kills at every point of a
// save leave a consistent pair, failed writes leave the old pair, left-over
// temporary files are cleared away, and slot files that are not regular
// files do not hang the loader.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <qimra/image.h>

#include "level.h"
#include "polyline.h"
#include "slotfile.h"
#include "world_test_util.h"

using namespace world_test;

namespace {

using Bytes = std::vector<unsigned char>;

Bytes read_bytes(const std::string &name)
{
    std::ifstream in(name, std::ios::binary);
    if (!in) {
        return {};
    }
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

bool exists(const std::string &name)
{
    struct stat st;
    return stat(name.c_str(), &st) == 0;
}

// Level file bytes of a level with n two-point strokes.
Bytes level_bytes(int n)
{
    Level lv;
    for (int i = 0; i < n; i++) {
        PolyLine *pl = lv.add_line(std::make_unique<PolyLine>());
        pl->add_point(Vector2(-1.0f + 0.01f * (float)i, -0.5f), 0);
        pl->add_point(Vector2(1.0f, -0.5f + 0.01f * (float)i), 0);
        lv.fin_line(pl, false, i % 8);
    }
    Bytes b;
    EXPECT_TRUE(lv.to_bytes(&b));
    return b;
}

// A noisy 256 x 256 thumbnail (so its PNG is some tens of kilobytes).
std::vector<unsigned int> thumb_pixels(unsigned int seed)
{
    std::vector<unsigned int> px(256 * 256);
    unsigned int x = seed * 2654435761u + 1;
    for (unsigned int &p : px) {
        x = x * 1103515245u + 12345u;
        p = 0xff000000u | (x >> 8);
    }
    return px;
}

// The two versions of a slot a test switches between.
struct Version {
    Bytes level;
    std::vector<unsigned int> thumb;
    Bytes png;  // the thumbnail file save_slot writes
};

Version make_version(const ScratchDir &dir, int strokes, unsigned int seed, int size = 256)
{
    Version v;
    v.level = level_bytes(strokes);
    v.thumb = thumb_pixels(seed);
    v.thumb.resize((size_t)size * (size_t)size);
    std::string name = dir.file("reference.png");
    EXPECT_EQ(save_image(name.c_str(), v.thumb.data(), size, size, QIMRA_FMT_PNG), 0);
    v.png = read_bytes(name);
    std::remove(name.c_str());
    return v;
}

int kill_step;

void kill_at_step(int step)
{
    if (step == kill_step) {
        raise(SIGKILL);
    }
}

// Runs a save of `v` into `slot` in a child process; the child is killed at
// step `step` of the save (0: not by the hook) or after `delay_us`
// microseconds (negative: not at all). Returns once the child is gone.
void save_in_child(const std::string &slot, const Version &v, int step, long delay_us)
{
    pid_t pid = fork();
    ASSERT_NE(pid, -1);
    if (pid == 0) {
        kill_step = step;
        bool ok =
            save_slot(slot.c_str(), v.level, v.thumb.data(), 256, 256, nullptr, step > 0 ? kill_at_step : nullptr);
        _exit(ok ? 0 : 1);
    }
    if (delay_us >= 0) {
        usleep((useconds_t)delay_us);
        kill(pid, SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    if (step == 0 && delay_us < 0) {
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
}

// The slot holds one of the two versions as a pair, or one of the levels
// without a thumbnail. Returns the version of its level (0 or 1), -1 if it
// is neither.
int check_pair(const std::string &slot, const Version v[2], std::string *what)
{
    Bytes level = read_bytes(slot);
    int which = level == v[0].level ? 0 : level == v[1].level ? 1 : -1;
    if (which < 0) {
        *what = "the level file is neither version (" + std::to_string(level.size()) + " bytes)";
        return -1;
    }
    if (exists(slot + ".png") && read_bytes(slot + ".png") != v[which].png) {
        *what = "the thumbnail does not belong to the level";
        return -1;
    }
    Level lv;
    if (!lv.load(slot.c_str())) {
        *what = "the level does not load";
        return -1;
    }
    return which;
}

// Files in the folder besides the slot's pair.
std::vector<std::string> litter(const ScratchDir &dir)
{
    std::vector<std::string> out;
    for (const std::string &e : dir.entries()) {
        if (e != "level3.lvl" && e != "level3.lvl.png") {
            out.push_back(e);
        }
    }
    return out;
}

// The slot files every screen reads and writes: "levels/level<n>.lvl".
TEST(SlotPath, NamesTheLevelFileOfASlot)
{
    struct Case {
        int slot;
        const char *dir;
        const char *path;
    };
    const Case cases[] = {
        {0, nullptr, "levels/level0.lvl"},
        {7, nullptr, "levels/level7.lvl"},
        {3, "fresh", "fresh/level3.lvl"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.dir ? slot_path(c.slot, c.dir) : slot_path(c.slot), c.path) << c.slot;
    }
}

TEST(SlotSave, WritesTheLevelAndItsThumbnail)
{
    ScratchDir dir;
    Version v = make_version(dir, 3, 1);
    std::string slot = dir.file("level3.lvl");
    std::string why = "untouched";
    ASSERT_TRUE(save_slot(slot.c_str(), v.level, v.thumb.data(), 256, 256, &why));
    EXPECT_EQ(why, "untouched");
    EXPECT_EQ(read_bytes(slot), v.level);
    EXPECT_EQ(read_bytes(slot + ".png"), v.png);
    EXPECT_TRUE(litter(dir).empty());
    // without a thumbnail the old one goes: it showed another level
    ASSERT_TRUE(save_slot(slot.c_str(), v.level, nullptr, 0, 0, &why));
    EXPECT_FALSE(exists(slot + ".png"));
}

// A child process saving into the slot is killed at every step of the save
// and at many moments of it; after each kill the slot holds the old or the
// new level with its own thumbnail, or at worst without one.
TEST(SlotSave, AKillAtAnyMomentLeavesAConsistentPair)
{
    ScratchDir dir;
    const Version v[2] = {make_version(dir, 2, 7), make_version(dir, 40, 8)};
    const std::string slot = dir.file("level3.lvl");
    save_in_child(slot, v[0], 0, -1);
    int current = 0;
    std::string what;

    // Every step of the save, in both directions.
    for (int step = 1; step <= 7; step++) {
        for (int dirn = 0; dirn < 2; dirn++) {
            int target = 1 - current;
            save_in_child(slot, v[target], step, -1);
            int got = check_pair(slot, v, &what);
            ASSERT_GE(got, 0) << "killed at step " << step << ": " << what;
            bool renamed = step >= 5;
            EXPECT_EQ(got, renamed ? target : current) << "step " << step;
            EXPECT_EQ(exists(slot + ".png"), step < 4 || step >= 6) << "step " << step;
            current = got;
        }
    }

    // Kills at moments spread over the length of a whole save.
    auto t0 = std::chrono::steady_clock::now();
    save_in_child(slot, v[1 - current], 0, -1);
    current = 1 - current;
    long save_us =
        (long)std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count();
    save_us = std::max(save_us, 2000L);
    const int kills = 20;
    int seen[2] = {0, 0};
    for (int k = 0; k < kills; k++) {
        // The last ones come after the save: well after, since a save can
        // take longer than the one timed (a busy machine, a slow fork).
        long delay = k < kills - 4 ? save_us * k / (kills - 4) : std::max(save_us * 20, 200000L);
        save_in_child(slot, v[1 - current], 0, delay);
        int got = check_pair(slot, v, &what);
        ASSERT_GE(got, 0) << "killed after " << delay << " us: " << what;
        seen[got != current]++;
        current = got;
    }
    // some kills came before the new level was in place, some after
    EXPECT_GT(seen[1], 0);

    // The next complete save leaves the new pair and no temporary files.
    save_in_child(slot, v[0], 0, -1);
    EXPECT_EQ(check_pair(slot, v, &what), 0) << what;
    EXPECT_TRUE(exists(slot + ".png"));
    EXPECT_TRUE(litter(dir).empty()) << litter(dir).size() << " left, the first: " << litter(dir)[0];
}

// A thumbnail that cannot be written fails the whole save: the old pair
// stays and the reason is given. The write fails for want of room
// (RLIMIT_FSIZE stands in for a full disk) and because something that is
// not a file stands where the thumbnail goes.
TEST(SlotSave, AFailedThumbnailWriteKeepsTheOldPair)
{
    ScratchDir dir;
    const Version old_v = make_version(dir, 1, 3), new_v = make_version(dir, 5, 4);
    const std::string slot = dir.file("level3.lvl");
    ASSERT_TRUE(save_slot(slot.c_str(), old_v.level, old_v.thumb.data(), 256, 256, nullptr));

    pid_t pid = fork();
    ASSERT_NE(pid, -1);
    if (pid == 0) {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit rl = {4096, 4096};  // room for the level, not for the PNG
        setrlimit(RLIMIT_FSIZE, &rl);
        std::string why;
        bool ok = save_slot(slot.c_str(), new_v.level, new_v.thumb.data(), 256, 256, &why);
        _exit(!ok && why == "the disk is full" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the save did not fail as a full disk";
    EXPECT_EQ(read_bytes(slot), old_v.level);
    EXPECT_EQ(read_bytes(slot + ".png"), old_v.png);
    EXPECT_TRUE(litter(dir).empty());

    ASSERT_EQ(std::remove((slot + ".png").c_str()), 0);
    ASSERT_EQ(mkdir((slot + ".png").c_str(), 0755), 0);
    std::string why;
    EXPECT_FALSE(save_slot(slot.c_str(), new_v.level, new_v.thumb.data(), 256, 256, &why));
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(read_bytes(slot), old_v.level);
    rmdir((slot + ".png").c_str());
}

// ---- injected failures ----

// The calls a save made, and the ones the hook makes fail.
struct Calls {
    std::vector<SlotCall> made;
    std::vector<std::string> paths;
    std::vector<int> fail;  // indices into `made`
    int err = EIO;
    bool refuse_links = false;  // a file system without hard links
};
Calls calls;

int fault_hook(SlotCall call, const char *path)
{
    const int i = (int)calls.made.size();
    calls.made.push_back(call);
    calls.paths.push_back(path);
    if (std::find(calls.fail.begin(), calls.fail.end(), i) != calls.fail.end()) {
        return calls.err;
    }
    return call == SlotCall::Link && calls.refuse_links ? EPERM : 0;
}

// Installs the hook for the lifetime of the object.
struct FaultHook {
    FaultHook() { slot_fault_hook_for_tests(fault_hook); }
    ~FaultHook() { slot_fault_hook_for_tests(nullptr); }
};

void write_bytes(const std::string &name, const Bytes &b)
{
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(b.data()), (std::streamsize)b.size());
}

void empty_dir(const ScratchDir &dir)
{
    for (const std::string &e : dir.entries()) {
        std::remove(dir.file(e.c_str()).c_str());
    }
}

// What is on disk at `name`: its bytes, or "missing".
std::string on_disk(const std::string &name)
{
    if (!exists(name)) {
        return "missing";
    }
    Bytes b = read_bytes(name);
    return std::to_string(b.size()) + " bytes, hash " +
           std::to_string(std::hash<std::string>()(std::string(b.begin(), b.end())));
}

std::string as_disk(const Bytes *b)
{
    return b ? std::to_string(b->size()) + " bytes, hash " +
                   std::to_string(std::hash<std::string>()(std::string(b->begin(), b->end())))
             : "missing";
}

// Each file system call of a save is made to fail in turn (every step, both
// renames, the old thumbnail's removal, the flushes, the backups), from
// slots holding a pair, a level alone and nothing, with and without a new
// thumbnail, on file systems with and without hard links. A save that fails
// leaves the old files byte for byte and nothing else; one that reports
// success leaves the new pair. Only a failed backup link (a copy is made
// instead), the folder's flush and the removal of a backup once the new
// pair stands may fail without failing the save.
TEST(SlotSave, AFailureAtAnyStepKeepsTheOldPairByteForByte)
{
    ScratchDir dir;
    const Version old_v = make_version(dir, 2, 11, 24), new_v = make_version(dir, 6, 12, 16);
    const std::string slot = dir.file("level3.lvl");
    struct Case {
        const char *name;
        bool old_level, old_thumb, new_thumb;
    };
    const Case cases[] = {
        {"pair over pair", true, true, true},
        {"pair over a level alone", true, false, true},
        {"pair into an empty slot", false, false, true},
        {"level alone over a pair", true, true, false},
    };
    for (const Case &c : cases) {
        for (bool refuse_links : {false, true}) {
            const std::string what = std::string(c.name) + (refuse_links ? ", no hard links" : "");
            const Bytes *want_old_level = c.old_level ? &old_v.level : nullptr;
            const Bytes *want_old_thumb = c.old_thumb ? &old_v.png : nullptr;
            auto prepare = [&] {
                empty_dir(dir);
                if (c.old_level) {
                    write_bytes(slot, old_v.level);
                }
                if (c.old_thumb) {
                    write_bytes(slot + ".png", old_v.png);
                }
            };
            auto save = [&](std::string *why) {
                FaultHook hook;
                return save_slot(slot.c_str(), new_v.level, c.new_thumb ? new_v.thumb.data() : nullptr, 16, 16, why);
            };

            // A save without failures, to learn its calls.
            prepare();
            calls = Calls();
            calls.refuse_links = refuse_links;
            std::string why;
            ASSERT_TRUE(save(&why)) << what << ": " << why;
            EXPECT_EQ(read_bytes(slot), new_v.level) << what;
            EXPECT_EQ(on_disk(slot + ".png"), as_disk(c.new_thumb ? &new_v.png : nullptr)) << what;
            EXPECT_TRUE(litter(dir).empty()) << what;
            const std::vector<SlotCall> made = calls.made;
            const std::vector<std::string> paths = calls.paths;
            const auto last_rename = std::find(made.rbegin(), made.rend(), SlotCall::Rename);
            ASSERT_NE(last_rename, made.rend()) << what;
            const size_t last_rename_at = (size_t)(made.rend() - last_rename - 1);
            EXPECT_EQ(std::count(made.begin(), made.end(), SlotCall::Rename), c.new_thumb ? 2 : 1) << what;

            for (size_t i = 0; i < made.size(); i++) {
                const std::string at = what + ", call " + std::to_string(i) + " on " + paths[i];
                prepare();
                calls = Calls();
                calls.refuse_links = refuse_links;
                calls.fail = {(int)i};
                calls.err = i % 2 ? EIO : ENOSPC;
                why = "untouched";
                const bool ok = save(&why);
                const bool may_pass = made[i] == SlotCall::Link || made[i] == SlotCall::SyncDir ||
                                      (made[i] == SlotCall::Unlink && i > last_rename_at);
                EXPECT_EQ(ok, may_pass) << at;
                if (ok) {
                    EXPECT_EQ(why, "untouched") << at;
                    EXPECT_EQ(read_bytes(slot), new_v.level) << at;
                    EXPECT_EQ(on_disk(slot + ".png"), as_disk(c.new_thumb ? &new_v.png : nullptr)) << at;
                } else {
                    EXPECT_EQ(why, i % 2 ? std::strerror(EIO) : "the disk is full") << at;
                    EXPECT_EQ(on_disk(slot), as_disk(want_old_level)) << at;
                    EXPECT_EQ(on_disk(slot + ".png"), as_disk(want_old_thumb)) << at;
                    EXPECT_TRUE(litter(dir).empty()) << at << ": " << litter(dir)[0];
                }
            }
        }
    }
    // Whatever a failure left, the next save cleans up and succeeds.
    empty_dir(dir);
    ASSERT_TRUE(save_slot(slot.c_str(), new_v.level, new_v.thumb.data(), 16, 16, nullptr));
    EXPECT_TRUE(litter(dir).empty());
}

// When the thumbnail's rename fails and putting the old level back fails
// too, the save says so, and the old level is still on disk under its
// backup name.
TEST(SlotSave, AFailedRollBackIsReportedAndKeepsTheOldLevel)
{
    ScratchDir dir;
    const Version old_v = make_version(dir, 2, 21, 16), new_v = make_version(dir, 3, 22, 16);
    const std::string slot = dir.file("level3.lvl");
    write_bytes(slot, old_v.level);
    write_bytes(slot + ".png", old_v.png);
    calls = Calls();
    {
        FaultHook hook;
        ASSERT_TRUE(save_slot(slot.c_str(), new_v.level, new_v.thumb.data(), 16, 16, nullptr));
    }
    // the second rename is the thumbnail's; the one after it the level's way back
    std::vector<int> renames;
    for (size_t i = 0; i < calls.made.size(); i++) {
        if (calls.made[i] == SlotCall::Rename) {
            renames.push_back((int)i);
        }
    }
    ASSERT_EQ(renames.size(), 2u);
    write_bytes(slot, old_v.level);
    write_bytes(slot + ".png", old_v.png);
    calls = Calls();
    calls.fail = {renames[1], renames[1] + 1};
    std::string why;
    {
        FaultHook hook;
        EXPECT_FALSE(save_slot(slot.c_str(), new_v.level, new_v.thumb.data(), 16, 16, &why));
    }
    EXPECT_EQ(why, std::string(std::strerror(EIO)) + "\nand the old level could not be put back");
    bool kept = false;
    for (const std::string &e : dir.entries()) {
        kept = kept || read_bytes(dir.file(e.c_str())) == old_v.level;
    }
    EXPECT_TRUE(kept);
}

// A folder standing at the level file's name (a "damaged" slot) or at its
// thumbnail's is named as such, and nothing of the slot changes: the
// thumbnail beside a folder stays.
TEST(SlotSave, AFolderAtTheSlotsNamesIsReportedAndLeftAlone)
{
    ScratchDir dir;
    const Version old_v = make_version(dir, 2, 31, 16), new_v = make_version(dir, 3, 32, 16);
    struct Case {
        const char *slot;
        bool level_is_folder;
        const char *why;
    };
    const Case cases[] = {
        {"level0.lvl", true, "slot 1 is not a level file"},
        {"level7.lvl", false, "slot 8's thumbnail is not a picture file"},
        {"mine.lvl", true, "mine.lvl is not a level file"},
    };
    for (const Case &c : cases) {
        empty_dir(dir);
        const std::string slot = dir.file(c.slot);
        const std::string folder = c.level_is_folder ? slot : slot + ".png";
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
        if (c.level_is_folder) {
            write_bytes(slot + ".png", old_v.png);
        } else {
            write_bytes(slot, old_v.level);
        }
        std::string why;
        EXPECT_FALSE(save_slot(slot.c_str(), new_v.level, new_v.thumb.data(), 16, 16, &why)) << c.slot;
        EXPECT_EQ(why, c.why);
        struct stat st;
        EXPECT_TRUE(stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) << c.slot;
        if (c.level_is_folder) {
            EXPECT_EQ(read_bytes(slot + ".png"), old_v.png) << c.slot;
        } else {
            EXPECT_EQ(read_bytes(slot), old_v.level) << c.slot;
        }
        EXPECT_EQ(dir.entries().size(), 2u) << c.slot;
        rmdir(folder.c_str());
    }
}

// Temporary files an interrupted save left behind are removed by the next
// save into that slot; other slots' files and other names stay.
TEST(SlotSave, StaleTemporaryFilesOfTheSlotAreRemoved)
{
    ScratchDir dir;
    Version v = make_version(dir, 2, 5);
    const char *const stale[] = {"level3.lvl.Ab12Cd", "level3.lvl.zzzzzz", "level3.lvl.png.Q1w2E3"};
    const char *const kept[] = {"level2.lvl.Ab12Cd",  "level3.lvl.bak",    "level3.lvl.png.bak",
                                "level3.lvl.Ab12Cd7", "level3.lvl.Ab-2Cd", "notes.txt"};
    for (const char *n : stale) {
        std::ofstream(dir.file(n)) << "partial";
    }
    for (const char *n : kept) {
        std::ofstream(dir.file(n)) << "keep me";
    }
    // a directory of the pattern is not ours to remove
    ASSERT_EQ(mkdir(dir.file("level3.lvl.DIR123").c_str(), 0755), 0);

    ASSERT_TRUE(save_slot(dir.file("level3.lvl").c_str(), v.level, v.thumb.data(), 256, 256, nullptr));
    for (const char *n : stale) {
        EXPECT_FALSE(exists(dir.file(n))) << n;
    }
    for (const char *n : kept) {
        EXPECT_TRUE(exists(dir.file(n))) << n;
    }
    EXPECT_TRUE(exists(dir.file("level3.lvl.DIR123")));
    rmdir(dir.file("level3.lvl.DIR123").c_str());
}

// A FIFO or a device named as a level file is refused without waiting for a
// writer (opening a FIFO for reading used to block for ever).
TEST(SlotLoad, OnlyRegularFilesAreRead)
{
    ScratchDir dir;
    std::string fifo = dir.file("level0.lvl");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    for (const std::string &name : {fifo, std::string("/dev/zero"), std::string("/dev/null")}) {
        Level lv;
        alarm(20);  // a hang ends the test here
        EXPECT_FALSE(lv.load(name.c_str())) << name;
        alarm(0);
    }
}

}  // namespace
