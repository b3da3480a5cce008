// The data folder (see data_dir.h).
#include "data_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#ifndef SCRAWLIX_INSTALLED_DATA_FROM_PROGRAM
// Must be a string literal without a leading slash, because data_dir_candidates joins it to the
// literal "/" at compile time. With this default a program in /usr/lib/scrawlix gets
// /usr/share/scrawlix/data.
#define SCRAWLIX_INSTALLED_DATA_FROM_PROGRAM "../../share/scrawlix/data"
#endif

namespace {

std::string current = "data";

// stat follows symbolic links, so a link to a folder counts; a missing path or a failed stat gives
// false.
bool is_dir(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool is_file(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// "a/b/../c" -> "a/c" where b is a real folder: the names the messages show
// stay short. Falls back to the name as given.
std::string tidy(const std::string &path)
{
    char buf[PATH_MAX];
    if (realpath(path.c_str(), buf)) {
        return buf;
    }
    return path;
}

}  // namespace

const std::string &data_dir() { return current; }

void set_data_dir(const std::string &dir) { current = dir.empty() ? std::string("data") : dir; }

std::string data_path(const std::string &name) { return current + "/" + name; }

std::string program_dir()
{
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) {
        return "";
    }
    // readlink writes no terminating null, so the string is built from the returned length n.
    std::string exe(buf, (size_t)n);
    const size_t slash = exe.rfind('/');
    if (slash == std::string::npos) {
        return "";
    }
    // A program directly in the root folder, such as /scrawlix, gives "/", since the empty string
    // already means unknown.
    return slash == 0 ? std::string("/") : exe.substr(0, slash);
}

std::vector<std::string> data_dir_candidates(const std::string &exe_dir)
{
    if (exe_dir.empty()) {
        return {};
    }
    return {exe_dir + "/data", exe_dir + "/../data", exe_dir + "/" SCRAWLIX_INSTALLED_DATA_FROM_PROGRAM};
}

std::string find_data_dir(const std::string &work, const std::vector<std::string> &candidates, const std::string &probe)
{
    std::string own = work.empty() || work == "." ? std::string("data") : work + "/data";
    if (is_dir(own)) {
        return own;
    }
    for (const std::string &c : candidates) {
        std::string file = c;
        file += "/";
        file += probe;
        if (is_file(file)) {
            // Shortened only once the probe is found: /opt/game/src/../data comes back as
            // /opt/game/data.
            return tidy(c);
        }
    }
    return "";
}
