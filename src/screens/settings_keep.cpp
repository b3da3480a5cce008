/*
 * Keeps the player's settings and best times in one record, kept, and ties it to the settings
 * file. Loading fills the record and hands name, colour and sound to the modules that hold the
 * live values. Saving collects those values again, turns the record into text and writes the file
 * only when the text differs from kept_text. Best times live in the record itself and go out
 * through the same save. The load has to come before the first save.
 */
#include "settings_keep.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "message.h"
#include "options.h"
#include "settings.h"
#include "slotfile.h"
#include "sdlglut.h"
#include "sound.h"

namespace {

Settings kept;
std::string kept_text;
bool blocked;
std::string notice;

}  // namespace

void settings_keep_load()
{
    // A save cut short by a crash leaves its temporary file behind.
    remove_stale_temps(settings_path);
    std::string kept_as;
    const SettingsRead r = load_settings(settings_path, &kept, &kept_as);
    blocked = r == SettingsRead::Blocked;
    kept_text = r == SettingsRead::Read ? settings_text(kept) : "";
    // settings_keep_save reads these values back, so one left out here would be overwritten in the
    // file by its module's own default.
    options_set_player(kept.name.c_str(), kept.color);
    set_sound_volume(kept.volume);
    set_sound_on(kept.sound);
    switch (r) {
    case SettingsRead::Damaged: notice = "settings damaged: kept aside,\nback to the defaults"; break;
    case SettingsRead::Newer: notice = "settings from a newer version:\nkept aside, back to the defaults"; break;
    case SettingsRead::Blocked: notice = "settings cannot be read:\nthey will not be changed"; break;
    default: notice.clear(); return;
    }
    fprintf(stderr, "scrawlix: %s: %s%s\n", settings_path,
            r == SettingsRead::Blocked ? "cannot be read, left as it is" : "set aside as ", kept_as.c_str());
    show_message(notice.c_str(), 5000, -1);
}

void settings_keep_save()
{
    if (blocked) {
        return;
    }
    kept.name = get_player_name();
    kept.color = get_player_color();
    kept.volume = sound_volume();
    kept.sound = sound_on();
    const std::string text = settings_text(kept);
    if (text == kept_text) {
        return;
    }
    std::string why;
    if (!save_settings(settings_path, kept, &why)) {
        fprintf(stderr, "scrawlix: failed to save the settings: %s\n", why.c_str());
        const std::string msg = "failed to save settings\n" + why;
        show_message(msg.c_str(), 3000, -1);
        return;
    }
    // Updated only after a successful write, so a failed save is tried again at the next call.
    kept_text = text;
#ifdef __EMSCRIPTEN__
    EM_ASM(if (Module.scrawlixLevelsChanged) Module.scrawlixLevelsChanged(););
#endif
}

long progress_best(const char *key)
{
    const auto it = kept.best.find(key);
    return it == kept.best.end() ? -1 : (long)it->second;
}

bool progress_record(const char *key, unsigned int ms)
{
    // Clamped before the comparison, so the stored and the new time share one limit. An equal time
    // is no new best: against 42000, 42000 returns false and 41900 is recorded.
    ms = std::min(ms, settings_best_max);
    const auto it = kept.best.find(key);
    if (it != kept.best.end() && it->second <= ms) {
        return false;
    }
    kept.best[key] = ms;
    // A line of the same key this version could not read gives way.
    const std::string line_key = std::string("best.") + key;
    auto &other = kept.other;
    other.erase(std::remove_if(other.begin(), other.end(), [&](const auto &kv) { return kv.first == line_key; }),
                other.end());
    settings_keep_save();
    return true;
}

bool settings_notice_showing()
{
    const char *m = message_text();
    // Any later message replaces the text, so comparing it tells the load's notice from another
    // screen's message.
    return !notice.empty() && m && notice == m && message_alpha_at((unsigned int)glutGet(GLUT_ELAPSED_TIME)) >= 0;
}
