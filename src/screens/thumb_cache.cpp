// The thumbnail cache (see thumb_cache.h).
#include "thumb_cache.h"

#include <sys/stat.h>

#include <vector>

#include <qimra/image.h>
#include <vorn/gl.h>

#include "texture.h"

namespace {

// Thumbnails larger than this (the editor writes 256 x 256) are refused
// before they are decoded.
const int max_thumb_side = 1024;

// An entry whose tex is 0 stands for a file that did not decode. It stays cached, so the file is
// not tried again until its identity changes.
struct Entry {
    std::string path;
    FileIdentity id;
    unsigned int tex;
    uint64_t used;  // use counter at the last lookup
};

std::vector<Entry> entries;
uint64_t uses;
// Moves whenever a texture is made or deleted: a changed file that decodes again adds 2, a failed
// decode adds nothing.
uint64_t generation;
unsigned long decodes;

// The file decoded ahead (thumb_decode_ahead) and its pixels (null: it did
// not decode).
struct Ahead {
    std::string path;
    FileIdentity id;
    void *img = nullptr;
    int xsz = 0, ysz = 0;
};
Ahead ahead;

// The pixels are held by a raw pointer, so they are freed before the slot is overwritten.
void drop_ahead()
{
    free_image(ahead.img);
    ahead = Ahead();
}

void release(Entry &e)
{
    if (e.tex) {
        glDeleteTextures(1, &e.tex);
        e.tex = 0;
        generation++;
    }
}

// The image file (identity id) as a texture, or 0; from the pixels decoded
// ahead when they are of this file as it is.
unsigned int decode(const char *path, const FileIdentity &id)
{
    int xsz = 0, ysz = 0;
    void *img = nullptr;
    if (!ahead.path.empty() && ahead.path == path && ahead.id == id) {
        img = ahead.img;
        xsz = ahead.xsz;
        ysz = ahead.ysz;
        // The pixels now belong to img. Without this, drop_ahead would free them before the upload
        // below.
        ahead.img = nullptr;
        drop_ahead();
    } else {
        decodes++;
        img = load_image_within(path, max_thumb_side, max_thumb_side, &xsz, &ysz);
    }
    if (!img) {
        return 0;
    }
    unsigned int tex = texture_from_image(img, xsz, ysz);
    free_image(img);
    // Reading the error clears it, so a failed upload does not show up in a later glGetError
    // check.
    glGetError();
    if (tex) {
        generation++;
    }
    return tex;
}

}  // namespace

bool file_identity(const char *path, FileIdentity *id)
{
    struct stat st;
    if (stat(path, &st) != 0) {
        return false;
    }
    id->dev = (uint64_t)st.st_dev;
    id->ino = (uint64_t)st.st_ino;
    id->size = (int64_t)st.st_size;
    id->mtime_sec = (int64_t)st.st_mtim.tv_sec;
    id->mtime_nsec = (int64_t)st.st_mtim.tv_nsec;
    return true;
}

// The cache keeps ownership of the texture returned: a later call may delete it, when the file
// changes or vanishes or the entry is evicted.
unsigned int thumb_texture(const char *path)
{
    FileIdentity id;
    const bool there = file_identity(path, &id);
    size_t at = 0;
    while (at < entries.size() && entries[at].path != path) {
        at++;
    }
    if (!there) {
        if (at < entries.size()) {
            release(entries[at]);
            entries.erase(entries.begin() + (long)at);
        }
        return 0;
    }
    if (at < entries.size()) {
        Entry &e = entries[at];
        e.used = ++uses;
        if (e.id != id) {
            release(e);
            // Stored even if the decode gives 0, so a broken file costs one attempt per identity.
            e.id = id;
            e.tex = decode(path, id);
        }
        return e.tex;
    }
    // Makes room before adding, by dropping the entry looked up longest ago: with used values 7, 3
    // and 9, the second goes.
    if ((int)entries.size() >= thumb_cache_capacity) {
        size_t oldest = 0;
        for (size_t i = 1; i < entries.size(); i++) {
            if (entries[i].used < entries[oldest].used) {
                oldest = i;
            }
        }
        release(entries[oldest]);
        entries.erase(entries.begin() + (long)oldest);
    }
    Entry e;
    e.path = path;
    e.id = id;
    e.used = ++uses;
    e.tex = decode(path, id);
    entries.push_back(e);
    return e.tex;
}

// True means *tex is settled without decoding, possibly as 0. False leaves *tex untouched:
// thumb_texture would have to decode.
bool thumb_kept(const char *path, unsigned int *tex)
{
    FileIdentity id;
    if (!file_identity(path, &id)) {
        *tex = thumb_texture(path);  // drops an entry, decodes nothing
        return true;
    }
    for (Entry &e : entries) {
        if (e.path == path && e.id == id) {
            e.used = ++uses;
            *tex = e.tex;
            return true;
        }
    }
    return false;
}

// Makes no texture, only pixels for a later thumb_texture call. True means a load was tried, even
// if it failed. There is one slot, so pixels waiting for another file are dropped.
bool thumb_decode_ahead(const char *path)
{
    unsigned int tex = 0;
    FileIdentity id;
    if (thumb_kept(path, &tex) || !file_identity(path, &id)) {
        return false;
    }
    if (ahead.path == path && ahead.id == id) {
        return false;  // decoded already
    }
    drop_ahead();
    decodes++;
    ahead.path = path;
    ahead.id = id;
    ahead.img = load_image_within(path, max_thumb_side, max_thumb_side, &ahead.xsz, &ahead.ysz);
    return true;
}

uint64_t thumb_cache_generation() { return generation; }

unsigned long thumb_cache_decodes() { return decodes; }

int thumb_cache_entries() { return (int)entries.size(); }

// The counters are not reset, so a generation remembered from before the clear cannot come round
// again.
void thumb_cache_clear()
{
    drop_ahead();
    for (Entry &e : entries) {
        release(e);
    }
    entries.clear();
}
