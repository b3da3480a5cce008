// The frame shared by the main menu and the options screen.
#include "menu_frame.h"

#include <vorn/gl.h>

#include "constants.h"
#include "palette.h"
#include "backdrop.h"
#include "shell_state.h"
#include "text.h"

void draw_menu_frame(const char *title)
{
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    draw_backdrop();

    bind_font(crayle_font);
    const Color &tc = get_color(COLOR_TITLE);
    set_text_color(tc.x, tc.y, tc.z, 1);
    // Centring for size 1.5 in double, rounded to float once.
    set_text_pos((float)(0.5 - 0.75 * (double)get_text_width(title)), 0.2f);
    set_text_size(1.5f);
    print_string(title);
    set_text_size(1);
}
