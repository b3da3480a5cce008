// Level select: pages of up to eight levels (two rows of four), each with
// its thumbnail, name, a mark when finished and its best time; the selected
// one framed, its hint on the bottom line.
//
// Every page's picture is drawn and kept in the first frame, with the
// thumbnails the thumbnail cache holds; those it does not are decoded after
// it, one a main-loop pass (the shown page's first), and their page drawn
// again when shown. A frame after the first restores the page and draws the
// selection's frame and hint over it, and while nothing changes the whole
// frame is restored.
#include "level_select.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <vorn/gl.h>

#include "backdrop.h"
#include "campaign.h"
#include "constants.h"
#include "crayle.h"
#include "game.h"
#include "kept_frame.h"
#include "level.h"
#include "level_renderer.h"
#include "message.h"
#include "options.h"
#include "palette.h"
#include "parts.h"
#include "redraw.h"
#include "sdlglut.h"
#include "session.h"
#include "settings_keep.h"
#include "shell_state.h"
#include "sound.h"
#include "text.h"
#include "thumb_cache.h"

namespace {

const int cols = 4, rows = 2, per_page = cols * rows;
const int num_slots = 8;

// The grid in frame pixels: cells of cell_w x cell_h below grid_top, each a
// thumbnail of thumb_w x thumb_h centred at its top, its name and its time
// below.
const int cell_w = 80, cell_h = 92, grid_top = 26;
const int thumb_w = 64, thumb_h = 48, thumb_top = 6;

struct Item {
    int campaign;  // campaign index, or -1
    int slot;      // slot, or -1
};

struct Page {
    std::string title;
    std::vector<Item> items;
};

struct SlotState {
    bool known;  // id below has been looked at
    FileIdentity id;
    bool used, damaged;
};

std::vector<Page> pages;
int page, cell;
SlotState slots[num_slots];
std::vector<unsigned int> campaign_tex;
unsigned int slot_tex[num_slots];
// Thumbnails still to be decoded (the cache did not have them): one is
// decoded in each main-loop pass after the first frame, the shown page's
// first; the cell shows an empty frame until then.
struct Pending {
    int campaign, slot;
    bool ahead = false;  // decoded, the texture to make next pass
};
std::vector<Pending> pending;
// The first frame of this opening draws every page; later frames draw only
// the page shown, when it changed.
bool first_frame;

KeptFrame kept_picture;
std::vector<KeptFrame> page_pictures;
unsigned long drawn;
// What every picture of this frame depends on (the drawing state as the
// frame starts, colours, metrics, the thumbnails' generation).
std::vector<uint64_t> frame_key;

const Item &selected() { return pages[page].items[cell]; }

void build_pages()
{
    pages.clear();
    for (int c = 0; c < campaign_chapter_count(); c++) {
        int part = 0;
        for (int i = 0; i < campaign_level_count(); i++) {
            if (campaign_level(i).chapter != c) {
                continue;
            }
            if (part == 0 || (int)pages.back().items.size() == per_page) {
                char title[96];
                snprintf(title, sizeof title, part == 0 ? "chapter %d: %s" : "chapter %d: %s, more", c + 1,
                         campaign_chapter_name(c));
                pages.push_back({title, {}});
                part++;
            }
            pages.back().items.push_back({i, -1});
        }
    }
    Page mine{"your levels", {}};
    for (int s = 0; s < num_slots; s++) {
        mine.items.push_back({-1, s});
    }
    pages.push_back(mine);
    page_pictures.resize(pages.size());
}

// What is in each slot now; a slot file is read again only when it changed
// since it was last looked at.
void scan_slots()
{
    Level tmp;
    for (int s = 0; s < num_slots; s++) {
        SlotState &st = slots[s];
        const std::string path = session_slot_path(s);
        FileIdentity id;
        if (!file_identity(path.c_str(), &id)) {
            st.known = false;
            st.used = st.damaged = false;
        } else if (!st.known || st.id != id) {
            st.known = true;
            st.id = id;
            st.used = tmp.load(path.c_str());
            st.damaged = !st.used;
            tmp.reset();
        }
        slot_tex[s] = 0;
        if (st.used && !thumb_kept((path + ".png").c_str(), &slot_tex[s])) {
            pending.push_back({-1, s});
        }
    }
    campaign_tex.resize((size_t)campaign_level_count());
    for (int i = 0; i < campaign_level_count(); i++) {
        campaign_tex[(size_t)i] = 0;
        if (!thumb_kept(campaign_thumbnail_path(i).c_str(), &campaign_tex[(size_t)i])) {
            pending.push_back({i, -1});
        }
    }
}

bool on_page(const Pending &d, int p)
{
    for (const Item &it : pages[(size_t)p].items) {
        if ((d.campaign >= 0 && it.campaign == d.campaign) || (d.slot >= 0 && it.slot == d.slot)) {
            return true;
        }
    }
    return false;
}

// Decodes one pending thumbnail (one of the shown page when there is one):
// the decoding in one pass, the texture (and the page drawn with it) in the
// next; true when it shows on the page shown.
bool decode_one()
{
    if (pending.empty()) {
        return false;
    }
    size_t at = 0;
    while (at < pending.size() && !on_page(pending[at], page)) {
        at++;
    }
    if (at == pending.size()) {
        at = 0;
    }
    const Pending d = pending[at];
    const std::string png = d.campaign >= 0 ? campaign_thumbnail_path(d.campaign) : session_slot_path(d.slot) + ".png";
    if (!d.ahead) {
        pending[at].ahead = true;
        if (thumb_decode_ahead(png.c_str())) {
            return false;
        }
    }
    pending.erase(pending.begin() + (long)at);
    (d.campaign >= 0 ? campaign_tex[(size_t)d.campaign] : slot_tex[d.slot]) = thumb_texture(png.c_str());
    return on_page(d, page);
}

void select_item(int campaign, int slot)
{
    for (size_t p = 0; p < pages.size(); p++) {
        for (size_t c = 0; c < pages[p].items.size(); c++) {
            const Item &it = pages[p].items[c];
            if ((campaign >= 0 && it.campaign == campaign) || (slot >= 0 && it.slot == slot)) {
                page = (int)p;
                cell = (int)c;
                return;
            }
        }
    }
}

// Where the screen opens: back from the game at the level played; else at
// the slot the editor loaded or saved in this run; else at the first
// built-in level not finished yet (the first one when all are).
void choose_opening()
{
    page = cell = 0;
    if (current_state() == SCREEN_GAME) {
        if (session.play_campaign >= 0) {
            select_item(session.play_campaign, -1);
            return;
        }
        for (int s = 0; s < num_slots; s++) {
            if (session.play_path == session_slot_path(s)) {
                select_item(-1, s);
                return;
            }
        }
    }
    if (session.chosen_slot >= 0) {
        select_item(-1, session.chosen_slot);
        return;
    }
    for (int i = 0; i < campaign_level_count(); i++) {
        if (progress_best(campaign_level(i).key) < 0) {
            select_item(i, -1);
            return;
        }
    }
}

// Frame pixel to world (the projection of reshape).
float world_x(float px) { return (float)((double)aspect * (2.0 * (double)px / frame_width - 1.0)); }
float world_y(float py) { return (float)(1.0 - 2.0 * (double)py / frame_height); }

void cell_origin(int c, int *x, int *y)
{
    *x = (c % cols) * cell_w;
    *y = grid_top + (c / cols) * cell_h;
}

void frame_rect(float x0, float y0, float x1, float y1, float w, const Color &col)
{
    const Vector2 a(world_x(x0), world_y(y0)), b(world_x(x1), world_y(y0));
    const Vector2 c(world_x(x1), world_y(y1)), d(world_x(x0), world_y(y1));
    draw_crayle_line(a, b, w, col);
    draw_crayle_line(b, c, w, col);
    draw_crayle_line(c, d, w, col);
    draw_crayle_line(d, a, w, col);
}

void draw_thumb(unsigned int tex, int x, int y)
{
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glPushAttrib(GL_ENABLE_BIT);
    if (tex) {
        glBindTexture(GL_TEXTURE_2D, tex);
        glEnable(GL_TEXTURE_2D);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    } else {
        glDisable(GL_TEXTURE_2D);
        glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
    }
    const float x0 = world_x((float)x), x1 = world_x((float)(x + thumb_w));
    const float y0 = world_y((float)(y + thumb_h)), y1 = world_y((float)y);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(x0, y0);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(x1, y0);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(x1, y1);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(x0, y1);
    glEnd();
    glPopAttrib();
}

// Prints s centred on frame pixel column cx at baseline y, cut short to
// fit max_w pixels.
void print_centred(const char *s, float cx, float y, float max_w)
{
    std::string t = s;
    const double max_frac = (double)max_w / frame_width;
    while (t.size() > 2 && (double)get_text_width(t.c_str()) > max_frac) {
        t.resize(t.size() - 3);
        t += "..";
    }
    set_text_pos((float)((double)cx / frame_width - 0.5 * (double)get_text_width(t.c_str())),
                 (float)((double)y / frame_height));
    print_string(t.c_str());
}

void set_color(const Color &c) { set_text_color(c.x, c.y, c.z, 1); }

void draw_tick(float x, float y)
{
    const Color green(0.45f, 0.95f, 0.45f, 1);
    draw_crayle_line(Vector2(world_x(x), world_y(y)), Vector2(world_x(x + 4), world_y(y + 5)), 0.03f, green);
    draw_crayle_line(Vector2(world_x(x + 4), world_y(y + 5)), Vector2(world_x(x + 12), world_y(y - 6)), 0.03f, green);
}

void draw_cell(const Item &it, int c)
{
    int x, y;
    cell_origin(c, &x, &y);
    const int tx = x + (cell_w - thumb_w) / 2, ty = y + thumb_top;
    const float cx = (float)x + cell_w * 0.5f;
    unsigned int tex = it.campaign >= 0 ? campaign_tex[(size_t)it.campaign] : slot_tex[it.slot];
    draw_thumb(tex, tx, ty);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    frame_rect((float)tx, (float)ty, (float)(tx + thumb_w), (float)(ty + thumb_h), 0.02f, Color(1, 1, 1, 1));

    bind_font(crayle_font);
    set_text_size(0.8f);
    const float name_y = (float)(ty + thumb_h + 12), time_y = name_y + 10;
    if (it.campaign >= 0) {
        const CampaignLevel &lv = campaign_level(it.campaign);
        set_color(get_color(COLOR_UNSELECTED));
        print_centred(lv.name, cx, name_y, cell_w - 4);
        const long best = progress_best(lv.key);
        if (best >= 0) {
            char t[64];
            game_time_text((unsigned int)best, t);
            set_text_color(0.45f, 0.95f, 0.45f, 1);
            print_centred(t, cx, time_y, cell_w - 4);
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            draw_tick((float)(tx + thumb_w - 8), (float)(ty + 4));
        }
    } else {
        char label[32];
        snprintf(label, sizeof label, "level %d", it.slot + 1);
        const SlotState &st = slots[it.slot];
        if (st.used) {
            set_color(get_color(COLOR_UNSELECTED));
        } else {
            set_text_color(0.5f, 0.5f, 0.5f, 1);
        }
        print_centred(label, cx, name_y, cell_w - 4);
        if (!st.used) {
            if (st.damaged) {
                set_text_color(0.95f, 0.45f, 0.4f, 1);
            }
            print_centred(st.damaged ? "damaged" : "empty", cx, time_y, cell_w - 4);
        }
    }
    set_text_size(1);
}

// Page p without the selection: backdrop, title, page number, cells.
void draw_page(int p)
{
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    draw_backdrop();
    bind_font(crayle_font);
    set_color(get_color(COLOR_TITLE));
    set_text_size(0.9f);
    print_centred(pages[(size_t)p].title.c_str(), frame_width * 0.5f, 18, frame_width - 60);
    char num[32];
    snprintf(num, sizeof num, "%d/%d", p + 1, (int)pages.size());
    set_text_size(0.7f);
    set_text_color(0.6f, 0.6f, 0.6f, 1);
    set_text_pos((float)(1.0 - 0.02 - (double)get_text_width(num)), 0.075f);
    print_string(num);
    set_text_size(1);
    for (size_t c = 0; c < pages[(size_t)p].items.size(); c++) {
        draw_cell(pages[(size_t)p].items[c], (int)c);
    }
}

void push_float(std::vector<uint64_t> *key, float v)
{
    uint32_t u;
    memcpy(&u, &v, 4);
    key->push_back(u);
}

void make_frame_key()
{
    bind_font(crayle_font);
    frame_key.clear();
    KeptFrame::add_drawing_state(&frame_key);
    for (int role : {COLOR_TITLE, COLOR_SELECTED, COLOR_UNSELECTED}) {
        const Color &c = get_color(role);
        push_float(&frame_key, c.x);
        push_float(&frame_key, c.y);
        push_float(&frame_key, c.z);
    }
    push_float(&frame_key, aspect);
    push_float(&frame_key, get_line_advance());
    frame_key.push_back(crayle_font);
    frame_key.push_back(thumb_cache_generation());
}

// What page p's picture depends on.
std::vector<uint64_t> page_key(int p)
{
    std::vector<uint64_t> key = frame_key;
    key.push_back((uint64_t)p << 32 | pages.size());
    for (const Item &it : pages[(size_t)p].items) {
        if (it.campaign >= 0) {
            key.push_back((uint64_t)(progress_best(campaign_level(it.campaign).key) + 1) << 32 |
                          campaign_tex[(size_t)it.campaign]);
        } else {
            const SlotState &st = slots[it.slot];
            key.push_back((uint64_t)slot_tex[it.slot] << 2 | (st.used ? 1u : 0u) | (st.damaged ? 2u : 0u));
        }
    }
    return key;
}

// The shown page's picture restored, or drawn and kept; in the first frame
// every other page's too (those whose key changed).
void keep_pages()
{
    for (int i = 0; i <= (int)pages.size(); i++) {
        const int p = i < (int)pages.size() ? (i == page || !first_frame ? -1 : i) : page;
        if (p < 0) {
            continue;
        }
        std::vector<uint64_t> key = page_key(p);
        KeptFrame &kept = page_pictures[(size_t)p];
        if (p == page ? !kept.restore(key) : !kept.holds(key)) {
            draw_page(p);
            kept.keep(key);
            drawn++;
        }
    }
}

// The selected cell's frame and the bottom line (its hint).
void draw_selection()
{
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    int x, y;
    cell_origin(cell, &x, &y);
    const int tx = x + (cell_w - thumb_w) / 2, ty = y + thumb_top;
    frame_rect((float)(tx - 3), (float)(ty - 3), (float)(tx + thumb_w + 3), (float)(ty + thumb_h + 3), 0.035f,
               get_color(COLOR_SELECTED));
    const Item &it = selected();
    const char *line;
    char buf[96];
    if (it.campaign >= 0) {
        line = campaign_level(it.campaign).hint;
    } else if (slots[it.slot].used) {
        line = "a level of your own";
    } else if (slots[it.slot].damaged) {
        line = "this slot's file is damaged";
    } else {
        snprintf(buf, sizeof buf, "empty: save a level here in the editor");
        line = buf;
    }
    bind_font(crayle_font);
    set_text_size(0.8f);
    set_color(get_color(COLOR_SELECTED));
    print_centred(line, frame_width * 0.5f, 232, frame_width - 8);
    set_text_size(1);
}

void draw_picture()
{
    keep_pages();
    draw_selection();
}

void disp()
{
    // The same drawing state at the start of every frame, whatever the
    // frame before left.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    make_frame_key();
    std::vector<uint64_t> key = page_key(page);
    key.push_back((uint64_t)cell);
    frame_drawing().picture(kept_picture, key, draw_picture);
    first_frame = false;
    draw_msg();
    glutSwapBuffers();
}

void idle()
{
    redraw_on_change();
    if (!first_frame && decode_one()) {
        glutPostRedisplay();
    }
}

void play()
{
    const Item &it = selected();
    if (it.campaign >= 0) {
        session.play_path = campaign_level_path(it.campaign);
        session.play_campaign = it.campaign;
    } else {
        if (slots[it.slot].damaged) {
            show_message("that slot is damaged", 2000, -1);
            return;
        }
        if (!slots[it.slot].used) {
            show_message("that's an unused slot", 2000, -1);
            return;
        }
        session.play_path = session_slot_path(it.slot);
        session.play_campaign = -1;
    }
    play_sound(Sound::MenuTake);
    switch_state(SCREEN_GAME);
}

void moved(int to_page, int to_cell)
{
    if (to_page == page && to_cell == cell) {
        return;
    }
    page = to_page;
    cell = to_cell;
    play_sound(Sound::MenuMove);
    glutPostRedisplay();
}

int count(int p) { return (int)pages[(size_t)p].items.size(); }

void skeyb(int key, int, int)
{
    const int n = count(page), col = cell % cols;
    const int last_page = (int)pages.size() - 1;
    switch (key) {
    case SDLK_RIGHT:
        if (cell + 1 < n) {
            moved(page, cell + 1);
        } else if (page < last_page) {
            moved(page + 1, 0);
        }
        break;
    case SDLK_LEFT:
        if (cell > 0) {
            moved(page, cell - 1);
        } else if (page > 0) {
            moved(page - 1, count(page - 1) - 1);
        }
        break;
    case SDLK_DOWN:
        if (cell + cols < n) {
            moved(page, cell + cols);
        } else if (cell / cols < (n - 1) / cols) {
            moved(page, n - 1);  // a shorter last row
        } else if (page < last_page) {
            moved(page + 1, std::min(col, count(page + 1) - 1));
        }
        break;
    case SDLK_UP:
        if (cell >= cols) {
            moved(page, cell - cols);
        } else if (page > 0) {
            const int m = count(page - 1);
            moved(page - 1, std::min((m - 1) / cols * cols + col, m - 1));
        }
        break;
    case SDLK_END:
    case SDLK_HOME: options_volume_step(key == SDLK_END ? 1 : -1); break;
    default: break;
    }
}

void keyb(unsigned char key, int, int)
{
    switch (key) {
    case KEYB_LINE_FEED:
    case KEYB_RETURN: play(); break;
    case KEYB_ESCAPE: switch_state(SCREEN_MENU); break;
    default: break;
    }
}

// A click on a level selects it and plays it.
void mouse(int button, int state, int x, int y)
{
    if (button != GLUT_LEFT_BUTTON || state != GLUT_DOWN || y < grid_top) {
        return;
    }
    const int col = x / cell_w, row = (y - grid_top) / cell_h;
    if (x < 0 || col >= cols || row >= rows) {
        return;
    }
    const int c = row * cols + col;
    if (c >= count(page)) {
        return;
    }
    if (c != cell) {
        cell = c;
        glutPostRedisplay();
    }
    play();
}

}  // namespace

int lsel_page() { return page; }

int lsel_page_count() { return (int)pages.size(); }

int lsel_cell() { return cell; }

int lsel_selected_campaign() { return pages.empty() ? -1 : selected().campaign; }

int lsel_selected_slot() { return pages.empty() ? -1 : selected().slot; }

void lsel_cell_centre(int c, int *x, int *y)
{
    cell_origin(c, x, y);
    *x += cell_w / 2;
    *y += thumb_top + thumb_h / 2;
}

unsigned long lsel_pictures_drawn() { return drawn; }

int lsel_thumbnails_pending() { return (int)pending.size(); }

bool lsel_init()
{
    build_pages();
    return true;
}

void lsel_start()
{
    glutDisplayFunc(disp);
    glutKeyboardFunc(keyb);
    glutSpecialFunc(skeyb);
    glutMouseFunc(mouse);
    glutIdleFunc(idle);
    glutSetCursor(1);
    if (pages.empty()) {
        build_pages();
    }
    pending.clear();
    first_frame = true;
    scan_slots();
    choose_opening();
}

void lsel_stop()
{
    glutKeyboardFunc(nullptr);
    glutSpecialFunc(nullptr);
    glutMouseFunc(nullptr);
    glutIdleFunc(nullptr);
}
