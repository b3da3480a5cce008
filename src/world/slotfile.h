// Saving a level into its slot: the level file and its thumbnail "%s.png"
// together. Both are written to temporary files beside their final names and
// flushed to disk before either replaces anything; then the old thumbnail is
// removed, the level renamed into place, and the new thumbnail renamed into
// place. A crash or a kill at any moment therefore leaves the old pair, the
// new pair, or at worst a level (old or new) without a thumbnail.
#ifndef SCRAWLIX_SLOTFILE_H_
#define SCRAWLIX_SLOTFILE_H_

#include <string>
#include <vector>

// The folder of the level slots, relative to the working folder.
constexpr const char *levels_dir = "levels";

// The level file of slot `slot` in `dir`: "levels/level3.lvl" for slot 3.
// Its thumbnail is the same name with ".png" appended.
std::string slot_path(int slot, const char *dir = levels_dir);

// Writes level file bytes to `fname` and, when `thumb` is not null, the
// tw x th thumbnail as PNG to fname + ".png" (without one, an old thumbnail
// is removed: it would show another level). False when anything fails; the
// old files are then left as they were, and *why (if not null) says why in
// a few words.
bool save_slot(const char *fname, const std::vector<unsigned char> &level_bytes, const unsigned int *thumb, int tw,
               int th, std::string *why);

// Removes temporary files a save into `fname` may have left behind when it
// was interrupted: regular files named fname + ".XXXXXX" or
// fname + ".png.XXXXXX" with six letters or digits, as mkstemp makes them.
void remove_stale_temps(const char *fname);

// For tests: a function called at each step of save_slot with the step's
// number (1 temporary level written, 2 temporary thumbnail written, 3 old
// thumbnail removed, 4 level renamed, 5 thumbnail renamed, 6 done); null
// for none.
void slot_save_test_hook(void (*hook)(int step));

#endif
