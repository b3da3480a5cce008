// Message overlay: one timed line of large text in the middle of the screen,
// on a dark band across the frame, faded in and out. Posting a message
// replaces the previous one at once.
#ifndef SCRAWLIX_MESSAGE_H
#define SCRAWLIX_MESSAGE_H

// Posts msg (copied) for msec milliseconds, in white when col < 0, else in
// palette colour col.
void show_message(const char *msg, unsigned int msec, int col);

// Draws the current message if it is live; screens call it last in their
// frame, right before glutSwapBuffers.
void draw_msg();

// The same at a given time in milliseconds (glutGet(GLUT_ELAPSED_TIME) scale).
void draw_msg_at(unsigned int now);

// Opacity at the relative time t of a message's life (0 at the start, 1 at
// the end): rises over the first quarter, holds, falls over the last quarter.
float calc_alpha(float t);

// Opacity of the current message at time now, or a negative value when it is
// not drawn then (nothing posted, or now outside its time window).
float message_alpha_at(unsigned int now);

// Drops the current message (the screen it was posted on is being left):
// nothing is drawn until the next one is posted.
void clear_message();

// Posting time of the current message (0 before the first).
unsigned int message_start();

// Text of the current message (null before the first), for tests.
const char *message_text();

#endif
