#include "slotfile.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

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

SlotFaultHook fault_hook = nullptr;

// The errno a test makes the call fail with, 0 to make it.
int injected(SlotCall call, const std::string &path) { return fault_hook ? fault_hook(call, path.c_str()) : 0; }

int fs_rename(const std::string &from, const std::string &to)
{
    if (int err = injected(SlotCall::Rename, from)) {
        errno = err;
        return -1;
    }
    return std::rename(from.c_str(), to.c_str());
}

int fs_link(const std::string &from, const std::string &to)
{
    if (int err = injected(SlotCall::Link, from)) {
        errno = err;
        return -1;
    }
    return link(from.c_str(), to.c_str());
}

int fs_unlink(const std::string &name)
{
    if (int err = injected(SlotCall::Unlink, name)) {
        errno = err;
        return -1;
    }
    return unlink(name.c_str());
}

int fs_fsync(int fd, const std::string &name)
{
    if (int err = injected(SlotCall::Fsync, name)) {
        errno = err;
        return -1;
    }
    return fsync(fd);
}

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
    case EISDIR: return "a folder stands in the way";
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
    if (injected(SlotCall::SyncDir, dir) != 0) {
        return;
    }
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
    if (int err = injected(SlotCall::Create, fname)) {
        errno = err;
        return false;
    }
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
    int err = fs_fsync(fd, name) == 0 ? 0 : errno;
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
    if (int err = injected(SlotCall::Write, *tmp)) {
        errno = err;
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
    int err = fs_fsync(fd, *tmp) == 0 ? 0 : errno;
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
    if (int err = injected(SlotCall::Write, *tmp)) {
        errno = err;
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

void slot_fault_hook_for_tests(SlotFaultHook hook) { fault_hook = hook; }

bool write_file_atomic(const char *fname, const std::vector<unsigned char> &bytes)
{
    std::string tmp;
    if (!write_temp(fname, bytes, &tmp)) {
        if (!tmp.empty()) {
            unlink(tmp.c_str());
        }
        return false;
    }
    if (fs_rename(tmp, fname) != 0) {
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

// What the player calls the slot file `path`: "slot 3" for ".../level2.lvl",
// else the file's own name.
std::string slot_label(const std::string &path)
{
    std::string dir, base;
    split_path(path, &dir, &base);
    int n = -1, end = 0;
    if (std::sscanf(base.c_str(), "level%d.lvl%n", &n, &end) == 1 && (size_t)end == base.size() && n >= 0 && n < 1000) {
        return "slot " + std::to_string(n + 1);
    }
    return base;
}

// A name beside `path` that looks like a temporary file of mkstemp's
// (path + ".XXXXXX"), different on each call.
std::string backup_name(const std::string &path)
{
    static unsigned long seq;
    const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned long x = (unsigned long)getpid() * 2654435761ul + (unsigned long)time(nullptr) * 40503ul + ++seq * 97ul;
    std::string name = path + ".";
    for (int i = 0; i < 6; i++) {
        name += letters[x % 62];
        x = x / 62 + (unsigned long)i * 7919ul;
    }
    return name;
}

// Copies the regular file `path` to a new temporary file beside it, flushed
// to disk. False (errno set) on failure.
bool copy_to_temp(const std::string &path, std::string *copy)
{
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd == -1) {
        return false;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        errno = EINVAL;
        return false;
    }
    std::vector<unsigned char> bytes;
    unsigned char buf[65536];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            int err = errno;
            close(fd);
            errno = err;
            return false;
        }
        if (n == 0) {
            break;
        }
        bytes.insert(bytes.end(), buf, buf + n);
    }
    close(fd);
    return write_temp(path, bytes, copy);
}

// Keeps the file `path` reachable under a backup name (in *backup) while
// `path` itself is replaced or removed: a second hard link to it, or where
// the file system has none a flushed copy. False (errno set) on failure;
// nothing is then left behind.
bool keep_backup(const std::string &path, std::string *backup)
{
    int err = 0;
    for (int attempt = 0; attempt < 64; attempt++) {
        std::string name = backup_name(path);
        if (fs_link(path, name) == 0) {
            *backup = name;
            return true;
        }
        err = errno;
        if (err != EEXIST) {
            break;
        }
    }
    if (copy_to_temp(path, backup)) {
        return true;
    }
    err = errno;
    if (!backup->empty()) {
        unlink(backup->c_str());
        backup->clear();
    }
    errno = err;
    return false;
}

// What stands at `path`: 0 nothing, 1 a folder, 2 anything else.
int what_is_at(const std::string &path)
{
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) {
        return 0;
    }
    return S_ISDIR(st.st_mode) ? 1 : 2;
}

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

    remove_stale_temps(fname);

    // A folder at either name cannot be replaced by a file: say so before
    // anything is touched.
    const int level_there = what_is_at(level_name), thumb_there = what_is_at(thumb_name);
    if (level_there == 1 || thumb_there == 1) {
        if (why) {
            *why = level_there == 1 ? slot_label(level_name) + " is not a level file"
                                    : slot_label(level_name) + "'s thumbnail is not a picture file";
        }
        return false;
    }

    std::string level_tmp, thumb_tmp;        // the new files until renamed into place
    std::string level_backup, thumb_backup;  // the old files while the new ones go in
    bool thumb_removed = false, level_replaced = false;

    // Puts the old pair back and removes the new files; false when the old
    // pair could not be restored.
    auto roll_back = [&]() {
        bool restored = true;
        if (level_replaced) {
            int r = level_backup.empty() ? fs_unlink(level_name) : fs_rename(level_backup, level_name);
            if (r == 0) {
                level_backup.clear();
            } else {
                restored = false;
            }
        }
        if (thumb_removed && !thumb_backup.empty()) {
            if (fs_rename(thumb_backup, thumb_name) == 0) {
                thumb_backup.clear();
            } else {
                restored = false;
            }
        }
        for (std::string *tmp : {&level_tmp, &thumb_tmp}) {
            if (!tmp->empty()) {
                unlink(tmp->c_str());
            }
        }
        if (restored) {
            // unchanged old files: their second names go
            for (std::string *b : {&level_backup, &thumb_backup}) {
                if (!b->empty()) {
                    unlink(b->c_str());
                }
            }
        }
        return restored;
    };
    auto fail = [&](int err) {
        const bool restored = roll_back();
        if (why) {
            *why = reason(err);
            if (!restored) {
                // the backups stay on disk (until the next save into the slot)
                *why += "\nand the old level could not be put back";
            }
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

    // The old pair stays reachable until the new one is complete.
    if (level_there && !keep_backup(level_name, &level_backup)) {
        return fail(errno);
    }
    if (thumb_there && !keep_backup(thumb_name, &thumb_backup)) {
        return fail(errno);
    }
    step_done(3);

    // The old picture goes first, so that no moment shows a level beside
    // another level's thumbnail.
    if (thumb_there) {
        if (fs_unlink(thumb_name) != 0 && errno != ENOENT) {
            return fail(errno);
        }
        thumb_removed = true;
    }
    step_done(4);
    if (fs_rename(level_tmp, level_name) != 0) {
        return fail(errno);
    }
    level_tmp.clear();
    level_replaced = true;
    step_done(5);
    if (thumb) {
        if (fs_rename(thumb_tmp, thumb_name) != 0) {
            return fail(errno);
        }
        thumb_tmp.clear();
    }
    step_done(6);
    sync_dir(level_name);  // makes the renames durable (best effort)
    // The new pair stands; the old one's second names go. One that cannot
    // be removed is cleared away by the next save.
    for (const std::string &b : {level_backup, thumb_backup}) {
        if (!b.empty()) {
            fs_unlink(b);
        }
    }
    step_done(7);
    return true;
}

}  // namespace
