// Saving a level into its slot: the level file and its thumbnail "%s.png"
// together.
//
// The rule: a save that fails leaves the old level and its old thumbnail
// exactly as they were (the same bytes; a slot that had no thumbnail has
// none) and reports failure only when that old pair is what is on disk; a
// save reported as done has left the new pair. A kill or a crash at any
// moment leaves the old pair, the new pair, or at worst a level (old or
// new) without a thumbnail - never an empty, cut-short or mismatched pair.
//
// The order that gives it: both new files are written to temporary files
// beside their final names and flushed to disk; the old pair is kept
// reachable under backup names (hard links, or copies where the file system
// has none); then the old thumbnail is removed, the level renamed into
// place and the new thumbnail renamed into place. When any of those steps
// fails, the backups are renamed back over the final names, so the old pair
// returns; after the last step the backups are removed. Temporary and
// backup files left by a kill are named like mkstemp's files and removed by
// the next save into the slot (remove_stale_temps).
//
// Every level the game writes goes through here: the editor's saves, the
// built-in levels tools/levelgen makes (save_level_slot), and Level::save
// (write_file_atomic). In the browser the levels folder lives in memory and
// is copied to the page's storage after every save (see save_slot).
#ifndef SCRAWLIX_SLOTFILE_H_
#define SCRAWLIX_SLOTFILE_H_

#include <string>
#include <vector>

class Level;

// A level's thumbnail: width x height pixels (0xAARRGGBB), bottom row first
// (the frame as read back); no pixels for none.
struct Thumbnail {
    std::vector<unsigned int> pixels;
    int width = 0, height = 0;
};

// The folder of the level slots, relative to the working folder.
constexpr const char *levels_dir = "levels";

// The level file of slot `slot` in `dir`: "levels/level3.lvl" for slot 3.
// Its thumbnail is the same name with ".png" appended.
std::string slot_path(int slot, const char *dir = levels_dir);

// Writes level file bytes to `fname` and, when `thumb` is not null, the
// tw x th thumbnail as PNG to fname + ".png" (without one, an old thumbnail
// is removed: it would show another level). False when anything fails; the
// old files are then left as they were, and *why (if not null) says why in
// a few words (a folder standing at the level's or the thumbnail's name is
// named as such: "slot 1 is not a level file"). `step`, when not null, is
// called at each step of the save with the step's number (1 temporary level
// written, 2 temporary thumbnail written, 3 old pair kept under backup
// names, 4 old thumbnail removed, 5 level renamed, 6 thumbnail renamed, 7
// done, backups removed): the tests interrupt a save there.
bool save_slot(const char *fname, const std::vector<unsigned char> &level_bytes, const unsigned int *thumb, int tw,
               int th, std::string *why, void (*step)(int) = nullptr);

// The level's file (Level::to_bytes) and `thumb` into the slot file
// `fname`, by save_slot. A level that cannot be stored (over a limit) is not
// written and *why says which limit.
bool save_level_slot(const Level &level, const char *fname, const Thumbnail &thumb, std::string *why);

// Writes `bytes` to `fname` through a temporary file beside it, flushed to
// disk and renamed over `fname`. False on failure; `fname` is then as it
// was and the temporary file is gone.
bool write_file_atomic(const char *fname, const std::vector<unsigned char> &bytes);

// Makes the file system ready for the level writer; the start-up sequence
// calls it before anything is written. emscripten's C library starts with a
// umask of 0777, so 0666 & ~umask would leave saved levels unreadable (mode
// 0) and the slot dialog would call them unused: in the browser the umask
// becomes the usual 022. Elsewhere the player's umask stays as it is.
void prepare_level_storage();

// Removes temporary files a save into `fname` may have left behind when it
// was interrupted: regular files named fname + ".XXXXXX" or
// fname + ".png.XXXXXX" with six letters or digits, as mkstemp makes them.
void remove_stale_temps(const char *fname);

// ---- for tests ----

// The file system calls of a save that create, fill, flush, link, remove or
// rename a file.
enum class SlotCall { Create, Write, Fsync, Link, Unlink, Rename, SyncDir };

// A hook called before each such call with the call and the file it acts
// on (for Link and Rename the source): a non-zero return is an errno the
// call then fails with, without being made. Only tests install one (the
// game never calls slot_fault_hook_for_tests; null removes the hook).
using SlotFaultHook = int (*)(SlotCall call, const char *path);
void slot_fault_hook_for_tests(SlotFaultHook hook);

#endif
