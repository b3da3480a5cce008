/*
 * Draws one frame by hand and swaps it to the screen at once, without waiting for the display
 * callback. The two overloads put a size test in front of it, and shown counts the frames
 * presented.
 */
#include "loading.h"

#include <sys/stat.h>

#include <vorn/gl.h>

#include "backdrop.h"
#include "sdlglut.h"
#include "shell_state.h"
#include "text.h"

namespace {

unsigned long shown;

}  // namespace

void show_loading_frame()
{
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    draw_backdrop();
    bind_font(crayle_font);
    const char *text = "loading...";
    // as large as the screens' messages (their width is measured at size 1)
    const double size = 1.5;
    set_text_size((float)size);
    set_text_color(0.9f, 0.9f, 0.9f, 1.0f);
    // For a width of 0.4 the line starts at 0.2 and ends at 0.8.
    set_text_pos((float)(0.5 - 0.5 * size * (double)get_text_width(text)), 0.5f);
    print_string(text);
    set_text_size(1.0f);
    glutSwapBuffers();
    shown++;
}

bool show_loading_frame_for(size_t bytes)
{
    if (bytes < loading_frame_bytes) {
        return false;
    }
    show_loading_frame();
    return true;
}

bool show_loading_frame_for(const char *path)
{
    struct stat st;
    // A null path, a failed stat or anything but a regular file gives false and draws nothing.
    return path && stat(path, &st) == 0 && S_ISREG(st.st_mode) && show_loading_frame_for((size_t)st.st_size);
}

unsigned long loading_frames_shown() { return shown; }
