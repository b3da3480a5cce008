// The start-up sequence: window, renderer, artwork, font, ragdoll, the screens;
// then the main loop.
#include "startup.h"

#include "cmdline.h"
#include "settings_start.h"
#include "constants.h"
#include "menu.h"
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

StartupResult start_up(const StartupOptions &options)
{
    // Has to come first: the data paths below are relative and resolve against this folder. An
    // empty dir stays in the current one.
    if (!options.dir.empty() && chdir(options.dir.c_str()) != 0) {
        fprintf(stderr, "scrawlix: cannot use the folder '%s': %s\n", options.dir.c_str(), strerror(errno));
        return STARTUP_NO_FOLDER;
    }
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

    // Textures and the other artwork are loaded only after the check that a frame buffer exists. A
    // zero or null result ends start-up at once; what was created before it is not released here.
    const unsigned int back_tex = load_texture("data/blackboard_pow2.jpg");
    if (!back_tex) return STARTUP_FAILED;
    if (!load_backdrop("data/blackboard.jpg")) return STARTUP_FAILED;

    crayle_font = create_font("data/crayle.ttf", 30);
    if (!crayle_font) return STARTUP_FAILED;

    rag = new Ragdoll();

    use_parts(screen_parts());
    if (!init_parts()) return STARTUP_FAILED;
    return STARTUP_OK;
}

void run_main_loop()
{
    // The menu is set up first because the main loop then keeps control.
    menu_start();
    glutMainLoop();
}

int scrawlix_main(int argc, char **argv)
{
    CommandLine cl;
    std::string out, err;
    // Parsed before any window is created, so help and version text need no display. Help goes to
    // standard output, errors to standard error.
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
    // An unusable folder exits with 2, like a bad command line; other start-up failures exit with
    // 1.
    case STARTUP_NO_FOLDER: return 2;
    default: return 1;
    }
    // Runs after start_up so that the change of folder has already happened when the settings are
    // read. The mute flag is passed on directly, as start_up has no use for it.
    start_settings_and_sound(cl.mute);
    run_main_loop();
    return 0;
}
