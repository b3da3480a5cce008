// The simulation space over a Chipmunk space.
#include <dromble/simspace.h>
#include <dromble/body.h>
#include <dromble/constraint.h>
#include <dromble/shape.h>

#include <algorithm>

#include "dromble_internal.h"

namespace {

// Share of the contact overlap corrected per step (the old library's fixed value).
const double CONTACT_BIAS_PER_STEP = 0.1;

// Carries find_shapes' hit list and the map of active shapes through the library's untyped
// callback pointer. Both pointers are borrowed and need to last only for the one query.
struct QueryData {
    std::vector<Shape *> *svec;
    const std::map<cpShape *, Shape *> *smap;
};

// Runs once for each library shape hit. The map lookup both turns the cpShape into its wrapper and
// filters: a shape registered as static, or added to the library space directly, has no entry and
// is dropped.
void query_func(cpShape *shape, cpVect, cpFloat, cpVect, void *data)
{
    QueryData *qd = static_cast<QueryData *>(data);
    auto it = qd->smap->find(shape);
    if (it != qd->smap->end()) qd->svec->push_back(it->second);
}

// Matches by address and keeps the order of the remaining entries, which the destructor relies on
// to delete in registration order.
template <class T> bool erase_first(std::vector<T *> &list, const T *obj)
{
    auto it = std::find(list.begin(), list.end(), obj);
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}

// The user data is the Shape pointer stored by Shape::init_shape. A library shape without user
// data counts as not a segment.
bool is_segment(const cpShape *shape)
{
    const Shape *s = static_cast<const Shape *>(cpShapeGetUserData(shape));
    return s != nullptr && dynamic_cast<const Segment *>(s) != nullptr;
}

// Segments never collide with segments (the contact pairs the game was built
// on: strokes are segments, moving parts are polygons and circles).
// Chipmunk 7 has segment-segment contacts, so they are ignored here.
cpBool begin_func(cpArbiter *arb, cpSpace *space, cpDataPointer)
{
    cpShape *a, *b;
    cpArbiterGetShapes(arb, &a, &b);
    // Returning cpFalse from a begin callback makes the library ignore the pair until the two
    // shapes separate.
    if (is_segment(a) && is_segment(b)) return cpFalse;
    // Installing begin_func replaces the library's default begin callback, which is what would run
    // the per-type wildcard handlers, so they are called here. Both results are taken before the
    // && so that B's handler runs even when A's refuses the contact.
    cpBool ra = cpArbiterCallWildcardBeginA(arb, space);
    cpBool rb = cpArbiterCallWildcardBeginB(arb, space);
    return ra && rb;
}

bool finite_bb(cpBB bb)
{
    return std::isfinite(bb.l) && std::isfinite(bb.b) && std::isfinite(bb.r) && std::isfinite(bb.t);
}

}  // namespace

SimSpace::SimSpace() : space(nullptr), upd_interval(0.016f), prev_upd(0.0f), steps(0), max_steps(0)
{
    dromble_init();
    // Has to follow dromble_init(), whose throwaway space must be the first in the process to take
    // the library's banner.
    space = cpSpaceNew();
    cpSpaceSetUserData(space, this);
    cpSpaceAddDefaultCollisionHandler(space)->beginFunc = begin_func;
    apply_step_length();
}

// Works in two passes. The first unlinks each object and nulls its owner, so that in the second
// ~Shape finds no owner and does not call back into remove_shape on a space being torn down. The
// comparison with space is needed because a registered shape or joint that lacks a body may be
// outside the library space.
SimSpace::~SimSpace()
{
    // Empty the library space first, so that no library call below touches an
    // object that has already been destroyed.
    for (Constraint *c : joints) {
        if (cpConstraintGetSpace(c->cpcon) == space) cpSpaceRemoveConstraint(space, c->cpcon);
        c->owner = nullptr;
    }
    for (Shape *s : shapes) {
        if (cpShapeGetSpace(s->cpshape) == space) cpSpaceRemoveShape(space, s->cpshape);
        s->owner = nullptr;
    }
    for (Body *b : bodies) {
        if (cpBodyGetSpace(b->cpbody) == space) cpSpaceRemoveBody(space, b->cpbody);
        b->owner = nullptr;
    }
    std::vector<Body *> bl;
    std::vector<Shape *> sl;
    std::vector<Constraint *> jl;
    bl.swap(bodies);
    sl.swap(shapes);
    jl.swap(joints);
    cpshape_map.clear();
    for (Body *b : bl) delete b;
    for (Shape *s : sl) delete s;
    for (Constraint *c : jl) delete c;
    cpSpaceFree(space);
}

void SimSpace::set_gravity(const Vector2 &g)
{
    if (is_finite(g)) cpSpaceSetGravity(space, to_cp(g));
}

Vector2 SimSpace::get_gravity() const { return from_cp(cpSpaceGetGravity(space)); }

void SimSpace::set_iterations(int iter)
{
    if (iter > 0) cpSpaceSetIterations(space, iter);
}

int SimSpace::get_iterations() const { return cpSpaceGetIterations(space); }

void SimSpace::obj_size_hint(float sz)
{
    // Chipmunk 7's bounding-box tree adapts to object sizes by itself. Its
    // spatial hash is not used: its int cell indices overflow (and loop) for
    // shapes far from the origin.
    (void)sz;
}

void SimSpace::set_collision_slop(float slop)
{
    if (slop >= 0.0f && std::isfinite(slop)) cpSpaceSetCollisionSlop(space, slop);
}

float SimSpace::get_collision_slop() const { return static_cast<float>(cpSpaceGetCollisionSlop(space)); }

void SimSpace::set_update_interval(float sec)
{
    // Written as a negated comparison so that NaN, for which every comparison is false, is
    // rejected too.
    if (!(sec > 0.0f) || !std::isfinite(sec)) return;
    upd_interval = sec;
    apply_step_length();
}

// Chipmunk 7 states its correction rates per second; the wrapper's are per
// step, so they are converted whenever the step length changes.
void SimSpace::apply_step_length()
{
    double dt = upd_interval;
    // The library wants the fraction of overlap left after one second. With 0.1 corrected per step
    // and dt = 0.016 there are 62.5 steps a second, so the value is 0.9^62.5, about 0.0014.
    cpSpaceSetCollisionBias(space, per_step_to_decay(CONTACT_BIAS_PER_STEP, dt));
    for (Constraint *c : joints) c->apply_bias(dt);
}

// With an interval of 0.016, a previous time of 0 and sec = 0.05, three steps are taken, about
// 0.002 is left over and prev_upd becomes about 0.048. A sec earlier than prev_upd gives a
// negative interval and does nothing, so a clock that starts again needs restart_clock.
void SimSpace::update(float sec)
{
    if (!std::isfinite(sec)) return;
    float interval = sec - prev_upd;
    if (!(interval >= upd_interval)) return;
    int taken = 0;
    while (interval >= upd_interval) {
        // Tested only while a whole step is still due, so an update that needs exactly max_steps
        // steps keeps its remainder. With a limit of 3 and sec = 0.1 from 0, three steps run and
        // the remaining 0.052 or so is dropped.
        if (max_steps > 0 && taken == max_steps) {
            // the rest is not simulated: the clock jumps to sec
            interval = 0.0f;
            break;
        }
        cpSpaceStep(space, static_cast<double>(upd_interval));
        steps++;
        taken++;
        float rest = interval - upd_interval;
        // For example, floats near 1000000 are 0.0625 apart, so subtracting 0.016 rounds back to
        // the same number. One step has been taken by then.
        if (rest == interval) {
            // The step is below the resolution of the time left: the gap can
            // never be consumed. Give it up instead of looping for ever.
            interval = 0.0f;
            break;
        }
        interval = rest;
    }
    // Holds back the unsimulated remainder, so the next call counts it again; where the interval
    // was zeroed above, this is simply sec.
    prev_upd = sec - interval;
}

void SimSpace::set_max_steps(int n)
{
    if (n >= 0) max_steps = n;
}

void SimSpace::restart_clock(float sec)
{
    if (std::isfinite(sec)) prev_upd = sec;
}

// ---- registration ----

void SimSpace::release_body(Body *body)
{
    if (body->owner != nullptr) body->owner->remove_body(body);
}

void SimSpace::release_shape(Shape *shape)
{
    if (shape->owner != nullptr) shape->owner->remove_shape(shape);
}

void SimSpace::release_constraint(Constraint *constr)
{
    if (constr->owner != nullptr) constr->owner->remove_constraint(constr);
}

bool SimSpace::add_body(Body *body)
{
    // The library space is locked while it steps or runs a query, and its contents cannot change
    // then, so a call from inside a callback is refused.
    if (body == nullptr || body->owner == this || cpSpaceIsLocked(space)) return false;
    release_body(body);
    // Still set if the body's former space was locked and refused the release, or if the body was
    // added to a library space directly. In both cases it must not be added to a second one.
    if (cpBodyGetSpace(body->cpbody) != nullptr) return false;
    bodies.push_back(body);
    body->owner = this;
    cpSpaceAddBody(space, body->cpbody);
    return true;
}

bool SimSpace::add_shape_common(Shape *shape, bool active)
{
    if (shape == nullptr || shape->owner == this || cpSpaceIsLocked(space)) return false;
    // Checked before release_shape, so a shape without a body keeps its present registration.
    if (shape->body == nullptr || cpShapeGetBody(shape->cpshape) == nullptr) return false;
    release_shape(shape);
    if (cpShapeGetSpace(shape->cpshape) != nullptr) return false;
    // A shape with non-finite coordinates would corrupt the library's index.
    if (!finite_bb(cpShapeCacheBB(shape->cpshape))) return false;
    shapes.push_back(shape);
    shape->owner = this;
    cpSpaceAddShape(space, shape->cpshape);
    // An entry in this map is all that distinguishes an active shape from a static one; both kinds
    // share the shapes list.
    if (active) cpshape_map[shape->cpshape] = shape;
    return true;
}

bool SimSpace::add_shape(Shape *shape) { return add_shape_common(shape, true); }

bool SimSpace::add_static_shape(Shape *shape) { return add_shape_common(shape, false); }

bool SimSpace::add_constraint(Constraint *constr)
{
    if (constr == nullptr || constr->owner == this || cpSpaceIsLocked(space)) return false;
    cpConstraint *cc = constr->cpcon;
    if (cc == nullptr || cpConstraintGetBodyA(cc) == nullptr || cpConstraintGetBodyB(cc) == nullptr) return false;
    release_constraint(constr);
    if (cpConstraintGetSpace(cc) != nullptr) return false;
    joints.push_back(constr);
    constr->owner = this;
    cpSpaceAddConstraint(space, cc);
    // The joint's per-step coefficient has to be converted with this space's step length, which
    // may differ from that of the space it came from.
    constr->apply_bias(upd_interval);
    return true;
}

bool SimSpace::remove_body(Body *body)
{
    if (body == nullptr || body->owner != this || cpSpaceIsLocked(space)) return false;
    if (!erase_first(bodies, body)) return false;
    body->owner = nullptr;
    if (cpBodyGetSpace(body->cpbody) == space) cpSpaceRemoveBody(space, body->cpbody);
    return true;
}

bool SimSpace::remove_shape(Shape *shape)
{
    if (shape == nullptr || shape->owner != this || cpSpaceIsLocked(space)) return false;
    if (!erase_first(shapes, shape)) return false;
    shape->owner = nullptr;
    // A shape detached from its body stays registered but is outside the library space, and the
    // library must not be asked to remove it again.
    if (cpShapeGetSpace(shape->cpshape) == space) cpSpaceRemoveShape(space, shape->cpshape);
    // Does nothing for a static shape, which has no entry.
    cpshape_map.erase(shape->cpshape);
    return true;
}

// Either remove function accepts either kind of shape, since remove_shape does not look at which
// it is.
bool SimSpace::remove_static_shape(Shape *shape) { return remove_shape(shape); }

bool SimSpace::remove_constraint(Constraint *constr)
{
    if (constr == nullptr || constr->owner != this || cpSpaceIsLocked(space)) return false;
    if (!erase_first(joints, constr)) return false;
    constr->owner = nullptr;
    if (cpConstraintGetSpace(constr->cpcon) == space) cpSpaceRemoveConstraint(space, constr->cpcon);
    return true;
}

void SimSpace::clear_bodies(void (*destr)(Body *))
{
    if (cpSpaceIsLocked(space)) return;
    std::vector<Body *> list;
    // The member list is empty before any destr runs, so a body that destr registers goes into the
    // new list and is not cleared by this loop.
    list.swap(bodies);
    for (Body *b : list) {
        b->owner = nullptr;
        if (cpBodyGetSpace(b->cpbody) == space) cpSpaceRemoveBody(space, b->cpbody);
        // Comes last because destr may free b. With a null destr the bodies are only unregistered
        // and the caller must still dispose of them.
        if (destr != nullptr) destr(b);
    }
}

void SimSpace::clear_constraints(void (*destr)(Constraint *))
{
    if (cpSpaceIsLocked(space)) return;
    std::vector<Constraint *> list;
    list.swap(joints);
    for (Constraint *c : list) {
        c->owner = nullptr;
        if (cpConstraintGetSpace(c->cpcon) == space) cpSpaceRemoveConstraint(space, c->cpcon);
        if (destr != nullptr) destr(c);
    }
}

void SimSpace::clear_shapes(void (*destr)(Shape *))
{
    if (cpSpaceIsLocked(space)) return;
    // Unlink every active shape first, then hand them out: a deleter may
    // touch the space (for example by destroying a body).
    std::vector<Shape *> out;
    // The index advances only past shapes that stay, because erasing moves the next one into slot
    // i. From active A, static S, active B: A goes, S is kept as i becomes 1, then B goes, leaving
    // S.
    for (size_t i = 0; i < shapes.size();) {
        Shape *s = shapes[i];
        if (cpshape_map.count(s->cpshape) == 0) {
            i++;
            continue;
        }
        shapes.erase(shapes.begin() + static_cast<std::ptrdiff_t>(i));
        cpshape_map.erase(s->cpshape);
        s->owner = nullptr;
        if (cpShapeGetSpace(s->cpshape) == space) cpSpaceRemoveShape(space, s->cpshape);
        out.push_back(s);
    }
    if (destr != nullptr) {
        for (Shape *s : out) destr(s);
    }
}

void SimSpace::clear_static_shapes(void (*destr)(Shape *))
{
    if (cpSpaceIsLocked(space)) return;
    std::vector<Shape *> out;
    for (size_t i = 0; i < shapes.size();) {
        Shape *s = shapes[i];
        // The reverse of the test in clear_shapes: shapes with a map entry are kept. Those removed
        // have none, so the map needs no change.
        if (cpshape_map.count(s->cpshape) != 0) {
            i++;
            continue;
        }
        shapes.erase(shapes.begin() + static_cast<std::ptrdiff_t>(i));
        s->owner = nullptr;
        if (cpShapeGetSpace(s->cpshape) == space) cpSpaceRemoveShape(space, s->cpshape);
        out.push_back(s);
    }
    if (destr != nullptr) {
        for (Shape *s : out) destr(s);
    }
}

// The result points into fres, a member reused by each call, so the caller must not free it and
// must copy what it wants to keep across queries.
Shape **SimSpace::find_shapes(const Vector2 &pos, int *count) const
{
    fres.clear();
    if (!is_finite(pos)) return nullptr;
    QueryData qd = {&fres, &cpshape_map};
    // The library also reports static shapes; query_func keeps active ones only.
    cpSpacePointQuery(space, to_cp(pos), 0.0, CP_SHAPE_FILTER_ALL, query_func, &qd);
    if (fres.empty()) return nullptr;
    // Reached only when there are hits, so callers must test the returned pointer before reading
    // *count.
    if (count != nullptr) *count = static_cast<int>(fres.size());
    return fres.data();
}

bool SimSpace::has_body(const Body *body) const
{
    // Compares addresses without dereferencing body, unlike is_active_shape, which reads the shape
    // and so needs a live object.
    return std::find(bodies.begin(), bodies.end(), body) != bodies.end();
}

bool SimSpace::has_shape(const Shape *shape) const
{
    return std::find(shapes.begin(), shapes.end(), shape) != shapes.end();
}

bool SimSpace::is_active_shape(const Shape *shape) const
{
    return shape != nullptr && cpshape_map.count(shape->cpshape) != 0;
}

bool SimSpace::has_constraint(const Constraint *constr) const
{
    return std::find(joints.begin(), joints.end(), constr) != joints.end();
}
