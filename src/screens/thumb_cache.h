// Level thumbnails kept decoded between the screens that show them (the slot
// dialog, the level select): each thumbnail file is decoded into a texture
// once and reused while the file stays the same one - same path, size,
// modification time, inode and device. A file changed since (saved again,
// replaced) is decoded anew; a file gone drops its texture.
#ifndef SCRAWLIX_THUMB_CACHE_H_
#define SCRAWLIX_THUMB_CACHE_H_

#include <cstdint>
#include <string>

// What tells one version of a file from another.
struct FileIdentity {
    uint64_t dev = 0, ino = 0;
    int64_t size = 0;
    int64_t mtime_sec = 0, mtime_nsec = 0;

    bool operator==(const FileIdentity &o) const
    {
        return dev == o.dev && ino == o.ino && size == o.size && mtime_sec == o.mtime_sec && mtime_nsec == o.mtime_nsec;
    }
    bool operator!=(const FileIdentity &o) const { return !(*this == o); }
};

// The identity of the file at path; false when there is none (or it cannot
// be looked at).
bool file_identity(const char *path, FileIdentity *id);

// The texture of the thumbnail file at path, 0 when there is no such file or
// it is not an image that decodes (that answer is kept too: a broken file is
// not decoded again until it changes). The texture stays the cache's: it
// lives until the file changes or goes, or the cache makes room (it keeps at
// most thumb_cache_capacity thumbnails, dropping the one used longest ago).
unsigned int thumb_texture(const char *path);

// The same without decoding: true, and *tex, when the cache holds the
// answer for the file as it is now (0 too when there is no such file);
// false when thumb_texture would have to decode it.
bool thumb_kept(const char *path, unsigned int *tex);

// Decodes the thumbnail file at path without making its texture yet: the
// next thumb_texture(path) of the same file (and not changed since) makes
// it from the decoded pixels. A screen decodes in one frame and shows the
// texture in the next, each within a frame's budget. One file is held so;
// true when it was decoded now (false: the cache holds its answer, or
// there is no such file).
bool thumb_decode_ahead(const char *path);

constexpr int thumb_cache_capacity = 48;

// Changes whenever a texture the cache handed out is made or deleted: a
// picture keyed on texture names adds it (a deleted name may come back).
uint64_t thumb_cache_generation();

// Thumbnails decoded since the start, and entries kept now; for tests and
// benchmarks.
unsigned long thumb_cache_decodes();
int thumb_cache_entries();

// Deletes every texture and forgets every entry.
void thumb_cache_clear();

#endif
