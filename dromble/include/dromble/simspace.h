// The simulation space: the world, the bookkeeping of registered objects, the
// fixed-step update and the point query.
#ifndef DROMBLE_SIMSPACE_H
#define DROMBLE_SIMSPACE_H

#include <map>
#include <vector>

#include <math/vector.h>

struct cpSpace;
struct cpShape;
class Body;
class Shape;
class Constraint;

class SimSpace {
public:
    SimSpace();
    // Destroys every body, shape and constraint still registered (in that order,
    // each list in registration order), then frees the library space.
    ~SimSpace();

    SimSpace(const SimSpace &) = delete;
    SimSpace &operator=(const SimSpace &) = delete;

    cpSpace *chipmunk_space() const { return space; }

    void set_gravity(const Vector2 &g);
    Vector2 get_gravity() const;
    // iter >= 1; other values are ignored.
    void set_iterations(int iter);
    int get_iterations() const;
    // Typical object size. Kept as a hint only: the library's bounding-box
    // tree adapts to object sizes by itself.
    void obj_size_hint(float sz);
    // Contact overlap allowed before shapes are pushed apart (default 0.1).
    // Applies to this space only; negative or non-finite values are ignored.
    void set_collision_slop(float slop);
    float get_collision_slop() const;

    // Length of one simulation step, 0.016 s after construction. Values that are
    // not positive and finite are ignored.
    void set_update_interval(float sec);
    float get_update_interval() const { return upd_interval; }
    // The time (caller's clock) up to which the simulation has been advanced.
    float get_prev_update() const { return prev_upd; }
    // Number of steps taken since construction.
    unsigned long get_step_count() const { return steps; }
    // Advances the simulation to the absolute time sec in fixed steps; the
    // remainder below one interval carries into the next call.
    void update(float sec);
    // At most n steps per update (0, the default, for no limit). An update
    // the limit cuts short takes its n steps and lets the clock jump to sec:
    // after a stall the world goes on from where it was instead of catching
    // up (and a caller whose frames are slower than n steps is slowed down
    // rather than falling further behind every frame). Negative n is ignored.
    void set_max_steps(int n);
    int get_max_steps() const { return max_steps; }
    // Puts the simulation's clock back to sec, for a caller whose clock
    // starts again; the world itself is not changed.
    void restart_clock(float sec);

    // The add operations return false (and change nothing) for a null object, an
    // object already registered with this space, a shape without a body and a
    // constraint without both bodies. An object registered with another space is
    // taken out of that space first.
    bool add_body(Body *body);
    bool add_shape(Shape *shape);
    bool add_static_shape(Shape *shape);
    bool add_constraint(Constraint *constr);

    // False (nothing changes) when the object is not registered; otherwise it is
    // unregistered, not destroyed.
    bool remove_body(Body *body);
    bool remove_shape(Shape *shape);
    bool remove_static_shape(Shape *shape);
    bool remove_constraint(Constraint *constr);

    // Remove every object of the kind and pass each to destr (if not null).
    // clear_shapes acts on active shapes only, clear_static_shapes on static ones.
    void clear_bodies(void (*destr)(Body *));
    void clear_shapes(void (*destr)(Shape *));
    void clear_static_shapes(void (*destr)(Shape *));
    void clear_constraints(void (*destr)(Constraint *));

    // The active shapes containing pos. Null (and *count untouched) when there is
    // none; otherwise *count (if count is not null) = number of hits and the
    // returned array stays valid until the next find_shapes or change to the space.
    Shape **find_shapes(const Vector2 &pos, int *count) const;

    // Registration queries.
    int get_body_count() const { return static_cast<int>(bodies.size()); }
    int get_shape_count() const { return static_cast<int>(shapes.size()); }
    int get_active_shape_count() const { return static_cast<int>(cpshape_map.size()); }
    int get_constraint_count() const { return static_cast<int>(joints.size()); }
    bool has_body(const Body *body) const;
    bool has_shape(const Shape *shape) const;
    bool is_active_shape(const Shape *shape) const;
    bool has_constraint(const Constraint *constr) const;

private:
    cpSpace *space;
    std::vector<Body *> bodies;
    std::vector<Shape *> shapes;
    std::vector<Constraint *> joints;
    std::map<cpShape *, Shape *> cpshape_map;
    mutable std::vector<Shape *> fres;
    float upd_interval;
    float prev_upd;
    unsigned long steps;
    int max_steps;

    bool add_shape_common(Shape *shape, bool active);
    void apply_step_length();
    // Takes an object out of whatever wrapper space it is registered with.
    static void release_body(Body *body);
    static void release_shape(Shape *shape);
    static void release_constraint(Constraint *constr);
};

#endif
