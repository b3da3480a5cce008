// The built-in levels: chapters of levels of rising difficulty that ship
// read-only with the game's data ("data/levels/<key>.lvl", each with its
// thumbnail "data/levels/<key>.lvl.png"), in the level file format. The
// table below is the one list of them; the files are made from it at build
// time.
#ifndef SCRAWLIX_CAMPAIGN_H
#define SCRAWLIX_CAMPAIGN_H

#include <string>

struct CampaignLevel {
    // Stable identity: the file's stem and the key progress is kept under
    // (never reused for another level, so a reordering keeps progress).
    const char *key;
    const char *name;  // shown in the level select and while playing
    const char *hint;  // one line: what to do
    int chapter;       // 0-based, see campaign_chapter_name
    int par_ms;        // par time of a good winning run, milliseconds
};

int campaign_chapter_count();
const char *campaign_chapter_name(int chapter);

// Levels in playing order (chapter by chapter).
int campaign_level_count();
// Level i, 0 <= i < campaign_level_count().
const CampaignLevel &campaign_level(int i);
// Index of the level with this key, -1 for none.
int campaign_level_index(const char *key);
// "data/levels/<key>.lvl" (relative to the game's folder, like all data).
std::string campaign_level_path(int i);
// "data/levels/<key>.lvl.png".
std::string campaign_thumbnail_path(int i);

#endif
