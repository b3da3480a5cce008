// Runs one level file through everything the game does with it: load into a
// level with a physics space, save and reload, draw, look for ground, drop
// the ragdoll and step the simulation. Shared by the fuzz target
// fuzz/fuzz_level.cpp and the regression tests of its findings.
//
// Needs a renderer context (320x240, the game's view) made by the caller.
#ifndef SCRAWLIX_TESTS_WORLD_LEVEL_EXERCISE_H_
#define SCRAWLIX_TESTS_WORLD_LEVEL_EXERCISE_H_

#include <cstdio>
#include <string>
#include <vector>

#include <dromble/dromble.h>
#include <vorn/gl.h>

#include "level.h"
#include "polyline.h"
#include "ragdoll.h"

namespace level_exercise {

inline bool write_all(const std::string &fname, const unsigned char *data, size_t size)
{
    FILE *fp = std::fopen(fname.c_str(), "wb");
    if (!fp) {
        return false;
    }
    bool ok = size == 0 || std::fwrite(data, 1, size, fp) == size;
    return std::fclose(fp) == 0 && ok;
}

inline bool read_all(const std::string &fname, std::vector<unsigned char> *out)
{
    FILE *fp = std::fopen(fname.c_str(), "rb");
    if (!fp) {
        return false;
    }
    out->clear();
    unsigned char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, fp)) > 0) {
        out->insert(out->end(), buf, buf + n);
    }
    std::fclose(fp);
    return true;
}

// Returns "" when every check held, otherwise what went wrong. *loaded tells
// whether the level accepted the file. `in_path` and `out_path` are scratch
// file names; `rag` is the game's one ragdoll (in no space).
inline std::string run(const unsigned char *data, size_t size, const std::string &in_path, const std::string &out_path,
                       Ragdoll *rag, bool *loaded)
{
    *loaded = false;
    if (!write_all(in_path, data, size)) {
        return "cannot write the input file";
    }

    // the game screen's space
    SimSpace space;
    space.obj_size_hint(0.05f);
    space.set_gravity(Vector2(0, -5));
    space.set_iterations(20);
    space.set_collision_slop(0.001f);

    std::string err;
    {
        Level level;
        level.set_space(&space);
        if (!level.load(in_path.c_str())) {
            if (level.get_line_count() != 0 || space.get_shape_count() != 0) {
                return "a refused file changed the level";
            }
            return "";
        }
        *loaded = true;
        if (level.get_segment_count() != space.get_shape_count()) {
            return "segments and space disagree";
        }

        // saving loses nothing: save, reload, save again gives the same bytes
        std::vector<unsigned char> first, second;
        if (!level.save(out_path.c_str()) || !read_all(out_path, &first)) {
            return "a loaded level cannot be saved";
        }
        Level copy;
        if (!copy.load(out_path.c_str())) {
            return "a saved level does not load";
        }
        if (copy.get_line_count() != level.get_line_count() || copy.is_start_set() != level.is_start_set() ||
            copy.is_end_set() != level.is_end_set()) {
            return "reloaded level differs";
        }
        if (!copy.save(out_path.c_str()) || !read_all(out_path, &second) || first != second) {
            return "save is not stable across a reload";
        }

        // the game screen's frame
        float pan = level.get_start().x;
        glClear(GL_COLOR_BUFFER_BIT);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(-pan, 0, 0);
        level.draw();

        // ground queries and markers at the stored positions
        Vector2 gpt, norm;
        level.get_ground(level.get_start(), &gpt, &norm);
        level.get_ground(level.get_end() + Vector2(0, 1), &gpt, nullptr);
        level.set_start(level.get_start() + Vector2(0, 0.5f));
        level.set_end(level.get_end() + Vector2(0, 0.5f));

        // drop the ragdoll above the start and let it fall for a while
        rag->reset();
        rag->set_position(Vector2(level.get_start().x, 1.0f));
        rag->add_to_space(&space);
        for (int i = 1; i <= 8; i++) {
            space.update(0.016f * (float)i);
        }
        rag->draw();
        rag->remove_from_space(&space);
        if (space.get_body_count() != 0 || space.get_constraint_count() != 0 ||
            space.get_shape_count() != level.get_segment_count()) {
            err = "the ragdoll left something behind";
        }
    }
    if (err.empty() && space.get_shape_count() != 0) {
        err = "the level left segments in the space";
    }
    glLoadIdentity();
    return err;
}

}  // namespace level_exercise

#endif
