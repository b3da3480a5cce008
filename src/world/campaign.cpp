// The built-in levels' table (see campaign.h).
#include "campaign.h"

#include "data_dir.h"

#include <cstring>

namespace {

const char *const chapters[] = {
    "first steps",
};

// Placeholder list until the full campaign lands; keys name files under
// data/levels/.
const CampaignLevel levels[] = {
    {"walk", "a walk", "hold right to walk to the goal", 0, 5000},
};

const int chapter_count = (int)(sizeof chapters / sizeof chapters[0]);
const int level_count = (int)(sizeof levels / sizeof levels[0]);

}  // namespace

int campaign_chapter_count() { return chapter_count; }

const char *campaign_chapter_name(int chapter)
{
    return chapter >= 0 && chapter < chapter_count ? chapters[chapter] : "";
}

int campaign_level_count() { return level_count; }

const CampaignLevel &campaign_level(int i) { return levels[i]; }

int campaign_level_index(const char *key)
{
    for (int i = 0; i < level_count; i++) {
        if (strcmp(levels[i].key, key) == 0) {
            return i;
        }
    }
    return -1;
}

std::string campaign_level_path(int i) { return data_path(std::string("levels/") + levels[i].key + ".lvl"); }

std::string campaign_thumbnail_path(int i) { return campaign_level_path(i) + ".png"; }
