// Opening the files the program reads and writes without ever waiting on
// them: every open is non-blocking and only regular files are taken, so a
// FIFO, a device or a directory put where a data file, a level, an image or
// the settings belong is refused at once instead of hanging the program.
//
// The lowest layer that opens files (the image library) links this module;
// the game's subsystems use it for their own files. Failures return -1,
// null or false and say why in *why (when given), in words that follow the
// file's name in a message: "is not a regular file", "cannot be opened: No
// such file or directory", "is larger than 16777216 bytes". errno is kept
// as the failing call left it (EINVAL for a file that is not regular).
#ifndef SAFEOPEN_SAFEOPEN_H
#define SAFEOPEN_SAFEOPEN_H

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace safeopen {

// A descriptor open for reading (close-on-exec, blocking again once the file
// is known to be regular), or -1.
int open_read_fd(const char *fname, std::string *why);

// The same as a binary stdio stream, or null.
FILE *open_read(const char *fname, std::string *why);

// Creates or truncates fname for writing (permissions 0666 less the umask)
// and returns a binary stdio stream, or null. An existing file that is not
// regular is refused without being written to.
FILE *open_write(const char *fname, std::string *why);

// The whole of a regular file of at most max_bytes bytes; a larger one is
// refused without being read further.
bool read_all(const char *fname, size_t max_bytes, std::vector<unsigned char> *out, std::string *why);

}  // namespace safeopen

#endif
