/*
 * Turns a Settings value into line-based text and back, and keeps that text on disk. Loading reads
 * the whole file, then parses it all or nothing; a file that fails to parse is renamed so its
 * content survives and the path is free again. Saving builds the full text, writes it to a
 * temporary file beside the target and renames that over it. Keys the parser does not know travel
 * along in the value, so a load followed by a save keeps them.
 */
#include "settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <safeopen/safeopen.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A null observer is allowed and means nobody follows the save.
void step_done(void (*observer)(int), int step)
{
    if (observer) {
        observer(step);
    }
}

const char *const magic = "scrawlix-settings ";
const size_t max_file = 64 * 1024;

// Takes plain digits only, so a sign or a space fails. The six-character limit keeps n at 999999
// or less, which cannot overflow; leading zeros count towards it. On failure *out keeps its value.
bool parse_int(const std::string &v, int lo, int hi, int *out)
{
    if (v.empty() || v.size() > 6) {
        return false;
    }
    int n = 0;
    for (char c : v) {
        if (c < '0' || c > '9') {
            return false;
        }
        n = n * 10 + (c - '0');
    }
    if (n < lo || n > hi) {
        return false;
    }
    *out = n;
    return true;
}

const char *const best_prefix = "best.";

// A level key: letters, digits, '_' and '-'.
bool valid_level_key(const std::string &k)
{
    if (k.empty() || k.size() > 64) {
        return false;
    }
    for (char c : k) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-')) {
            return false;
        }
    }
    return true;
}

// Nine digits give at most 999999999, which fits a 32-bit unsigned int.
bool parse_ms(const std::string &v, unsigned int *out)
{
    if (v.empty() || v.size() > 9) {
        return false;
    }
    unsigned int n = 0;
    for (char c : v) {
        if (c < '0' || c > '9') {
            return false;
        }
        n = n * 10 + (unsigned int)(c - '0');
    }
    *out = n;
    return true;
}

bool read_file(const char *fname, std::string *text, int *err)
{
    FILE *f = safeopen::open_read(fname, nullptr);
    if (!f) {
        *err = errno;
        return false;
    }
    char buf[4096];
    size_t got;
    // The size is tested before each append, so an oversized file ends up just past max_file,
    // enough for parse_settings to refuse it, without being read to its end.
    while ((got = fread(buf, 1, sizeof buf, f)) > 0 && text->size() <= max_file) {
        text->append(buf, got);
    }
    fclose(f);
    *err = 0;
    return true;
}

// Renames fname to fname + suffix (+ ".N" when taken); false when it cannot.
bool set_aside(const char *fname, const char *suffix, std::string *kept_as)
{
    for (int n = 0; n < 1000; n++) {
        std::string to = std::string(fname) + suffix;
        if (n > 0) {
            to += "." + std::to_string(n);
        }
        struct stat sb;
        // rename would replace an existing file, so only a name known to be absent is used. lstat
        // also sees a dangling symlink as taken, and any error other than ENOENT counts as taken
        // too.
        if (lstat(to.c_str(), &sb) == 0 || errno != ENOENT) {
            continue;
        }
        if (rename(fname, to.c_str()) == 0) {
            *kept_as = to;
            return true;
        }
        return false;
    }
    return false;
}

std::string dir_of(const std::string &path)
{
    const size_t slash = path.rfind('/');
    // "a/b" gives "a", "b" gives "." and "/b" gives "/".
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::string settings_text(const Settings &s)
{
    std::string t = std::string(magic) + std::to_string(settings_version) + "\n";
    t += "name=" + s.name + "\n";
    t += "color=" + std::to_string(s.color) + "\n";
    t += "volume=" + std::to_string(s.volume) + "\n";
    t += std::string("sound=") + (s.sound ? "on" : "off") + "\n";
    for (const auto &kv : s.best) {
        t += best_prefix + kv.first + "=" + std::to_string(std::min(kv.second, settings_best_max)) + "\n";
    }
    for (const auto &kv : s.other) {
        t += kv.first + "=" + kv.second + "\n";
    }
    return t;
}

bool parse_settings(const std::string &text, Settings *out, bool *newer)
{
    *newer = false;
    if (text.size() > max_file) {
        return false;
    }
    const size_t first_end = text.find('\n');
    if (first_end == std::string::npos || text.compare(0, strlen(magic), magic) != 0) {
        return false;
    }
    int version;
    if (!parse_int(text.substr(strlen(magic), first_end - strlen(magic)), 1, 999999, &version)) {
        return false;
    }
    // Decided from the header alone, before any body line is looked at, so a later format with a
    // different body is still reported as newer.
    if (version > settings_version) {
        *newer = true;
        return false;
    }
    // Filled locally and copied out only at the end: a refused text leaves *out untouched, and a
    // key absent from the text keeps its default.
    Settings s;
    size_t at = first_end + 1;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) {
            return false;  // the last line is cut short
        }
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        // Splits at the first '=', so a value may itself contain '='.
        const size_t eq = line.find('=');
        if (eq == std::string::npos || eq == 0) {
            return false;
        }
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        for (char c : line) {
            // Only printable ASCII passes; a carriage return from CRLF line ends therefore refuses
            // the whole text.
            if ((unsigned char)c < 0x20 || (unsigned char)c > 0x7e) {
                return false;
            }
        }
        if (key == "name") {
            if (value.size() > (size_t)settings_name_max) {
                return false;
            }
            s.name = value;
        } else if (key == "color") {
            if (!parse_int(value, 0, 99, &s.color)) {
                return false;
            }
        } else if (key == "volume") {
            if (!parse_int(value, 0, 10, &s.volume)) {
                return false;
            }
        } else if (key == "sound") {
            if (value != "on" && value != "off") {
                return false;
            }
            s.sound = value == "on";
        } else if (key.compare(0, strlen(best_prefix), best_prefix) == 0) {
            // A best time this version cannot read (another unit, a key
            // it would not write) is kept as it is, like an unknown key.
            unsigned int ms;
            const std::string level = key.substr(strlen(best_prefix));
            // For a repeated level the first time wins and later ones go to other. As
            // settings_text writes best before other, the next load picks the same one.
            if (valid_level_key(level) && parse_ms(value, &ms) && !s.best.count(level)) {
                s.best[level] = ms;
            } else {
                s.other.emplace_back(key, value);
            }
        } else {
            s.other.emplace_back(key, value);
        }
    }
    *out = s;
    return true;
}

SettingsRead load_settings(const char *fname, Settings *s, std::string *kept_as)
{
    *s = Settings();
    std::string text;
    int err;
    if (!read_file(fname, &text, &err)) {
        if (err == ENOENT) {
            return SettingsRead::Missing;
        }
        // There but unreadable: leave it alone and do not write over it.
        return SettingsRead::Blocked;
    }
    bool newer;
    if (parse_settings(text, s, &newer)) {
        return SettingsRead::Read;
    }
    *s = Settings();
    if (!set_aside(fname, newer ? ".newer" : ".damaged", kept_as)) {
        return SettingsRead::Blocked;
    }
    return newer ? SettingsRead::Newer : SettingsRead::Damaged;
}

bool save_settings(const char *fname, const Settings &s, std::string *why, void (*step)(int))
{
    const std::string dir = dir_of(fname);
    // Makes only the last directory level; a missing parent is an error.
    if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) {
        *why = std::string("cannot make ") + dir + ": " + strerror(errno);
        return false;
    }
    std::string tmp = std::string(fname) + ".XXXXXX";
    // The temporary file sits in the target's directory because rename cannot cross file systems.
    // mkstemp fills in the X's in place.
    const int fd = mkstemp(&tmp[0]);
    if (fd < 0) {
        *why = std::string("cannot write: ") + strerror(errno);
        return false;
    }
    const std::string text = settings_text(s);
    size_t done = 0;
    int err = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            err = errno;
            break;
        }
        done += (size_t)n;
    }
    // Data must reach the disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    if (!err && fsync(fd) != 0) {
        err = errno;
    }
    // Closes after a failed write too, but the first error is the one reported.
    if (close(fd) != 0 && !err) {
        err = errno;
    }
    // mkstemp creates the file readable by its owner only.
    if (!err && chmod(tmp.c_str(), 0644) != 0) {
        err = errno;
    }
    if (err) {
        unlink(tmp.c_str());
        *why = std::string("cannot write: ") + strerror(err);
        return false;
    }
    step_done(step, 1);
    if (rename(tmp.c_str(), fname) != 0) {
        // Saved first, since unlink may change errno.
        err = errno;
        unlink(tmp.c_str());
        *why = std::string("cannot write: ") + strerror(err);
        return false;
    }
    step_done(step, 2);
    // Syncing the directory makes the rename itself durable. The new file is already in place by
    // now, so a failure here does not fail the save.
    const int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (dfd >= 0) {
        fsync(dfd);
        close(dfd);
    }
    step_done(step, 3);
    return true;
}
