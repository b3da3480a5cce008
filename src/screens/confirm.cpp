/*
 * Holds a single pending question in shared state, so asking about another action or argument
 * replaces the earlier one.
 */
#include "confirm.h"

#include "message.h"
#include "sdlglut.h"
#include "sound.h"

namespace {

int asked_what;
int asked_arg;
unsigned int asked_at;

}  // namespace

bool confirm_again(int what, int arg, const char *question)
{
    unsigned int now = (unsigned int)glutGet(GLUT_ELAPSED_TIME);
    // A second press 3000 ms later still confirms; at 3001 it asks again.
    if (asked_what == what && asked_arg == arg && now - asked_at <= confirm_window_ms) {
        // Zero is no ConfirmAction, so a third press asks anew.
        asked_what = 0;
        return true;
    }
    asked_what = what;
    asked_arg = arg;
    asked_at = now;
    show_message(question, confirm_window_ms, -1);
    play_sound(Sound::Question);
    return false;
}

bool confirm_pending(int what)
{
    unsigned int now = (unsigned int)glutGet(GLUT_ELAPSED_TIME);
    return asked_what == what && now - asked_at <= confirm_window_ms;
}

void confirm_forget() { asked_what = 0; }
