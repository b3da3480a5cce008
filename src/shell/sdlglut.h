// GLUT-style window and input layer on SDL 1.2.
//
// One 16-bit window, one callback pointer per kind, the main loop, and the
// presentation of the renderer's frame buffer. A joystick is read either as
// the GP2X's buttons or as a desktop gamepad (joystick_kind below decides):
// GP2X buttons (SDL joystick buttons 0-18) become arrow keys, ordinary keys
// and the three mouse buttons; a gamepad's stick and d-pad become arrow keys
// and its buttons keys and mouse buttons (see JOYSTICK_GAMEPAD). While a
// direction is held a virtual pointer moves and is drawn as a small white
// cross on top of every frame.
//
// Key codes: ordinary keys reach the keyboard callbacks as 0-255 (ASCII for
// digits, letters in lower case, Tab 9, Return 13, Esc 27, Backspace 8,
// Delete 127, and 10 from the GP2X B button). Special keys reach the
// special-key callbacks as SDL key symbols above 255 (SDLK_UP 273, SDLK_DOWN
// 274, SDLK_RIGHT 275, SDLK_LEFT 276, SDLK_HOME 278, SDLK_END 279, SDLK_F1
// 282, SDLK_F2 283), which this header makes available. In the browser build
// (emscripten's SDL) the same names carry that SDL's numbers, all above 255
// too (SDLK_UP 1106, ...); code that uses the names works unchanged.
#ifndef SCRAWLIX_SDLGLUT_H
#define SCRAWLIX_SDLGLUT_H

#ifdef __EMSCRIPTEN__
#include <SDL_keyboard.h>
#else
#include <SDL_keysym.h>
#endif

// glutGet
enum {
    GLUT_WINDOW_X = 0,  // always 0
    GLUT_WINDOW_Y = 1,  // always 0
    GLUT_WINDOW_WIDTH = 2,
    GLUT_WINDOW_HEIGHT = 3,
    GLUT_ELAPSED_TIME = 4  // milliseconds since SDL initialisation
};

// Mouse callback: button and state
enum { GLUT_LEFT_BUTTON = 0, GLUT_MIDDLE_BUTTON = 1, GLUT_RIGHT_BUTTON = 2 };
enum { GLUT_DOWN = 0, GLUT_UP = 1 };

// glutSetCursor: no pointer is drawn. Every other value draws the cross.
enum { GLUT_CURSOR_NONE = 101 };

void glutInit(int *argcp, char **argv);
void glutInitWindowSize(int w, int h);
void glutInitDisplayMode(unsigned int mode);
void glutCreateWindow(const char *title);

// How glutCreateWindow shows the frame (call it first): the frame is shown
// at an integer scale with crisp pixels, `scale` times its size (0: the
// largest scale that fits the desktop with room to spare; the default is 1,
// the window the size of the frame), or in full screen, centred with black
// bars. The frame, the pointer and every callback keep the size given to
// glutInitWindowSize whatever the window's size; a window resized from
// outside shows the whole frame scaled and centred. F11 and Alt+Enter
// toggle full screen while the program runs; those keys reach no callback.
void glutInitWindowScale(int scale, bool fullscreen);

// Callback registration: stores the pointer (null unregisters). Allowed at
// any time, also from inside callbacks.
void glutDisplayFunc(void (*func)());
void glutIdleFunc(void (*func)());
void glutReshapeFunc(void (*func)(int w, int h));
void glutKeyboardFunc(void (*func)(unsigned char key, int x, int y));
void glutKeyboardUpFunc(void (*func)(unsigned char key, int x, int y));
void glutSpecialFunc(void (*func)(int key, int x, int y));
void glutSpecialUpFunc(void (*func)(int key, int x, int y));
void glutMouseFunc(void (*func)(int bn, int state, int x, int y));
void glutMotionFunc(void (*func)(int x, int y));
void glutPassiveMotionFunc(void (*func)(int x, int y));

void glutSetCursor(int cursor);
int glutGet(unsigned int what);  // -1 for an unknown query

// Queues an expose event; the display callback runs when the main loop
// takes it.
void glutPostRedisplay();

// Draws the pointer cross into the renderer's frame buffer and shows the
// frame on the screen.
void glutSwapBuffers();

// Runs the program; never returns. While an idle callback is registered the
// loop runs at most 60 passes a second and sleeps in between; without one it
// waits for events.
void glutMainLoop();

// How a joystick is read.
enum JoystickKind {
    // The GP2X: stick directions and buttons are all buttons, 0 up, 1
    // up-left, ... 7 up-right, 8 Start, 9 Select, 10 L, 11 R, 12 A, 13 B,
    // 14 X, 15 Y, 16 volume up, 17 volume down, 18 stick click.
    JOYSTICK_HANDHELD,
    // Any other joystick, read with the layout Linux gives common gamepads
    // (Xbox style): axes 0 and 1 the left stick, hat 0 the d-pad, buttons
    // 0 A take (Return), 1 B back (Esc), 2 X draw (left mouse button),
    // 3 Y next colour (`), 4 left shoulder undo (u), 5 right shoulder pan
    // (middle mouse button), 6 Back/Select collidable or decorative (Tab),
    // 7 Start back to the menu (Esc, nothing while the menu shows). Stick
    // and d-pad give the arrow keys (the game walks, menus choose) and move
    // the pointer (the editor draws and pans with it).
    JOYSTICK_GAMEPAD
};

// The rule: a joystick is the handheld's when SDL names it with "GP2X" (in
// any case), or when it has no axes and at least 19 buttons (the GP2X's
// stick is eight buttons, and its SDL reports no axis); every other joystick
// is a gamepad.
JoystickKind joystick_kind(const char *name, int buttons, int axes);

// Counts the input the layer has handled (every event but redisplays, and
// every move of the virtual pointer): a screen whose picture changes only
// on input redraws when the count has changed.
unsigned int glutInputSerial();

#endif
