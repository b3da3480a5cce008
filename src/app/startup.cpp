// The start-up sequence: window, renderer, artwork, font, ragdoll, the screens;
// then the main loop.
#include "startup.h"

#include "cmdline.h"
#include "settings_start.h"
#include "constants.h"
#include "data_dir.h"
#include "menu.h"
#include "message.h"
#include "parts.h"
#include "ragdoll.h"
#include "backdrop.h"
#include "shell_state.h"
#include "screen_table.h"
#include "sdlglut.h"
#include "slotfile.h"
#include "text.h"
#include "texture.h"

#include <vorn/gl.h>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

StartupResult start_up(const StartupOptions &options)
{
    if (!options.dir.empty() && chdir(options.dir.c_str()) != 0) {
        fprintf(stderr, "scrawlix: cannot use the folder '%s': %s\n", options.dir.c_str(), strerror(errno));
        return STARTUP_NO_FOLDER;
    }
    // The data: the folder's own data/, else beside the program (a build
    // folder, a bundle, the installation).
    const std::vector<std::string> elsewhere = data_dir_candidates(program_dir());
    const std::string data = find_data_dir(".", elsewhere, "blackboard_pow2.jpg");
    if (data.empty()) {
        char cwd[4096];
        const char *here = getcwd(cwd, sizeof cwd) ? cwd : ".";
        const std::string own = std::string(strcmp(here, "/") == 0 ? "" : here) + "/data";
        std::string looked = "'" + own + "'";
        for (const std::string &c : elsewhere) {
            if (c != own) looked += ", '" + c + "'";
        }
        fprintf(stderr,
                "scrawlix: the game's data (data/blackboard_pow2.jpg and the rest) is not in %s: start the game "
                "with --dir naming the folder that holds data/\n",
                looked.c_str());
        return STARTUP_FAILED;
    }
    set_data_dir(data);
    prepare_level_storage();

    glutInitWindowSize(frame_width, frame_height);
    glutInit(nullptr, nullptr);
    glutInitDisplayMode(2);
    glutInitWindowScale(options.scale, options.fullscreen);
    glutCreateWindow("Scrawlix");
    // Without a video mode the layer creates no renderer: nothing below may
    // draw, so start-up ends here.
    if (!fglGetFrameBuffer()) return STARTUP_FAILED;

    glutReshapeFunc(reshape);
    reshape(frame_width, frame_height);
    glEnable(GL_CULL_FACE);

    const unsigned int back_tex = load_texture(data_path("blackboard_pow2.jpg").c_str());
    if (!back_tex) return STARTUP_FAILED;
    if (!load_backdrop(data_path("blackboard.jpg").c_str())) return STARTUP_FAILED;

    crayle_font = create_font(data_path("crayle.ttf").c_str(), 30);
    if (!crayle_font) return STARTUP_FAILED;

    rag = new Ragdoll();

    use_parts(screen_parts());
    // A screen's message stays on that screen.
    on_leaving_state(clear_message);
    if (!init_parts()) return STARTUP_FAILED;
    return STARTUP_OK;
}

void run_main_loop()
{
    menu_start();
    glutMainLoop();
}

int scrawlix_main(int argc, char **argv)
{
    CommandLine cl;
    std::string out, err;
    switch (parse_command_line(argc, argv, &cl, &out, &err)) {
    case CMDLINE_EXIT: fputs(out.c_str(), stdout); return 0;
    case CMDLINE_ERROR: fputs(err.c_str(), stderr); return 2;
    default: break;
    }
    StartupOptions options;
    options.dir = cl.dir;
    options.scale = cl.scale;
    options.fullscreen = cl.fullscreen;
    switch (start_up(options)) {
    case STARTUP_OK: break;
    case STARTUP_NO_FOLDER: return 2;
    default: return 1;
    }
    start_settings_and_sound(cl.mute);
    run_main_loop();
    return 0;
}
