// Message overlay.
#include "message.h"

#include "palette.h"
#include "sdlglut.h"
#include "text.h"

#include <math/vector.h>
#include <vorn/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {

std::string msgtext;
bool msg_posted;  // false before the first message
unsigned int msg_start;
unsigned int msg_dur;
Color msg_color(0, 0, 0, 0);

// Relative time of the current message at now; false when it is not shown.
bool message_time(unsigned int now, float *t)
{
    if (!msg_posted || now < msg_start || now > msg_start + msg_dur) return false;
    // A zero-length message is live only at its posting time, where it is
    // fully transparent.
    *t = msg_dur ? static_cast<float>(now - msg_start) / static_cast<float>(msg_dur) : 0.0f;
    return true;
}

// The band's opacity at full message opacity, and how far it reaches above
// the first baseline and below the last one (in text lines).
const float band_alpha = 0.65f;
const double band_above = 1.0;
const double band_below = 0.45;

// Clip-space y of screen fraction y (0 top, 1 bottom).
GLfixed clip_y(double y) { return (GLfixed)std::lround((1.0 - 2.0 * y) * 65536.0); }

// A dark band across the frame between screen fractions top and bottom, at
// opacity alpha, under the message's lines: whatever the message is drawn
// over, its letters stand on dark ground. Leaves the drawing state as it
// found it (the screens' kept frames are keyed by it).
void draw_band(double top, double bottom, float alpha)
{
    const GLfixed one = 65536;
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const GLfixed y0 = clip_y(bottom), y1 = clip_y(top);
    glBegin(GL_QUADS);
    glColor4x(0, 0, 0, (GLfixed)std::lround((double)alpha * 65536.0));
    glVertex3x(-one, y0, 0);
    glVertex3x(one, y0, 0);
    glVertex3x(one, y1, 0);
    glVertex3x(-one, y1, 0);
    glEnd();
    glPopAttrib();
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

}  // namespace

void show_message(const char *msg, unsigned int msec, int col)
{
    msgtext = msg ? msg : "";
    msg_posted = true;

    msg_start = static_cast<unsigned int>(glutGet(GLUT_ELAPSED_TIME));
    msg_dur = msec;
    msg_color = col < 0 ? Color(1, 1, 1, 1) : get_color(col);
}

float calc_alpha(float t)
{
    const double two_pi = 6.283185307179586;
    const double half_pi = 1.5707963267948966;
    if (t < 0.0f || t > 1.0f) return 0.0f;
    if (t < 0.25f) return static_cast<float>(std::sin(static_cast<double>(t) * two_pi));
    if (t <= 0.75f) return 1.0f;
    return static_cast<float>(std::sin((static_cast<double>(t) - 0.75) * two_pi + half_pi));
}

float message_alpha_at(unsigned int now)
{
    float t;
    if (!message_time(now, &t)) return -1.0f;
    return calc_alpha(t);
}

unsigned int message_start() { return msg_start; }

void clear_message()
{
    msgtext.clear();
    msg_posted = false;
}

const char *message_text() { return msg_posted ? msgtext.c_str() : nullptr; }

void draw_msg_at(unsigned int now)
{
    float t;
    if (!message_time(now, &t)) return;
    const float alpha = calc_alpha(t);

    // A message of several lines ('\n' between them): each line centred,
    // the first one where a one-line message stands.
    const double step = static_cast<double>(get_line_advance()) * 1.5;
    const double lines = static_cast<double>(std::count(msgtext.begin(), msgtext.end(), '\n') + 1);
    draw_band(0.5 - step * band_above, 0.5 + step * (lines - 1.0 + band_below), band_alpha * alpha);

    float y = 0.5f;
    const char *line = msgtext.c_str();
    for (;;) {
        const char *nl = std::strchr(line, '\n');
        std::string part = nl ? std::string(line, nl) : std::string(line);
        const float w = get_text_width(part.c_str()) * 1.5f;
        const float x = static_cast<float>(0.5 - 0.5 * static_cast<double>(w));
        set_text_pos(x, y);
        set_text_color(msg_color.x, msg_color.y, msg_color.z, alpha);
        set_text_size(1.5f);
        print_string(part.c_str());
        set_text_size(1.0f);
        if (!nl) break;
        line = nl + 1;
        y = static_cast<float>(static_cast<double>(y) + step);
    }
}

void draw_msg() { draw_msg_at(static_cast<unsigned int>(glutGet(GLUT_ELAPSED_TIME))); }
