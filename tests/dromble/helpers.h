// Small builders shared by the wrapper's tests.
#ifndef TESTS_DROMBLE_HELPERS_H
#define TESTS_DROMBLE_HELPERS_H

#include <dromble/dromble.h>

#include <cmath>
#include <vector>

// Corners of a w x h box centred on the body origin, clockwise (y up):
// top-right, bottom-right, bottom-left, top-left.
inline std::vector<Vector2> box_corners(float w, float h)
{
    return {Vector2(w / 2, h / 2), Vector2(w / 2, -h / 2), Vector2(-w / 2, -h / 2), Vector2(-w / 2, h / 2)};
}

// A dynamic box body with its polygon (not registered anywhere).
struct BoxPart {
    Body *body;
    Poly *shape;

    BoxPart(float w, float h, float mass, const Vector2 &pos)
    {
        std::vector<Vector2> c = box_corners(w, h);
        body = new Body(mass, calc_moment_polygon(mass, c.data(), 4, Vector2()));
        body->set_position(pos);
        shape = new Poly(body, c.data(), 4);
    }
};

// Shape whose destructions are counted.
struct CountedCircle : public Circle {
    static int destroyed;
    CountedCircle(Body *b, float r) : Circle(b, r, Vector2()) {}
    ~CountedCircle() override { destroyed++; }
};

inline void delete_body(Body *b) { delete b; }
inline void delete_shape(Shape *s) { delete s; }
inline void delete_constraint(Constraint *c) { delete c; }

#endif
