// Collision shapes of the physics wrapper: Circle, Segment, Poly.
#ifndef DROMBLE_SHAPE_H
#define DROMBLE_SHAPE_H

#include <math/vector.h>

struct cpShape;
class Body;
class SimSpace;

class Shape {
public:
    explicit Shape(Body *body);
    // Takes the shape out of any space it is still registered with, then frees it.
    virtual ~Shape();
    // Moment of inertia of the outline for the body's mass about the body's
    // origin; 0 when detached.
    virtual float calc_moment() const = 0;

    Shape(const Shape &) = delete;
    Shape &operator=(const Shape &) = delete;

    cpShape *chipmunk_shape() const { return cpshape; }
    // The space this shape is registered with, or null.
    SimSpace *get_space() const { return owner; }

    void set_collision_type(unsigned int type);
    unsigned int get_collision_type() const;
    // Two shapes with the same non-zero group never collide.
    void set_group(unsigned int group);
    unsigned int get_group() const;
    // Two shapes collide only if their 32-bit layer masks share a bit.
    // A new shape is in layers 0..15 (mask 0xFFFF).
    void set_layer_mask(unsigned int mask);
    unsigned int get_layer_mask() const;
    // layer 0..31; other layer numbers are ignored (in_layer answers false).
    void add_to_layer(int layer);
    void remove_from_layer(int layer);
    bool in_layer(int layer) const;

    // Negative and non-finite values are ignored.
    void set_elasticity(float e);
    float get_elasticity() const;
    void set_friction(float f);
    float get_friction() const;

    // Attaches the shape to body (null detaches). A registered shape stays
    // registered; while it has no body it takes no part in the simulation or
    // in find_shapes.
    void add_to_body(Body *body);
    void remove_from_body();
    Body *get_body() const { return body; }

    // True when pt lies in the shape at its body's current pose.
    bool contains_point(const Vector2 &pt) const;

protected:
    cpShape *cpshape;
    Body *body;

    // Called by subclass constructors once cpshape exists.
    void init_shape();

private:
    // The space whose registration list holds this shape, or null.
    SimSpace *owner;

    friend class SimSpace;
    friend class Body;
};

class Circle : public Shape {
public:
    Circle(Body *body, float rad, const Vector2 &center);
    float calc_moment() const override;

    void set_radius(float rad);
    float get_radius() const;
    void set_center(const Vector2 &center);
    Vector2 get_center() const;
};

class Segment : public Shape {
public:
    Segment(Body *body, const Vector2 &a, const Vector2 &b, float rad);
    float calc_moment() const override;

    void set_endpoints(const Vector2 &a, const Vector2 &b);
    // idx 0: first endpoint, 1: second, anything else: (0, 0).
    Vector2 get_endpoint(int idx) const;
    void set_radius(float r);
    float get_radius() const;
};

class Poly : public Shape {
public:
    // Convex polygon in body coordinates; clockwise (or any) order is accepted.
    // The caller's array is copied, not retained.
    Poly(Body *body, const Vector2 *varr, int num_verts);
    float calc_moment() const override;

    void set_vertex_data(const Vector2 *varr, int num_verts);
    int get_vertex_count() const;
    // The polygon's vertex idx as the library stores it (counter-clockwise);
    // (0, 0) for an index out of range.
    Vector2 get_vertex(int idx) const;
};

#endif
