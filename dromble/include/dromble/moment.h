// Moments of inertia (mass first; about the body origin).
#ifndef DROMBLE_MOMENT_H
#define DROMBLE_MOMENT_H

#include <math/vector.h>

// Thin ring of radius r, shifted by offs: m*r^2 + m*|offs|^2.
float calc_moment_circle(float m, float r, const Vector2 &offs);
// Annulus with radii r1 and r2 (r1 = 0: solid disc), shifted by offs.
float calc_moment_wheel(float m, float r1, float r2, const Vector2 &offs);
// Polygon of num_verts vertices, each shifted by offs; any winding.
float calc_moment_polygon(float m, const Vector2 *varr, int num_verts, const Vector2 &offs);
// Thin rod from a to b: m*(|b - a|^2 / 12 + |(a + b) / 2|^2).
float calc_moment_segment(float m, const Vector2 &a, const Vector2 &b);

#endif
