// Non-blocking, regular-files-only opening.
#include "safeopen/safeopen.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace safeopen {

namespace {

void say(std::string *why, const std::string &text)
{
    if (why) {
        *why = text;
    }
}

// Opens with O_NONBLOCK, so that neither a FIFO without a partner nor a
// device waits; keeps the descriptor only for a regular file and then makes
// it blocking again for ordinary reads and writes.
int open_regular(const char *fname, int flags, std::string *why)
{
    if (!fname) {
        errno = EINVAL;
        say(why, "cannot be opened: no file name");
        return -1;
    }
    int fd;
    do {
        fd = open(fname, flags | O_NONBLOCK | O_CLOEXEC, 0666);
    } while (fd == -1 && errno == EINTR);
    if (fd == -1) {
        // A FIFO without a reader refuses a non-blocking open for writing
        // (ENXIO), a directory any open for writing (EISDIR): say what
        // stands there rather than the system's words for it.
        const int err = errno;
        struct stat st;
        if ((err == ENXIO || err == EISDIR) && stat(fname, &st) == 0 && !S_ISREG(st.st_mode)) {
            say(why, "is not a regular file");
            errno = EINVAL;
            return -1;
        }
        say(why, std::string("cannot be opened: ") + std::strerror(err));
        errno = err;
        return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        const int err = errno;
        say(why, std::string("cannot be opened: ") + std::strerror(err));
        close(fd);
        errno = err;
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        say(why, "is not a regular file");
        close(fd);
        errno = EINVAL;
        return -1;
    }
    const int fl = fcntl(fd, F_GETFL);
    if (fl == -1 || fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) == -1) {
        const int err = errno;
        say(why, std::string("cannot be opened: ") + std::strerror(err));
        close(fd);
        errno = err;
        return -1;
    }
    return fd;
}

FILE *stream(int fd, const char *mode, std::string *why)
{
    if (fd == -1) {
        return nullptr;
    }
    FILE *fp = fdopen(fd, mode);
    if (!fp) {
        const int err = errno;
        say(why, std::string("cannot be opened: ") + std::strerror(err));
        close(fd);
        errno = err;
    }
    return fp;
}

}  // namespace

int open_read_fd(const char *fname, std::string *why) { return open_regular(fname, O_RDONLY, why); }

FILE *open_read(const char *fname, std::string *why) { return stream(open_read_fd(fname, why), "rb", why); }

FILE *open_write(const char *fname, std::string *why)
{
    // Not O_TRUNC in the open: a device or FIFO must not see any effect of
    // being named; a regular file is cut once it is known to be one.
    const int fd = open_regular(fname, O_WRONLY | O_CREAT, why);
    if (fd != -1 && ftruncate(fd, 0) != 0) {
        const int err = errno;
        say(why, std::string("cannot be written: ") + std::strerror(err));
        close(fd);
        errno = err;
        return nullptr;
    }
    return stream(fd, "wb", why);
}

bool read_all(const char *fname, size_t max_bytes, std::vector<unsigned char> *out, std::string *why)
{
    out->clear();
    const int fd = open_read_fd(fname, why);
    if (fd == -1) {
        return false;
    }
    unsigned char buf[4096];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            const int err = errno;
            say(why, std::string("cannot be read: ") + std::strerror(err));
            close(fd);
            out->clear();
            errno = err;
            return false;
        }
        if (n == 0) {
            break;
        }
        if (out->size() + size_t(n) > max_bytes) {
            say(why, "is larger than " + std::to_string(max_bytes) + " bytes");
            close(fd);
            out->clear();
            errno = EFBIG;
            return false;
        }
        out->insert(out->end(), buf, buf + n);
    }
    close(fd);
    return true;
}

}  // namespace safeopen
