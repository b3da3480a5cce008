// Collision shapes over Chipmunk shapes.
#include <dromble/shape.h>
#include <dromble/body.h>
#include <dromble/moment.h>
#include <dromble/simspace.h>

#include <vector>

#include "dromble_internal.h"

namespace {

// New shapes are in layers 0..15, as the game's levels and ragdoll expect.
const unsigned int DEFAULT_LAYERS = 0xFFFFu;

cpBody *library_body(Body *body) { return body != nullptr ? body->chipmunk_body() : nullptr; }

// Brings the shape's cached world geometry up to its body's current pose
// (identity when detached). Only for shapes outside a library space: inside
// one the library keeps the cache itself.
void refresh_cache(cpShape *shape)
{
    if (cpShapeGetSpace(shape) != nullptr) return;
    cpBody *b = cpShapeGetBody(shape);
    if (b != nullptr)
        cpShapeCacheBB(shape);
    else
        cpShapeUpdate(shape, cpTransformIdentity);
}

// After a geometry change: keep the library's derived data in step.
void geometry_changed(cpShape *shape)
{
    cpSpace *sp = cpShapeGetSpace(shape);
    if (sp != nullptr)
        cpSpaceReindexShape(sp, shape);
    else
        refresh_cache(shape);
}

bool finite_bb(cpBB bb)
{
    return std::isfinite(bb.l) && std::isfinite(bb.b) && std::isfinite(bb.r) && std::isfinite(bb.t);
}

std::vector<cpVect> widen(const Vector2 *varr, int num_verts)
{
    std::vector<cpVect> verts;
    if (varr != nullptr && num_verts > 0) {
        verts.reserve(static_cast<size_t>(num_verts));
        for (int i = 0; i < num_verts; i++) verts.push_back(to_cp(varr[i]));
    }
    // The library's hull needs at least one point.
    if (verts.empty()) verts.push_back(cpvzero);
    return verts;
}

}  // namespace

Shape::Shape(Body *body) : cpshape(nullptr), body(body), owner(nullptr) { dromble_init(); }

Shape::~Shape()
{
    if (owner != nullptr) owner->remove_shape(this);
    if (cpshape != nullptr) {
        // Not registered with a wrapper space, but possibly added to a
        // library space directly: never leave a freed shape in one.
        cpSpace *sp = cpShapeGetSpace(cpshape);
        if (sp != nullptr && !cpSpaceIsLocked(sp)) cpSpaceRemoveShape(sp, cpshape);
        cpShapeFree(cpshape);
    }
}

void Shape::init_shape()
{
    cpShapeSetUserData(cpshape, this);
    cpShapeSetFilter(cpshape, cpShapeFilterNew(CP_NO_GROUP, DEFAULT_LAYERS, DEFAULT_LAYERS));
    refresh_cache(cpshape);
}

void Shape::set_collision_type(unsigned int type) { cpShapeSetCollisionType(cpshape, type); }

unsigned int Shape::get_collision_type() const { return static_cast<unsigned int>(cpShapeGetCollisionType(cpshape)); }

void Shape::set_group(unsigned int group)
{
    cpShapeFilter f = cpShapeGetFilter(cpshape);
    f.group = group;
    cpShapeSetFilter(cpshape, f);
}

unsigned int Shape::get_group() const { return static_cast<unsigned int>(cpShapeGetFilter(cpshape).group); }

// The layer mask serves as both the shape's categories and the categories it
// accepts, which gives "collide when the masks share a bit".
void Shape::set_layer_mask(unsigned int mask)
{
    cpShapeFilter f = cpShapeGetFilter(cpshape);
    f.categories = mask;
    f.mask = mask;
    cpShapeSetFilter(cpshape, f);
}

unsigned int Shape::get_layer_mask() const { return static_cast<unsigned int>(cpShapeGetFilter(cpshape).categories); }

void Shape::add_to_layer(int layer)
{
    if (layer >= 0 && layer < 32) set_layer_mask(get_layer_mask() | (1u << layer));
}

void Shape::remove_from_layer(int layer)
{
    if (layer >= 0 && layer < 32) set_layer_mask(get_layer_mask() & ~(1u << layer));
}

bool Shape::in_layer(int layer) const { return layer >= 0 && layer < 32 && (get_layer_mask() & (1u << layer)) != 0; }

void Shape::set_elasticity(float e)
{
    if (e >= 0.0f && std::isfinite(e)) cpShapeSetElasticity(cpshape, e);
}

float Shape::get_elasticity() const { return static_cast<float>(cpShapeGetElasticity(cpshape)); }

void Shape::set_friction(float f)
{
    if (f >= 0.0f && std::isfinite(f)) cpShapeSetFriction(cpshape, f);
}

float Shape::get_friction() const { return static_cast<float>(cpShapeGetFriction(cpshape)); }

void Shape::add_to_body(Body *b)
{
    // The library cannot change the body of a shape that is in a space: take
    // it out, swap the body, put it back. A registered shape without a body
    // stays registered but out of the simulation until it is attached again.
    cpSpace *sp = cpShapeGetSpace(cpshape);
    if (sp != nullptr) {
        if (cpSpaceIsLocked(sp)) return;
        cpSpaceRemoveShape(sp, cpshape);
    }
    body = b;
    cpShapeSetBody(cpshape, library_body(b));
    cpSpace *home = owner != nullptr ? owner->chipmunk_space() : sp;
    if (home != nullptr && b != nullptr && !cpSpaceIsLocked(home) && finite_bb(cpShapeCacheBB(cpshape)))
        cpSpaceAddShape(home, cpshape);
    else
        refresh_cache(cpshape);
}

void Shape::remove_from_body() { add_to_body(nullptr); }

bool Shape::contains_point(const Vector2 &pt) const
{
    refresh_cache(cpshape);
    return cpShapePointQuery(cpshape, to_cp(pt), nullptr) < 0.0;
}

// ---- Circle ----

Circle::Circle(Body *body, float rad, const Vector2 &center) : Shape(body)
{
    cpshape = cpCircleShapeNew(library_body(body), rad, to_cp(center));
    init_shape();
}

float Circle::calc_moment() const
{
    if (body == nullptr) return 0.0f;
    return calc_moment_circle(body->get_mass(), get_radius(), Vector2(0, 0));
}

void Circle::set_radius(float rad)
{
    cpCircleShapeSetRadius(cpshape, rad);
    geometry_changed(cpshape);
}

float Circle::get_radius() const { return static_cast<float>(cpCircleShapeGetRadius(cpshape)); }

void Circle::set_center(const Vector2 &center)
{
    cpCircleShapeSetOffset(cpshape, to_cp(center));
    geometry_changed(cpshape);
}

Vector2 Circle::get_center() const { return from_cp(cpCircleShapeGetOffset(cpshape)); }

// ---- Segment ----

Segment::Segment(Body *body, const Vector2 &a, const Vector2 &b, float rad) : Shape(body)
{
    cpshape = cpSegmentShapeNew(library_body(body), to_cp(a), to_cp(b), rad);
    init_shape();
}

float Segment::calc_moment() const
{
    if (body == nullptr) return 0.0f;
    return calc_moment_segment(body->get_mass(), get_endpoint(0), get_endpoint(1));
}

void Segment::set_endpoints(const Vector2 &a, const Vector2 &b)
{
    cpSegmentShapeSetEndpoints(cpshape, to_cp(a), to_cp(b));
    geometry_changed(cpshape);
}

Vector2 Segment::get_endpoint(int idx) const
{
    if (idx == 0) return from_cp(cpSegmentShapeGetA(cpshape));
    if (idx == 1) return from_cp(cpSegmentShapeGetB(cpshape));
    return Vector2(0, 0);
}

void Segment::set_radius(float r)
{
    cpSegmentShapeSetRadius(cpshape, r);
    geometry_changed(cpshape);
}

float Segment::get_radius() const { return static_cast<float>(cpSegmentShapeGetRadius(cpshape)); }

// ---- Poly ----

// The library builds the convex hull of the points, so clockwise input (and
// any other order) gives the same polygon; it stores it counter-clockwise.
Poly::Poly(Body *body, const Vector2 *varr, int num_verts) : Shape(body)
{
    std::vector<cpVect> verts = widen(varr, num_verts);
    cpshape =
        cpPolyShapeNew(library_body(body), static_cast<int>(verts.size()), verts.data(), cpTransformIdentity, 0.0);
    init_shape();
}

float Poly::calc_moment() const
{
    if (body == nullptr) return 0.0f;
    int n = get_vertex_count();
    std::vector<Vector2> verts(static_cast<size_t>(n));
    for (int i = 0; i < n; i++) verts[i] = get_vertex(i);
    return calc_moment_polygon(body->get_mass(), verts.data(), n, Vector2(0, 0));
}

void Poly::set_vertex_data(const Vector2 *varr, int num_verts)
{
    std::vector<cpVect> verts = widen(varr, num_verts);
    cpPolyShapeSetVerts(cpshape, static_cast<int>(verts.size()), verts.data(), cpTransformIdentity);
    geometry_changed(cpshape);
}

int Poly::get_vertex_count() const { return cpPolyShapeGetCount(cpshape); }

Vector2 Poly::get_vertex(int idx) const
{
    if (idx < 0 || idx >= get_vertex_count()) return Vector2(0, 0);
    return from_cp(cpPolyShapeGetVert(cpshape, idx));
}
