// The shell's globals and the projection every screen draws with (the
// start-up sequence that sets them is in app/startup.cpp).
#include "shell_state.h"

#include <vorn/gl.h>

int width, height;
float aspect;
Ragdoll *rag;
unsigned int crayle_font;

void reshape(int x, int y)
{
    width = x;
    height = y;
    aspect = static_cast<float>(x) / static_cast<float>(y);
    glViewport(0, 0, x, y);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-aspect, aspect, -1.0f, 1.0f, -1.0f, 1.0f);
}
