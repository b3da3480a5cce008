#include "static_layer.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include <vorn/gl.h>

#include "crayle.h"
#include "fast_draw.h"
#include "level.h"
#include "polyline.h"
#include "scrawlix.h"

namespace {

// Key of the static layer: every value the backdrop and the level's drawing
// depend on. The pan reaches the level's pixels only through the model-view
// matrix (in fixed point), and the backdrop is fixed to the screen
// (draw_backdrop does not use the pan): a pan that moves by less than the
// matrix resolves - a ragdoll at rest - keeps the layer.
std::vector<uint64_t> layer_key(const Level *level)
{
	std::vector<uint64_t> k;
	k.push_back((uint64_t)(uintptr_t)level);
	k.push_back((uint64_t)(uintptr_t)fglGetFrameBuffer());
	GLint vp[4] = {0, 0, 0, 0};
	glGetIntegerv(GL_VIEWPORT, vp);
	k.push_back((uint64_t)(uint32_t)vp[2] << 32 | (uint32_t)vp[3]);
	GLfixed m[16];
	glGetFixedv(GL_MODELVIEW_MATRIX, m);
	k.insert(k.end(), m, m + 16);
	glGetFixedv(GL_PROJECTION_MATRIX, m);
	k.insert(k.end(), m, m + 16);
	glGetFixedv(GL_TEXTURE_MATRIX, m);
	k.insert(k.end(), m, m + 16);
	uint64_t caps = 0;
	const GLenum cap_list[] = {GL_SMOOTH, GL_LIGHTING, GL_TEXTURE_2D, GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T,
				   GL_DEPTH_TEST, GL_CULL_FACE, GL_BLEND, GL_PHONG};
	for(GLenum c : cap_list) {
		caps = caps << 1 | (glIsEnabled(c) ? 1u : 0u);
	}
	k.push_back(caps);
	k.push_back(crayle_texture());
	k.push_back(backdrop_generation());
	int n = level->get_line_count();
	k.push_back((uint64_t)n);
	for(int i = 0; i < n; i++) {
		k.push_back(level->get_line(i)->get_revision());
	}
	Vector2 marks[2] = {level->get_start(), level->get_end()};
	k.push_back((level->is_start_set() ? 1u : 0u) | (level->is_end_set() ? 2u : 0u));
	for(const Vector2 &v : marks) {
		uint64_t xy;
		memcpy(&xy, &v, 8);
		k.push_back(xy);
	}
	return k;
}

std::vector<uint64_t> kept_key;
std::vector<uint16_t> kept_pixels;

}	// namespace

void draw_static_layer(const Level *level, float pan)
{
	if(!fast_drawing) {
		draw_backdrop(pan);
		level->draw();
		return;
	}
	uint16_t *fb = fglGetFrameBuffer();
	GLint vp[4] = {0, 0, 0, 0};
	glGetIntegerv(GL_VIEWPORT, vp);
	const size_t n = fb && vp[2] > 0 && vp[3] > 0 ? (size_t)vp[2] * (size_t)vp[3] : 0;
	std::vector<uint64_t> key = layer_key(level);
	if(n && key == kept_key && kept_pixels.size() == n) {
		memcpy(fb, kept_pixels.data(), n * sizeof(uint16_t));
		return;
	}
	draw_backdrop(pan);
	level->draw();
	if(n) {
		kept_pixels.assign(fb, fb + n);
		kept_key.swap(key);
	}
}

void static_layer_forget()
{
	kept_key.clear();
	kept_pixels.clear();
}
