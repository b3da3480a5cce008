/*
 * Draws lines with the crayle texture, blended over what is already there. The textures are loaded
 * at the first draw, when a GL context must be current, and kept until crayle_reset deletes them.
 * The overload taking two points builds a temporary PolyLine and goes through the same path.
 */
#include "crayle.h"

#include <qimra/image.h>
#include <vorn/gl.h>

#include "polyline.h"

namespace {

bool init_done = false;
unsigned int crayle_tex = 0;
unsigned int falloff_tex = 0;

// Image file into a new texture; 0 on any failure (and no texture is left).
unsigned int load_texture(const char *fname)
{
	int xsz, ysz;
	void *img = load_image(fname, &xsz, &ysz);
	if(!img) {
		return 0;
	}

	GLuint tex = 0;
	glGenTextures(1, &tex);
	if(tex == 0) {
		free_image(img);
		return 0;
	}
	glBindTexture(GL_TEXTURE_2D, tex);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
	// GL takes its own copy of the pixels, so the image can be freed before the error check.
	glTexImage2D(GL_TEXTURE_2D, 0, 4, xsz, ysz, 0, GL_RGBA, GL_UNSIGNED_BYTE, img);
	free_image(img);

	// The upload returns nothing; the GL error state is the only sign that it failed.
	if(glGetError() != GL_NO_ERROR) {
		glDeleteTextures(1, &tex);
		return 0;
	}
	return tex;
}

void init()
{
	crayle_tex = load_texture("data/crayle.png");
	if(crayle_tex) {
		falloff_tex = load_texture("data/falloff3.png");
		if(!falloff_tex) {
			// the two are a pair: without the second, strokes go untextured
			GLuint tex = crayle_tex;
			glDeleteTextures(1, &tex);
			crayle_tex = 0;
		}
	}
}

}	// namespace

void draw_crayle_line(const PolyLine *line, float samples_per_unit)
{
	if(!init_done) {
		init();
		// Set even when loading failed, so missing files are not tried again at every stroke.
		init_done = true;
	}

	glEnable(GL_TEXTURE_2D);
	glBindTexture(GL_TEXTURE_2D, crayle_tex);
	glEnable(GL_BLEND);
	glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

	line->draw(samples_per_unit);

	glDisable(GL_TEXTURE_2D);
	glDisable(GL_BLEND);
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

unsigned int crayle_texture()
{
	return crayle_tex;
}

unsigned int crayle_falloff_texture()
{
	return falloff_tex;
}

void crayle_reset()
{
	GLuint names[2] = {crayle_tex, falloff_tex};
	for(GLuint name : names) {
		if(name) {
			glDeleteTextures(1, &name);
		}
	}
	crayle_tex = falloff_tex = 0;
	// Makes the next draw load both textures again, for instance in a new GL context.
	init_done = false;
}
