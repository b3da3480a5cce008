// Level slot dialog: two columns of four slots, each with its label and its
// thumbnail in a crayle frame.
#include "filedialog.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <sys/stat.h>

#include <vorn/gl.h>

#include "confirm.h"
#include "constants.h"
#include "crayle.h"
#include "kept_frame.h"
#include "level_renderer.h"
#include "level.h"
#include "message.h"
#include "palette.h"
#include "parts.h"
#include "redraw.h"
#include "backdrop.h"
#include "shell_state.h"
#include "sound.h"
#include "sdlglut.h"
#include "slotfile.h"
#include "text.h"
#include "thumb_cache.h"

namespace {

const int num_slots = 8;

struct FileSlot {
    bool used;
    // a file is there but it is not a level that loads (or not a regular
    // file): shown as damaged, and not overwritten without asking
    bool damaged;
    unsigned int shot_tex;
    // the level file as last looked at: used and damaged hold for it while
    // it stays the same file
    bool known;
    FileIdentity id;
    // the thumbnail is still to be decoded (after the first frame)
    bool shot_pending;
    bool shot_ahead;  // its thumbnail decoded, the texture to make next pass
};

// The errand of the dialog open now (or last), from the session.
FileDialogMode mode = FDLG_LOAD;
FileSlot slot[num_slots];
int sel = -1;
char fname[512];
// The dialog's picture as last drawn (draw_kept_picture).
KeptFrame kept_picture;
// No frame shown yet since the dialog opened.
bool first_frame;
// The whole picture was drawn since the last idle: that pass decodes no
// thumbnail (both together would pass the handheld's frame budget).
bool picture_drawn;
unsigned long pictures_drawn;

const GLfixed fx_one = 65536;

// Looks at every slot's files. A level file is read only when it is new or
// changed since the last look; thumbnails the cache holds are taken at once,
// the others are decoded one a pass once the first frame is up
// (decode_one), so that opening shows the dialog without waiting for them.
void find_files()
{
    Level tmp;
    for (int i = 0; i < num_slots; i++) {
        FileSlot &f = slot[i];
        const std::string name = slot_path(i);
        f.shot_tex = 0;
        f.shot_pending = false;
        f.shot_ahead = false;
        FileIdentity id;
        if (!file_identity(name.c_str(), &id)) {
            f.known = false;
            f.used = false;
            // no file: an unused slot; one that cannot be looked at: damaged
            f.damaged = !(errno == ENOENT || errno == ENOTDIR);
            continue;
        }
        if (!f.known || f.id != id) {
            f.known = true;
            f.id = id;
            f.used = tmp.load(name.c_str());
            f.damaged = !f.used;
            tmp.reset();
        }
        if (f.used) {
            // a level without a thumbnail is normal: nothing to report
            f.shot_pending = !thumb_kept((name + ".png").c_str(), &f.shot_tex);
        }
    }
    sel = 0;
}

// Decodes the first pending thumbnail, in one pass, and makes its texture
// in the next; true when the picture changed.
bool decode_one()
{
    for (int i = 0; i < num_slots; i++) {
        if (slot[i].shot_pending) {
            // the decoding in one pass, the texture and the picture drawn
            // with it in the next
            const std::string png = slot_path(i) + ".png";
            if (!slot[i].shot_ahead) {
                slot[i].shot_ahead = true;
                if (thumb_decode_ahead(png.c_str())) {
                    return false;
                }
            }
            slot[i].shot_pending = false;
            slot[i].shot_tex = thumb_texture(png.c_str());
            return true;
        }
    }
    return false;
}

// Distance between two slot rows (screen fractions): twelve text lines, but
// never so much that the four rows of a column do not fit on the screen
// (a font with a large line advance would push the lower slots off it).
double row_step()
{
    const double max_step = 0.22;
    double step = (double)get_line_advance() * 12.0;
    return step < max_step ? step : max_step;
}

void draw_shot(int idx, float x, float y)
{
    // Screen fraction to world in double, rounded to float once.
    float wx = (float)((double)aspect * (2.0 * x - 1.0));
    float wy = (float)(1.0 - 2.0 * y);

    glPushAttrib(GL_ENABLE_BIT);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();

    glTranslatef(wx - 0.3f, wy + 0.01f, 0);
    glScalef(aspect * 0.18f, 0.18f, 0.18f);

    if (slot[idx].shot_tex) {
        glBindTexture(GL_TEXTURE_2D, slot[idx].shot_tex);
        glEnable(GL_TEXTURE_2D);
        glColor4x(fx_one, fx_one, fx_one, fx_one);
    } else {
        glColor4x(0, 0, 0, fx_one);
        glDisable(GL_TEXTURE_2D);
    }

    glBegin(GL_QUADS);
    glTexCoord3x(0, 0, 0);
    glVertex3x(-fx_one, -fx_one, 0);
    glTexCoord3x(fx_one, 0, 0);
    glVertex3x(fx_one, -fx_one, 0);
    glTexCoord3x(fx_one, fx_one, 0);
    glVertex3x(fx_one, fx_one, 0);
    glTexCoord3x(0, fx_one, 0);
    glVertex3x(-fx_one, fx_one, 0);
    glEnd();

    Color frame = idx == sel ? get_color(COLOR_SELECTED) : Color(1, 1, 1, 1);
    const float w = 0.15f;
    draw_crayle_line(Vector2(-1.5f, -1), Vector2(1.5f, -1), w, frame);
    draw_crayle_line(Vector2(1, -1.5f), Vector2(1, 1.5f), w, frame);
    draw_crayle_line(Vector2(1.5f, 1), Vector2(-1.5f, 1), w, frame);
    draw_crayle_line(Vector2(-1, 1.5f), Vector2(-1, -1.5f), w, frame);

    glPopMatrix();
    glPopAttrib();
}

// What the dialog is for, at the top of the screen.
void draw_title()
{
    const char *title = mode == FDLG_LOAD ? "load a level" : "save the level";
    const Color &c = get_color(COLOR_TITLE);
    set_text_color(c.x, c.y, c.z, 1);
    set_text_size(0.75f);
    set_text_pos((float)(0.5 - 0.5 * (double)get_text_width(title)), 0.05f);
    print_string(title);
    set_text_size(1);
}

// Everything but the message: backdrop, title, labels, thumbnails, frames.
void draw_picture()
{
    picture_drawn = true;
    pictures_drawn++;
    draw_backdrop();

    bind_font(crayle_font);
    draw_title();
    float x = 0.32f, y = 0.15f;
    for (int i = 0; i < num_slots; i++) {
        if (slot[i].used) {
            const Color &c = get_color(i == sel ? COLOR_SELECTED : COLOR_UNSELECTED);
            set_text_color(c.x, c.y, c.z, 1);
        } else {
            float g = i == sel ? 0.7f : 0.4f;
            set_text_color(g, g, g, 1);
        }
        char label[32];
        snprintf(label, sizeof label, "level %d", i + 1);
        set_text_pos(x, y);
        print_string(label);
        if (slot[i].damaged) {
            set_text_color(0.95f, 0.45f, 0.4f, 1);
            set_text_size(0.6f);
            set_text_pos(x, (float)((double)y + row_step() * 0.25));
            print_string("damaged");
            set_text_size(1);
        }

        draw_shot(i, x, y);

        if (i == 3) {
            x = 0.75f;
            y = 0.15f;
        } else {
            // Previous row plus the double step, rounded to float once.
            y = (float)((double)y + row_step());
        }
    }
}

// The picture restored from the copy kept while nothing it shows changes;
// drawn and kept again otherwise (FrameDrawing::picture).
void draw_kept_picture()
{
    bind_font(crayle_font);
    std::vector<uint64_t> key;
    KeptFrame::add_drawing_state(&key);
    const Color *colors[] = {&get_color(COLOR_TITLE), &get_color(COLOR_SELECTED), &get_color(COLOR_UNSELECTED)};
    for (const Color *c : colors) {
        const float rgb[3] = {c->x, c->y, c->z};
        for (float v : rgb) {
            uint32_t u;
            memcpy(&u, &v, 4);
            key.push_back(u);
        }
    }
    const float metrics[2] = {aspect, get_line_advance()};
    for (float v : metrics) {
        uint32_t u;
        memcpy(&u, &v, 4);
        key.push_back(u);
    }
    key.push_back(crayle_font);
    key.push_back(thumb_cache_generation());
    key.push_back((uint64_t)mode << 32 | (uint32_t)sel);
    for (const FileSlot &f : slot) {
        key.push_back((uint64_t)f.shot_tex << 2 | (f.used ? 1u : 0u) | (f.damaged ? 2u : 0u));
    }
    frame_drawing().picture(kept_picture, key, draw_picture);
}

void disp()
{
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    draw_kept_picture();  // clears only when it draws
    draw_msg();
    first_frame = false;
    glutSwapBuffers();
}

void idle()
{
    redraw_on_change();
    const bool drawn = picture_drawn;
    picture_drawn = false;
    if (!first_frame && !drawn && decode_one()) {
        glutPostRedisplay();
    }
}

// Enter on the selected slot: back to the editor, which loads or saves,
// unless there is nothing to load or the player has to confirm first.
void accept()
{
    if (mode == FDLG_LOAD) {
        if (slot[sel].damaged) {
            show_message("that slot is damaged", 2000, -1);
            return;
        }
        if (!slot[sel].used) {
            show_message("that's an unused slot", 2000, -1);
            return;
        }
        if (session.unsaved_changes &&
            !confirm_again(CONFIRM_LOAD, sel, "the level has unsaved changes:\npress again to load")) {
            return;
        }
    } else if (slot[sel].used || slot[sel].damaged) {
        const char *q = slot[sel].damaged ? "overwrite the damaged slot?\npress again to save"
                                          : "overwrite that level?\npress again to save";
        if (!confirm_again(CONFIRM_OVERWRITE, sel, q)) {
            return;
        }
    }
    session.chosen_slot = sel;
    play_sound(Sound::MenuTake);
    switch_state(SCREEN_EDITOR);
}

void keyb(unsigned char key, int, int)
{
    switch (key) {
    case KEYB_LINE_FEED:
    case KEYB_RETURN: accept(); break;
    case KEYB_ESCAPE:
        confirm_forget();
        sel = -1;
        switch_state(SCREEN_EDITOR);
        break;
    default: break;
    }
}

void skeyb(int key, int, int)
{
    confirm_forget();
    if (key == SDLK_UP && sel > 0) {
        sel--;
        play_sound(Sound::MenuMove);
        glutPostRedisplay();
    } else if (key == SDLK_DOWN && sel < num_slots - 1) {
        sel++;
        play_sound(Sound::MenuMove);
        glutPostRedisplay();
    }
}

}  // namespace

FileDialogMode fdlg_get_mode() { return mode; }

const char *fdlg_get_fname()
{
    if (sel < 0 || sel >= num_slots) {
        return nullptr;
    }
    snprintf(fname, sizeof fname, "%s", slot_path(sel).c_str());
    return fname;
}

int fdlg_selected() { return sel; }

bool fdlg_slot_damaged(int i) { return i >= 0 && i < num_slots && slot[i].damaged; }

bool fdlg_slot_used(int i) { return i >= 0 && i < num_slots && slot[i].used; }

unsigned int fdlg_slot_texture(int i) { return i >= 0 && i < num_slots ? slot[i].shot_tex : 0; }

unsigned long fdlg_pictures_drawn() { return pictures_drawn; }

int fdlg_thumbnails_pending()
{
    int n = 0;
    for (const FileSlot &f : slot) {
        n += f.shot_pending ? 1 : 0;
    }
    return n;
}

bool fdlg_init()
{
    // as at program start: nothing selected or chosen yet
    sel = -1;
    session.dialog_slot = -1;
    session.chosen_slot = -1;
    return true;
}

void fdlg_start()
{
    glutDisplayFunc(disp);
    glutKeyboardFunc(keyb);
    glutSpecialFunc(skeyb);
    glutIdleFunc(idle);
    mode = session.dialog_mode;
    confirm_forget();
    find_files();
    first_frame = true;
}

void fdlg_stop()
{
    // the answer: the slot accepted, or -1 after Esc
    session.dialog_slot = sel >= 0 && sel < num_slots ? sel : -1;
    glutKeyboardFunc(nullptr);
    glutSpecialFunc(nullptr);
    glutIdleFunc(nullptr);
}
