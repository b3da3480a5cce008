// libFuzzer target: arbitrary bytes as a level file, loaded into a level that
// has a physics space, saved and reloaded, drawn, and stepped with the
// ragdoll in it (tests/src/world/level_exercise.h). Any broken check aborts.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <vorn/gl.h>

#include "../tests/src/world/level_exercise.h"
#include "constants.h"
#include "crayle.h"
#include "shell_state.h"

namespace {

std::string work_dir, in_path, out_path;

// A 16x16 32-bit TGA with a grain of varying alpha, so that strokes are
// drawn textured and blended as in the game.
void write_texture(const std::string &fname)
{
    unsigned char img[18 + 16 * 16 * 4 + 26] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16, 0, 16, 0, 32, 0x28};
    for (int i = 0; i < 16 * 16; i++) {
        unsigned char *p = img + 18 + 4 * i;
        p[0] = p[1] = p[2] = 255;
        p[3] = (unsigned char)(i * 37);
    }
    std::memcpy(img + sizeof img - 18, "TRUEVISION-XFILE.", 18);
    level_exercise::write_all(fname, img, sizeof img);
}

void set_up()
{
    // A renderer without a window, with the game's projection.
    fglCreateContext();
    reshape(frame_width, frame_height);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_CULL_FACE);

    // scratch files on tmpfs when there is one (save syncs every file), with
    // the stroke textures in data/ beside them
    const char *dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    work_dir = std::string(dir) + "/fuzz_level_" + std::to_string(getpid());
    mkdir(work_dir.c_str(), 0700);
    mkdir((work_dir + "/data").c_str(), 0700);
    write_texture(work_dir + "/data/crayle.png");
    write_texture(work_dir + "/data/falloff3.png");
    in_path = work_dir + "/in.lvl";
    out_path = work_dir + "/out.lvl";

    // the first stroke drawn loads the textures for good; the working
    // directory is restored at once (libFuzzer's paths may be relative)
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd) || chdir(work_dir.c_str()) != 0) {
        std::fprintf(stderr, "fuzz_level: cannot enter %s\n", work_dir.c_str());
        std::abort();
    }
    rag = new Ragdoll;
    rag->draw();
    if (chdir(cwd) != 0 || crayle_texture() == 0) {
        std::fprintf(stderr, "fuzz_level: stroke textures did not load\n");
        std::abort();
    }
    unlink((work_dir + "/data/crayle.png").c_str());
    unlink((work_dir + "/data/falloff3.png").c_str());
    rmdir((work_dir + "/data").c_str());
}

void clean_up()
{
    unlink(in_path.c_str());
    unlink(out_path.c_str());
    rmdir(work_dir.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    set_up();
    std::atexit(clean_up);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    bool loaded;
    std::string err = level_exercise::run(data, size, in_path, out_path, rag, &loaded);
    if (!err.empty()) {
        std::fprintf(stderr, "fuzz_level: %s\n", err.c_str());
        std::abort();
    }
    return 0;
}
