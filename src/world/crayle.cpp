/*
 * Draws strokes as textured, alpha-blended quads. Every draw runs between begin_stroke and
 * end_stroke, and the first one loads the textures, so a GL context must be current by then. The
 * two texture names and init_done are shared state: after loading, either both names are set or
 * both are 0. crayle_reset returns all three to the unloaded state.
 */
#include "crayle.h"

#include <vorn/gl.h>

#include "data_dir.h"
#include "polyline.h"
#include "texture.h"

namespace {

bool init_done = false;
unsigned int crayle_tex = 0;
unsigned int falloff_tex = 0;

void init()
{
    crayle_tex = load_texture(data_path("crayle.png").c_str());
    if (crayle_tex) {
        falloff_tex = load_texture(data_path("falloff3.png").c_str());
        if (!falloff_tex) {
            // the two are a pair: without the second, strokes go untextured
            GLuint tex = crayle_tex;
            glDeleteTextures(1, &tex);
            crayle_tex = 0;
        }
    }
}

void begin_stroke()
{
    if (!init_done) {
        init();
        // Set even when loading failed, so missing images are not searched for again at each
        // stroke.
        init_done = true;
    }

    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, crayle_tex);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void end_stroke()
{
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
}

}  // namespace

void draw_crayle_line(const PolyLine *line, float samples_per_unit)
{
    begin_stroke();
    line->draw(samples_per_unit);
    end_stroke();
}

void draw_crayle_line(const PolyLine *line, float samples_per_unit, const Color &col)
{
    begin_stroke();
    line->draw(samples_per_unit, &col);
    end_stroke();
}

void draw_crayle_vertices(const StrokeVertex *verts, int count, const Color &col)
{
    begin_stroke();
    // Vertices go to GL as they stand, already in fixed point; only the colour is converted, 0.5
    // becoming 32768. col.w is ignored: alpha is fixed at 1.0.
    glBegin(GL_QUADS);
    // the colour as PolyLine::draw converts it
    glColor4x(fixed_trunc_i32(col.x * 65536.0), fixed_trunc_i32(col.y * 65536.0), fixed_trunc_i32(col.z * 65536.0),
              0x10000);
    for (int i = 0; i < count; i++) {
        glTexCoord3x(verts[i].s, verts[i].t, 0);
        glVertex3x(verts[i].x, verts[i].y, 0);
    }
    glEnd();
    end_stroke();
}

void draw_crayle_line(const Vector2 &from, const Vector2 &to, float width, const Color &col)
{
    PolyLine line;
    line.add_point(from, 0);
    line.add_point(to, 0);
    line.set_width(width);
    line.set_color(col);
    draw_crayle_line(&line, 0);
}

unsigned int crayle_texture() { return crayle_tex; }

unsigned int crayle_falloff_texture() { return falloff_tex; }

void crayle_reset()
{
    // Call this while the context owning the names is still current, as glDeleteTextures acts on
    // the current one.
    GLuint names[2] = {crayle_tex, falloff_tex};
    for (GLuint name : names) {
        if (name) {
            glDeleteTextures(1, &name);
        }
    }
    crayle_tex = falloff_tex = 0;
    init_done = false;
}
