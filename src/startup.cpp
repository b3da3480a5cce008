// The start-up sequence: window, renderer, artwork, font, ragdoll, the screens;
// then the main loop.
#include "startup.h"

#include "menu.h"
#include "parts.h"
#include "ragdoll.h"
#include "scrawlix.h"
#include "screen_table.h"
#include "sdlglut.h"
#include "text.h"
#include "texture.h"

#include <vorn/gl.h>

int scrawlix_main(int argc, char **argv)
{
    glutInitWindowSize(320, 240);
    glutInit(&argc, argv);
    glutInitDisplayMode(2);
    glutCreateWindow("graphics test");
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
    menu_start();
    glutMainLoop();
    return 0;
}
