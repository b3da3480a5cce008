// Saving a level into its slot: the level file and its thumbnail "%s.png"
// together. Both are written to temporary files beside their final names and
// flushed to disk before either replaces anything; then the old thumbnail is
// removed, the level renamed into place, and the new thumbnail renamed into
// place. A crash or a kill at any moment therefore leaves the old pair, the
// new pair, or at worst a level (old or new) without a thumbnail.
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
// a few words. `step`, when not null, is called at each step of the save
// with the step's number (1 temporary level written, 2 temporary thumbnail
// written, 3 old thumbnail removed, 4 level renamed, 5 thumbnail renamed,
// 6 done): the tests interrupt a save there.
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

#endif
