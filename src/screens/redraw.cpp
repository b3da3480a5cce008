// Redisplay on input or message (see redraw.h).
#include "redraw.h"

#include "message.h"
#include "sdlglut.h"

namespace {

unsigned int seen_serial;
bool message_was_shown;

}  // namespace

void redraw_on_change()
{
    const unsigned int serial = glutInputSerial();
    const bool shown = message_alpha_at(static_cast<unsigned int>(glutGet(GLUT_ELAPSED_TIME))) >= 0.0f;
    // Without message_was_shown the last frame drawn of a message would stay on screen, as nothing
    // else asks for a redraw once it has ended.
    if (serial != seen_serial || shown || message_was_shown) {
        glutPostRedisplay();
    }
    seen_serial = serial;
    message_was_shown = shown;
}
