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
#include "starter.h"
#include "text.h"
#include "texture.h"

#include <vorn/gl.h>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

int scrawlix_main(int argc, char **argv)
{
    CommandLine cl;
    std::string out, err;
    switch (parse_command_line(argc, argv, &cl, &out, &err)) {
    case CMDLINE_EXIT: fputs(out.c_str(), stdout); return 0;
    case CMDLINE_ERROR: fputs(err.c_str(), stderr); return 2;
    default: break;
    }
    if (!cl.dir.empty() && chdir(cl.dir.c_str()) != 0) {
        fprintf(stderr, "scrawlix: cannot use the folder '%s': %s\n", cl.dir.c_str(), strerror(errno));
        return 2;
    }

    glutInitWindowSize(frame_width, frame_height);
    glutInit(&argc, argv);
    glutInitDisplayMode(2);
    glutInitWindowScale(cl.scale, cl.fullscreen);
    glutCreateWindow("Scrawlix");
    // Without a video mode the layer creates no renderer: nothing below may
    // draw, so start-up ends here.
    if (!fglGetFrameBuffer()) return 1;

    glutReshapeFunc(reshape);
    glEnable(GL_CULL_FACE);

    const unsigned int back_tex = load_texture("data/blackboard_pow2.jpg");
    if (!back_tex) return 1;
    if (!load_backdrop("data/blackboard.jpg")) return 1;

    crayle_font = create_font("data/crayle.ttf", 30);
    if (!crayle_font) return 1;

    rag = new Ragdoll();

    use_parts(screen_parts());
    if (!init_parts()) return 1;

    // A first run (no level at all in levels/): the starter levels, drawn
    // at the frame's size.
    if (starter_levels_wanted(levels_dir)) {
        reshape(frame_width, frame_height);
        starter_levels_install(levels_dir);
    }

    start_settings_and_sound(cl.mute);
    menu_start();
    glutMainLoop();
    return 0;
}
