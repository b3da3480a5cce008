// The player's settings, kept between runs in one small text file beside the
// level slots (levels/settings.txt): a first line "scrawlix-settings N" (N
// the format's version), then one "key=value" per line. Keys this version
// does not know are kept as they were and written back, so a later version
// can add keys (progress, best times) without a new format; a file that
// says it is of a newer version than this one is not read at all.
//
// Written like a level slot: a temporary file beside it, flushed to disk,
// renamed over the old one, the folder flushed. A crash or a kill at any
// moment leaves the old file or the new one, whole.
#ifndef SCRAWLIX_SETTINGS_H
#define SCRAWLIX_SETTINGS_H

#include <map>
#include <string>
#include <utility>
#include <vector>

constexpr int settings_version = 1;
constexpr const char *settings_path = "levels/settings.txt";
constexpr int settings_name_max = 15;  // characters of the player's name
// The longest time kept as a best time (ms): a bit over 11 days.
constexpr unsigned int settings_best_max = 999999999;

struct Settings {
    std::string name = "player 1";
    int color = 2;   // palette index
    int volume = 7;  // 0 .. 10
    bool sound = true;
    // Progress: the best time (ms) of each built-in level finished, by the
    // level's key (letters, digits, '_', '-'); lines "best.<key>=<ms>",
    // written after the four above. A level without one is not finished
    // yet. A "best." line that is not that is kept among the other lines.
    std::map<std::string, unsigned int> best;
    // Lines with keys this version does not know, in the file's order.
    std::vector<std::pair<std::string, std::string>> other;
};

enum class SettingsRead {
    Missing,  // no file: the defaults
    Read,     // read
    Damaged,  // not a settings file, or a broken one: set aside, defaults
    Newer,    // written by a newer version: set aside, defaults
    Blocked   // damaged or newer and could not be set aside: defaults, and
              // the file must not be written over
};

// Reads `fname` into *s (the defaults where the file says nothing). A
// damaged or newer file is renamed to fname + ".damaged" or ".newer" (with
// ".1", ".2", ... when that name is taken: nothing is ever overwritten or
// deleted); *kept_as gets the name it was given.
SettingsRead load_settings(const char *fname, Settings *s, std::string *kept_as);

// The file's text for the settings (and what parse_settings reads back).
std::string settings_text(const Settings &s);
// Reads a file's text; false for a damaged one, *newer set for a newer one.
bool parse_settings(const std::string &text, Settings *s, bool *newer);

// Writes the settings atomically (see above), making the folder if needed.
// False, and *why in a few words, when it fails: the old file is then as it
// was. `step`, when not null, is called at each step (1 temporary file
// written and flushed, 2 renamed into place, 3 done): the tests interrupt a
// save there.
bool save_settings(const char *fname, const Settings &s, std::string *why, void (*step)(int) = nullptr);

#endif
