#include "slotfile.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <qimra/image.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "level.h"

namespace {

// A few words for the player about a failed file operation.
std::string reason(int err)
{
    switch (err) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return "the disk is full";
    case EROFS:
    case EACCES:
    case EPERM: return "the levels folder is read-only";
    case ENOENT:
    case ENOTDIR: return "there is no levels folder";
    case 0: return "write error";
    default: return std::strerror(err);
    }
}

void split_path(const std::string &path, std::string *dir, std::string *base)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        *dir = ".";
        *base = path;
    } else {
        *dir = slash == 0 ? std::string("/") : path.substr(0, slash);
        *base = path.substr(slash + 1);
    }
}

void sync_dir(const std::string &path)
{
    std::string dir, base;
    split_path(path, &dir, &base);
    int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd != -1) {
        fsync(dfd);
        close(dfd);
    }
}

// A new empty temporary file fname + ".XXXXXX" with the usual permissions;
// its name in *tmp. False (errno set) on failure.
bool make_temp(const std::string &fname, std::string *tmp)
{
    std::vector<char> name(fname.begin(), fname.end());
    const char suffix[] = ".XXXXXX";
    name.insert(name.end(), suffix, suffix + sizeof suffix);
    int fd = mkstemp(name.data());
    if (fd == -1) {
        return false;
    }
    // mkstemp makes the file private; give it the usual permissions
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    close(fd);
    *tmp = name.data();
    return true;
}

// Flushes a written file to disk. False (errno set) on failure.
bool sync_file(const std::string &name)
{
    int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd == -1) {
        return false;
    }
    int err = fsync(fd) == 0 ? 0 : errno;
    close(fd);
    errno = err;
    return err == 0;
}

// Writes bytes to a new temporary file beside fname and flushes it.
bool write_temp(const std::string &fname, const std::vector<unsigned char> &bytes, std::string *tmp)
{
    if (!make_temp(fname, tmp)) {
        return false;
    }
    int fd = open(tmp->c_str(), O_WRONLY | O_TRUNC | O_NONBLOCK | O_CLOEXEC);
    if (fd == -1) {
        return false;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            int err = n < 0 ? errno : ENOSPC;
            close(fd);
            errno = err;
            return false;
        }
        done += (size_t)n;
    }
    int err = fsync(fd) == 0 ? 0 : errno;
    if (close(fd) != 0 && err == 0) {
        err = errno;
    }
    errno = err;
    return err == 0;
}

// Writes the thumbnail as PNG to a new temporary file and flushes it.
bool write_thumb_temp(const std::string &fname, const unsigned int *thumb, int tw, int th, std::string *tmp)
{
    if (!make_temp(fname, tmp)) {
        return false;
    }
    errno = 0;
    if (save_image(tmp->c_str(), const_cast<unsigned int *>(thumb), tw, th, QIMRA_FMT_PNG) != 0) {
        if (errno == 0) {
            errno = EIO;
        }
        return false;
    }
    return sync_file(*tmp);
}

// In the browser levels/ lives in memory until it is copied to the page's
// persistent storage (web/pre.js); asked after every save.
void levels_changed()
{
#ifdef __EMSCRIPTEN__
    EM_ASM(if (Module.scrawlixLevelsChanged) Module.scrawlixLevelsChanged(););
#endif
}

bool write_slot_files(const char *fname, const std::vector<unsigned char> &level_bytes, const unsigned int *thumb,
                      int tw, int th, std::string *why, void (*step)(int));

bool is_temp_suffix(const char *s)
{
    if (std::strlen(s) != 6) {
        return false;
    }
    for (int i = 0; i < 6; i++) {
        if (!std::isalnum((unsigned char)s[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string slot_path(int slot, const char *dir) { return std::string(dir) + "/level" + std::to_string(slot) + ".lvl"; }

void remove_stale_temps(const char *fname)
{
    std::string dir, base;
    split_path(fname, &dir, &base);
    const std::string level_prefix = base + ".";
    const std::string thumb_prefix = base + ".png.";

    DIR *d = opendir(dir.c_str());
    if (!d) {
        return;
    }
    std::vector<std::string> stale;
    while (struct dirent *e = readdir(d)) {
        const char *name = e->d_name;
        bool ours = false;
        if (std::strncmp(name, thumb_prefix.c_str(), thumb_prefix.size()) == 0) {
            ours = is_temp_suffix(name + thumb_prefix.size());
        }
        if (!ours && std::strncmp(name, level_prefix.c_str(), level_prefix.size()) == 0) {
            ours = is_temp_suffix(name + level_prefix.size());
        }
        if (ours) {
            stale.push_back(dir + "/" + name);
        }
    }
    closedir(d);
    for (const std::string &path : stale) {
        struct stat st;
        if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            unlink(path.c_str());
        }
    }
}

bool save_slot(const char *fname, const std::vector<unsigned char> &level_bytes, const unsigned int *thumb, int tw,
               int th, std::string *why, void (*step)(int))
{
    const bool ok = write_slot_files(fname, level_bytes, thumb, tw, th, why, step);
    levels_changed();  // whatever happened: a failed save may have changed the pair
    return ok;
}

bool save_level_slot(const Level &level, const char *fname, const Thumbnail &thumb, std::string *why)
{
    std::vector<unsigned char> bytes;
    if (!level.to_bytes(&bytes)) {
        if (why) {
            const char *problem = level.get_totals().problem();
            *why = problem ? problem : "the level cannot be stored";
        }
        levels_changed();
        return false;
    }
    return save_slot(fname, bytes, thumb.pixels.empty() ? nullptr : thumb.pixels.data(), thumb.width, thumb.height,
                     why);
}

bool write_file_atomic(const char *fname, const std::vector<unsigned char> &bytes)
{
    std::string tmp;
    if (!write_temp(fname, bytes, &tmp)) {
        if (!tmp.empty()) {
            unlink(tmp.c_str());
        }
        return false;
    }
    if (std::rename(tmp.c_str(), fname) != 0) {
        unlink(tmp.c_str());
        return false;
    }
    sync_dir(fname);  // makes the rename itself durable (best effort)
    return true;
}

void prepare_level_storage()
{
#ifdef __EMSCRIPTEN__
    umask(022);
#endif
}

namespace {

bool write_slot_files(const char *fname, const std::vector<unsigned char> &level_bytes, const unsigned int *thumb,
                      int tw, int th, std::string *why, void (*step)(int))
{
    auto step_done = [step](int n) {
        if (step) {
            step(n);
        }
    };
    const std::string level_name = fname;
    const std::string thumb_name = level_name + ".png";
    std::string level_tmp, thumb_tmp;

    remove_stale_temps(fname);

    auto fail = [&](int err) {
        if (!level_tmp.empty()) {
            unlink(level_tmp.c_str());
        }
        if (!thumb_tmp.empty()) {
            unlink(thumb_tmp.c_str());
        }
        if (why) {
            *why = reason(err);
        }
        return false;
    };

    if (!write_temp(level_name, level_bytes, &level_tmp)) {
        return fail(errno);
    }
    step_done(1);
    if (thumb && !write_thumb_temp(thumb_name, thumb, tw, th, &thumb_tmp)) {
        return fail(errno);
    }
    step_done(2);

    // From here on the old pair is taken apart: first its picture, so that
    // no moment shows a level beside another level's thumbnail.
    if (unlink(thumb_name.c_str()) != 0 && errno != ENOENT) {
        return fail(errno);
    }
    step_done(3);
    if (std::rename(level_tmp.c_str(), level_name.c_str()) != 0) {
        return fail(errno);
    }
    level_tmp.clear();
    step_done(4);
    if (thumb && std::rename(thumb_tmp.c_str(), thumb_name.c_str()) != 0) {
        // the new level stands without its thumbnail
        return fail(errno);
    }
    thumb_tmp.clear();
    step_done(5);
    sync_dir(level_name);
    step_done(6);
    return true;
}

}  // namespace
