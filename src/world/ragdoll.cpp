#include "ragdoll.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include <dromble/dromble.h>

#include "crayle.h"
#include "polyline.h"

namespace {

const float part_mass = 50.0f;
const float part_elasticity = 0.9f;
const float part_friction = 0.7f;
const unsigned int part_group = 1;  // parts never collide with each other

struct Tables {
    Box boxes[RAGDOLL_NUM_BOXES];
    Vector2 bpos[RAGDOLL_NUM_BOXES];
    RagdollLink links[RAGDOLL_NUM_LINKS];

    Tables()
    {
        const Box leg(-8, 20, 8, -20);
        const Box arm(-20, 8, 20, -8);
        boxes[BP_TORSO] = Box(-20, 30, 20, -30);
        boxes[BP_LU_LEG] = leg;
        boxes[BP_RU_LEG] = leg;
        boxes[BP_LL_LEG] = leg;
        boxes[BP_RL_LEG] = leg;
        boxes[BP_LU_ARM] = arm;
        boxes[BP_RU_ARM] = arm;
        boxes[BP_LL_ARM] = arm;
        boxes[BP_RL_ARM] = arm;
        boxes[BP_HEAD] = Box(-15, 15, 15, -15);

        bpos[BP_TORSO] = Vector2(0, 0);
        bpos[BP_LU_LEG] = Vector2(-16, -50);
        bpos[BP_RU_LEG] = Vector2(16, -50);
        bpos[BP_LL_LEG] = Vector2(-16, -90);
        bpos[BP_RL_LEG] = Vector2(16, -90);
        bpos[BP_LU_ARM] = Vector2(-40, 27);
        bpos[BP_RU_ARM] = Vector2(40, 27);
        bpos[BP_LL_ARM] = Vector2(-80, 27);
        bpos[BP_RL_ARM] = Vector2(80, 27);
        bpos[BP_HEAD] = Vector2(0, 50);

        links[0] = RagdollLink{BP_TORSO, BP_LU_LEG, Vector2(-16, -30), -45, 20};   // left hip
        links[1] = RagdollLink{BP_LU_LEG, BP_LL_LEG, Vector2(-16, -70), -10, 10};  // left knee
        links[2] = RagdollLink{BP_TORSO, BP_RU_LEG, Vector2(16, -30), -20, 45};    // right hip
        links[3] = RagdollLink{BP_RU_LEG, BP_RL_LEG, Vector2(16, -70), -10, 10};   // right knee
        links[4] = RagdollLink{BP_LU_ARM, BP_TORSO, Vector2(-20, 27), -90, 75};    // left shoulder
        links[5] = RagdollLink{BP_TORSO, BP_RU_ARM, Vector2(20, 27), -90, 75};     // right shoulder
        links[6] = RagdollLink{BP_LL_ARM, BP_LU_ARM, Vector2(-60, 27), -90, 0};    // left elbow
        links[7] = RagdollLink{BP_RU_ARM, BP_RL_ARM, Vector2(60, 27), -90, 0};     // right elbow
        links[8] = RagdollLink{BP_HEAD, BP_TORSO, Vector2(0, 30), -30, 30};        // neck
    }
};

const Tables &tables()
{
    static const Tables t;
    return t;
}

Vector2 midpoint(const Vector2 &a, const Vector2 &b) { return (a + b) * 0.5f; }

// The stroke of a limb with outline box whose corners are at c[0..3].
void limb_stroke(const Box &box, const Vector2 *c, const Color &color, PolyLine *stroke)
{
    float across = (box.verts[0] - box.verts[3]).length();
    float along = (box.verts[0] - box.verts[1]).length();

    Vector2 end0, end1;
    float length, width;
    if (across < along) {
        end0 = midpoint(c[0], c[3]);
        end1 = midpoint(c[1], c[2]);
        length = along;
        width = across;
    } else {
        end0 = midpoint(c[0], c[1]);
        end1 = midpoint(c[2], c[3]);
        length = across;
        width = along;
    }

    if (length / width < 2.0f) {
        // stubby parts: a closed loop through the edge midpoints, which the
        // curve rounds into an oval
        stroke->add_point(midpoint(c[0], c[1]), 0);
        stroke->add_point(midpoint(c[1], c[2]), 0);
        stroke->add_point(midpoint(c[2], c[3]), 0);
        stroke->add_point(midpoint(c[3], c[0]), 0);
        stroke->add_point(midpoint(c[0], c[1]), 0);
        stroke->set_width(width * 0.5f);
    } else {
        stroke->add_point(end0, 0);
        stroke->add_point(end1, 0);
        stroke->set_width(width);
    }
    stroke->set_color(color);
}

// The fast path draws a limb from its stroke geometry in the limb's own
// frame (pose 0 at the origin), computed once per outline, turned and moved
// to the body's pose in fixed point every frame - no curve is evaluated per
// frame. The plain path - the limb's stroke at its pose (get_limb_stroke),
// drawn as any stroke; the tests' reference draws every limb so - evaluates
// the curve at the pose every frame; the two differ by rounding only (a vertex by a few 1/65536 units, which
// moves an edge pixel now and then; the oracle test bounds it).
//
// The number of quads follows the length of the limb's stroke at its pose
// in float, as on the plain path (a limb's length times the sample rate is
// a whole number, so rounding picks either side of it); the local geometry
// is kept for each count met.
struct LimbGeometry {
    Box box;
    int quads;
    std::vector<StrokeVertex> verts;
};

// Local geometry is kept in 8.24 fixed point (16.16 of 256 times the size).
const int local_scale = 256;

void collect_vertex(void *ctx, const StrokeVertex &v) { ((std::vector<StrokeVertex> *)ctx)->push_back(v); }

bool same_box(const Box &a, const Box &b)
{
    for (int i = 0; i < 4; i++) {
        if (!(a.verts[i].x == b.verts[i].x && a.verts[i].y == b.verts[i].y)) return false;
    }
    return true;
}

// The local geometry kept for one limb (the last few outlines and counts).
typedef std::vector<LimbGeometry> KeptLimb;

const std::vector<StrokeVertex> &local_geometry(KeptLimb &kept, const Box &box, int quads)
{
    for (const LimbGeometry &g : kept) {
        if (g.quads == quads && same_box(g.box, box)) {
            return g.verts;
        }
    }
    if (kept.size() >= 4) {
        kept.clear();  // another outline: start over
    }
    // The outline 256 times as large: float scales by a power of two
    // exactly, so the vertices are the limb's own in 8.24 fixed point.
    Box large = box;
    for (Vector2 &v : large.verts) {
        v = v * (float)local_scale;
    }
    PolyLine local;
    limb_stroke(large, large.verts, Color(1, 1, 1, 1), &local);
    kept.push_back(LimbGeometry{box, quads, {}});
    local.emit_quad_count(quads, collect_vertex, &kept.back().verts);
    return kept.back().verts;
}

// v / 2^shift, truncated toward zero (as the plain path's conversions).
int32_t trunc_shift(int64_t v, int shift) { return (int32_t)(v >= 0 ? v >> shift : -((-v) >> shift)); }

// Draws limb (outline box) at body's pose from its local geometry; false
// (nothing drawn) when the pose is outside the range the fixed-point
// transform covers, for the plain path (Ragdoll::draw) to draw.
bool draw_limb_fast(const Box &box, KeptLimb &kept, std::vector<StrokeVertex> &world, const Body &body,
                    const Color &color)
{
    const Vector2 pos = body.get_position();
    const double angle = body.get_angle();
    // Positions within +-16384 units (the fixed-point range is 32768) and
    // a finite angle; anything else is left to the plain path.
    const double range = 16384.0;
    if (!(std::fabs((double)pos.x) < range && std::fabs((double)pos.y) < range && std::fabs(angle) < 1e6)) {
        return false;
    }
    const double cos_a = std::cos(angle), sin_a = std::sin(angle);

    // The corners as the plain path places them (Vector2::rotated with the
    // same cos and sin), for the quad count.
    Vector2 corners[4];
    for (int k = 0; k < 4; k++) {
        const double dx = box.verts[k].x, dy = box.verts[k].y;
        corners[k] = Vector2((float)(dx * cos_a - dy * sin_a), (float)(dx * sin_a + dy * cos_a)) + pos;
    }
    PolyLine world_stroke;
    limb_stroke(box, corners, color, &world_stroke);
    const std::vector<StrokeVertex> &local =
        local_geometry(kept, box, world_stroke.get_quad_count(Ragdoll::limb_samples_per_unit));

    // cos and sin in 2.30, the position in 32.32.
    const int64_t c = std::llround(cos_a * 1073741824.0);
    const int64_t s = std::llround(sin_a * 1073741824.0);
    const int64_t px = (int64_t)((double)pos.x * 4294967296.0);
    const int64_t py = (int64_t)((double)pos.y * 4294967296.0);
    // 1 / 2.66666 in 8.24 (the texture's s per unit x).
    const int64_t s_per_x = std::llround(16777216.0 / 2.66666);

    world.resize(local.size());
    for (size_t i = 0; i < local.size(); i++) {
        const StrokeVertex &l = local[i];
        // 2.30 x 8.24 is 10.54; to 32.32.
        const int64_t wx = px + ((c * l.x - s * l.y) >> 22);
        const int64_t wy = py + ((s * l.x + c * l.y) >> 22);
        StrokeVertex &w = world[i];
        w.x = trunc_shift(wx, 16);
        w.y = trunc_shift(wy, 16);
        // s = x / 2.66666 + 0.5 (in 16.48 from x in 32.24), t = 1.5 - y / 2 (in 32.32)
        w.s = trunc_shift((wx >> 8) * s_per_x + ((int64_t)1 << 47), 32);
        w.t = trunc_shift(((int64_t)3 << 31) - wy / 2, 16);
    }
    draw_crayle_vertices(world.data(), (int)world.size(), color);
    return true;
}

}  // namespace

Box::Box()
{
    for (Vector2 &v : verts) {
        v = Vector2(0, 0);
    }
}

Box::Box(float l, float t, float r, float b)
{
    verts[0] = Vector2(r, t);
    verts[1] = Vector2(r, b);
    verts[2] = Vector2(l, b);
    verts[3] = Vector2(l, t);
}

const Box &ragdoll_box(int part) { return tables().boxes[part]; }

const Vector2 &ragdoll_bpos(int part) { return tables().bpos[part]; }

const RagdollLink &ragdoll_link(int idx) { return tables().links[idx]; }

struct Ragdoll::LimbDrawing {
    KeptLimb kept[RAGDOLL_NUM_BOXES];
    std::vector<StrokeVertex> world;  // the vertices of the limb being drawn
};

Ragdoll::Ragdoll() : color(0, 0, 0, 0), limb_drawing(new LimbDrawing)
{
    for (int i = 0; i < RAGDOLL_NUM_BOXES; i++) {
        Box box = ragdoll_box(i);
        for (Vector2 &v : box.verts) {
            v = v * ragdoll_scale;
        }
        boxes.push_back(box);

        float moment = calc_moment_polygon(part_mass, box.verts, 4, Vector2(0, 0));
        auto body = std::make_unique<Body>(part_mass, moment);
        body->set_position(ragdoll_bpos(i) * ragdoll_scale);
        body->set_angle(0);

        auto shape = std::make_unique<Poly>(body.get(), box.verts, 4);
        shape->set_elasticity(part_elasticity);
        shape->set_friction(part_friction);
        shape->set_group(part_group);

        bodies.push_back(std::move(body));
        shapes.push_back(std::move(shape));
    }

    const double deg = 3.14159265358979323846 / 180.0;
    for (int j = 0; j < RAGDOLL_NUM_LINKS; j++) {
        const RagdollLink &lk = ragdoll_link(j);
        Vector2 pivot = lk.pivot * ragdoll_scale;
        joints.push_back(std::make_unique<PivotJoint>(bodies[lk.a].get(), bodies[lk.b].get(), pivot));
        joints.push_back(std::make_unique<RotLimit>(bodies[lk.a].get(), bodies[lk.b].get(), (float)(lk.rmin * deg),
                                                    (float)(lk.rmax * deg)));
    }
}

// Joints, then shapes, then the bodies they hang on.
Ragdoll::~Ragdoll()
{
    joints.clear();
    shapes.clear();
    bodies.clear();
}

void Ragdoll::add_to_space(SimSpace *sp) const
{
    for (const std::unique_ptr<Body> &b : bodies) {
        sp->add_body(b.get());
    }
    for (const std::unique_ptr<Shape> &s : shapes) {
        sp->add_shape(s.get());
    }
    for (const std::unique_ptr<Constraint> &c : joints) {
        sp->add_constraint(c.get());
    }
}

void Ragdoll::remove_from_space(SimSpace *sp) const
{
    for (const std::unique_ptr<Body> &b : bodies) {
        sp->remove_body(b.get());
    }
    for (const std::unique_ptr<Shape> &s : shapes) {
        sp->remove_shape(s.get());
    }
    for (const std::unique_ptr<Constraint> &c : joints) {
        sp->remove_constraint(c.get());
    }
}

void Ragdoll::set_position(const Vector2 &pos)
{
    for (int i = 0; i < RAGDOLL_NUM_BOXES; i++) {
        bodies[i]->set_position(pos + ragdoll_bpos(i) * ragdoll_scale);
        bodies[i]->set_angle(0);
    }
}

Vector2 Ragdoll::get_position() const { return bodies[BP_TORSO]->get_position(); }

void Ragdoll::reset()
{
    for (const std::unique_ptr<Body> &b : bodies) {
        b->set_velocity(Vector2(0, 0));
    }
    set_position(Vector2(0, 0));
}

void Ragdoll::get_pose(RagdollPose *pose) const
{
    pose->torso = bodies[BP_TORSO]->get_position();
    for (int i = 0; i < RAGDOLL_NUM_BOXES; i++) {
        pose->angle[i] = bodies[i]->get_angle();
    }
}

void Ragdoll::set_pose(const RagdollPose &pose)
{
    // The links in table order always name one part already placed (the
    // torso first, then the upper limbs before the lower ones).
    Vector2 pos[RAGDOLL_NUM_BOXES];
    bool placed[RAGDOLL_NUM_BOXES] = {};
    pos[BP_TORSO] = pose.torso;
    placed[BP_TORSO] = true;
    for (int j = 0; j < RAGDOLL_NUM_LINKS; j++) {
        const RagdollLink &lk = ragdoll_link(j);
        const int parent = placed[lk.a] ? lk.a : lk.b;
        const int child = parent == lk.a ? lk.b : lk.a;
        const Vector2 joint =
            pos[parent] + ((lk.pivot - ragdoll_bpos(parent)) * ragdoll_scale).rotated(pose.angle[parent]);
        pos[child] = joint - ((lk.pivot - ragdoll_bpos(child)) * ragdoll_scale).rotated(pose.angle[child]);
        placed[child] = true;
    }
    for (int i = 0; i < RAGDOLL_NUM_BOXES; i++) {
        bodies[i]->set_position(pos[i]);
        bodies[i]->set_angle(pose.angle[i]);
    }
}

void Ragdoll::set_motion(const Vector2 &vel)
{
    for (const std::unique_ptr<Body> &b : bodies) {
        b->set_velocity(vel);
        b->set_angular_velocity(0);
    }
}

Body *Ragdoll::get_body(BodyPart part) { return bodies[part].get(); }

Shape *Ragdoll::get_shape(BodyPart part) { return shapes[part].get(); }

const Box &Ragdoll::get_box(BodyPart part) const { return boxes[part]; }

int Ragdoll::get_joint_count() const { return (int)joints.size(); }

Constraint *Ragdoll::get_joint(int idx) { return joints[idx].get(); }

void Ragdoll::set_color(const Color &col) { color = col; }

const Color &Ragdoll::get_color() const { return color; }

void Ragdoll::get_limb_stroke(BodyPart part, PolyLine *stroke) const
{
    const Box &box = boxes[part];
    Vector2 pos = bodies[part]->get_position();
    float angle = bodies[part]->get_angle();

    Vector2 c[4];
    for (int k = 0; k < 4; k++) {
        c[k] = box.verts[k].rotated(angle) + pos;
    }
    limb_stroke(box, c, color, stroke);
}

void Ragdoll::draw() const
{
    for (int i = 0; i < RAGDOLL_NUM_BOXES; i++) {
        if (draw_limb_fast(boxes[i], limb_drawing->kept[i], limb_drawing->world, *bodies[i], color)) {
            continue;
        }
        PolyLine stroke;
        get_limb_stroke((BodyPart)i, &stroke);
        draw_crayle_line(&stroke, limb_samples_per_unit);
    }
}

void Ragdoll::draw_outline() const {}
