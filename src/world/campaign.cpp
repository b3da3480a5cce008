// The built-in levels' table (see campaign.h).
#include "campaign.h"

#include "data_dir.h"

#include <cstring>

namespace {

// A level's chapter number indexes this array, so 2 means "falls and fakes". Inserting a name
// anywhere but at the end means renumbering the levels of the chapters after it.
const char *const chapters[] = {
    "first steps",
    "ups and downs",
    "falls and fakes",
    "there and back",
};

// In playing order. A key names the level's files under data/levels/ and
// the progress kept for it: never change or reuse one. Par is about 1.15
// times the scripted winning run of the tests, rounded up to a second, on
// the target where that run is slowest (a tumble can end differently on x86
// and on ARM).
const CampaignLevel levels[] = {
    {"walk", "a walk", "hold right to walk to the goal", 0, 9000},
    {"left", "back to the left", "the goal can be behind you: hold left", 0, 9000},
    {"step_down", "a step down", "walk off the edge: a fall does no harm", 0, 9000},
    {"bumps", "bumpy ground", "small bumps are walked over", 0, 11000},
    {"cracks", "mind the cracks", "narrow gaps between strokes are stepped across", 0, 10000},
    {"far", "further than the eye sees", "the view follows you: keep going right", 0, 25000},
    {"slope_up", "up a slope", "slopes are walked up", 1, 11000},
    {"slope_down", "down a slope", "slopes are walked down too", 1, 10000},
    {"stairs_up", "stairs", "steps lower than your knees are climbed", 1, 10000},
    {"stairs_down", "down the stairs", "steps down are taken one by one", 1, 9000},
    {"hill", "over the hill", "up one side and down the other", 1, 12000},
    {"valley", "a valley", "down into it and up out of it", 1, 11000},
    {"gap", "a hole in the floor", "a gap too wide to step over: you fall through it", 2, 9000},
    {"ledges", "ledge by ledge", "drop from each ledge to the next", 2, 10000},
    {"long_fall", "a long way down", "a long fall: get up and walk on", 2, 10000},
    {"bridge", "don't trust the dotted bridge", "dotted strokes are decoration: they are not ground", 2, 7000},
    {"fake_wall", "a wall of chalk dust", "decoration does not stop you either: walk through", 2, 10000},
    {"painted_floor", "the painted floor", "a dotted floor holds nothing up: the goal is below it", 2, 4000},
    {"well", "down the well", "walk in and let the well catch you", 2, 7000},
    {"there_and_back", "there and back again", "right down the stairs, then left underneath", 3, 19000},
    {"wall", "the long way round", "a wall too high to climb: try the other way", 3, 19000},
    {"zigzag", "zigzag", "right, then left, then right again... and left", 3, 45000},
    {"precise", "the right edge", "one edge drops onto a ledge, the other into nothing", 3, 5000},
    {"long_walk", "a long walk", "slopes, stairs and a crack on a long way right", 3, 33000},
    {"grand_tour", "the grand tour", "everything at once: find the way down", 3, 34000},
};

// Both counts follow from the array sizes, so a new row is picked up without further changes here.
const int chapter_count = (int)(sizeof chapters / sizeof chapters[0]);
const int level_count = (int)(sizeof levels / sizeof levels[0]);

}  // namespace

int campaign_chapter_count() { return chapter_count; }

const char *campaign_chapter_name(int chapter)
{
    // A number outside 0 to 3 gives an empty string, not null, so callers can print the result
    // unchecked.
    return chapter >= 0 && chapter < chapter_count ? chapters[chapter] : "";
}

int campaign_level_count() { return level_count; }

// Unlike the chapter name, i is not range-checked: a -1 from campaign_level_index must be caught
// before it is passed here. The reference points into the constant table and stays valid for the
// whole run.
const CampaignLevel &campaign_level(int i) { return levels[i]; }

int campaign_level_index(const char *key)
{
    // Exact, case-sensitive match in playing order; key must not be null, as strcmp reads it.
    // "left" fails against "walk" at 0 and returns 1. Were a key listed twice, the first row would
    // win.
    for (int i = 0; i < level_count; i++) {
        if (strcmp(levels[i].key, key) == 0) {
            return i;
        }
    }
    return -1;
}

// Needs a valid i, like campaign_level. Index 2 has the key "step_down", so data_path receives
// "levels/step_down.lvl". The explicit std::string is needed because + cannot join two plain
// character pointers.
std::string campaign_level_path(int i) { return data_path(std::string("levels/") + levels[i].key + ".lvl"); }

// Built on the level's path, so the thumbnail stays beside its level if that path changes.
std::string campaign_thumbnail_path(int i) { return campaign_level_path(i) + ".png"; }
