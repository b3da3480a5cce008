// What the browser page (and its tests) can ask the running game: the
// current screen and the message on it.
#include <emscripten.h>

#include "message.h"
#include "parts.h"

// 0 menu, 1 options, 2 editor, 3 game, 4 level slots. Start-up enters the
// menu directly (not through switch_state), which leaves the table's
// current state at -1 until the first switch.
extern "C" EMSCRIPTEN_KEEPALIVE int scrawlix_web_screen()
{
    const int p = current_state();
    return p < 0 ? 0 : p;
}

// Text of the message posted last ("" before the first) and its posting time
// on the game's clock.
extern "C" EMSCRIPTEN_KEEPALIVE const char *scrawlix_web_message()
{
    const char *m = message_text();
    return m ? m : "";
}

extern "C" EMSCRIPTEN_KEEPALIVE unsigned int scrawlix_web_message_start() { return message_start(); }
