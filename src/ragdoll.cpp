/*
 * Builds a jointed figure out of boxes for the physics engine and draws it as thick strokes. One
 * shared table holds the box sizes, rest positions and links in unscaled units, and the
 * constructor multiplies them by ragdoll_scale to make a body and a shape per box and two joints
 * per link. The Ragdoll owns all of these; a space receives plain pointers, so remove_from_space
 * has to come before the Ragdoll is destroyed. Drawing reads the current position and angle of
 * each body, so it follows both the simulation and set_position.
 */
#include "ragdoll.h"

#include <dromble/dromble.h>

#include "crayle.h"
#include "polyline.h"

namespace {

const float part_mass = 50.0f;
const float part_elasticity = 0.9f;
const float part_friction = 0.7f;
const unsigned int part_group = 1;	// parts never collide with each other

struct Tables {
	Box boxes[RAGDOLL_NUM_BOXES];
	Vector2 bpos[RAGDOLL_NUM_BOXES];
	RagdollLink links[RAGDOLL_NUM_LINKS];

	Tables()
	{
		// Corners are relative to the centre of the box, so a leg is 16 wide and 40 tall.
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

		// Centres relative to the torso, with y upwards. Limbs meet their neighbours edge to edge:
		// the torso ends at y -30, where an upper leg centred at -50 begins.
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

		// Pivots use the coordinates of bpos, and limits are in degrees. The hips mirror each
		// other through negated, swapped limits; the shoulders and elbows keep the same limits and
		// swap the order of the two parts.
		links[0] = RagdollLink{BP_TORSO, BP_LU_LEG, Vector2(-16, -30), -45, 20};	// left hip
		links[1] = RagdollLink{BP_LU_LEG, BP_LL_LEG, Vector2(-16, -70), -10, 10};	// left knee
		links[2] = RagdollLink{BP_TORSO, BP_RU_LEG, Vector2(16, -30), -20, 45};	// right hip
		links[3] = RagdollLink{BP_RU_LEG, BP_RL_LEG, Vector2(16, -70), -10, 10};	// right knee
		links[4] = RagdollLink{BP_LU_ARM, BP_TORSO, Vector2(-20, 27), -90, 75};	// left shoulder
		links[5] = RagdollLink{BP_TORSO, BP_RU_ARM, Vector2(20, 27), -90, 75};	// right shoulder
		links[6] = RagdollLink{BP_LL_ARM, BP_LU_ARM, Vector2(-60, 27), -90, 0};	// left elbow
		links[7] = RagdollLink{BP_RU_ARM, BP_RL_ARM, Vector2(60, 27), -90, 0};	// right elbow
		links[8] = RagdollLink{BP_HEAD, BP_TORSO, Vector2(0, 30), -30, 30};	// neck
	}
};

const Tables &tables()
{
	// Built on the first call, so the table is ready even for a caller that runs during static
	// initialisation.
	static const Tables t;
	return t;
}

Vector2 midpoint(const Vector2 &a, const Vector2 &b)
{
	return (a + b) * 0.5f;
}

}	// namespace

Box::Box()
{
	for(Vector2 &v : verts) {
		v = Vector2(0, 0);
	}
}

Box::Box(float l, float t, float r, float b)
{
	// The order is top right, bottom right, bottom left, top left. get_part_stroke depends on it:
	// corners 0 and 3 span the width, 0 and 1 the height.
	verts[0] = Vector2(r, t);
	verts[1] = Vector2(r, b);
	verts[2] = Vector2(l, b);
	verts[3] = Vector2(l, t);
}

const Box &ragdoll_box(int part)
{
	return tables().boxes[part];
}

const Vector2 &ragdoll_bpos(int part)
{
	return tables().bpos[part];
}

const RagdollLink &ragdoll_link(int idx)
{
	return tables().links[idx];
}

Ragdoll::Ragdoll()
	: color(0, 0, 0, 0)
{
	for(int i = 0; i < RAGDOLL_NUM_BOXES; i++) {
		Box box = ragdoll_box(i);
		for(Vector2 &v : box.verts) {
			v = v * ragdoll_scale;
		}
		boxes.push_back(box);

		// Needs the corners already scaled, so that the moment matches the shape built from them
		// below.
		float moment = calc_moment_polygon(part_mass, box.verts, 4, Vector2(0, 0));
		auto body = std::make_unique<Body>(part_mass, moment);
		body->set_position(ragdoll_bpos(i) * ragdoll_scale);
		body->set_angle(0);

		auto shape = std::make_unique<Poly>(body.get(), box.verts, 4);
		shape->set_elasticity(part_elasticity);
		shape->set_friction(part_friction);
		shape->set_group(part_group);

		// Index i must stay equal to the BodyPart value, since the getters index these vectors by
		// part. The move leaves the Body at its address, so the pointer held by the shape stays
		// good.
		bodies.push_back(std::move(body));
		shapes.push_back(std::move(shape));
	}

	const double deg = 3.14159265358979323846 / 180.0;
	for(int j = 0; j < RAGDOLL_NUM_LINKS; j++) {
		const RagdollLink &lk = ragdoll_link(j);
		Vector2 pivot = lk.pivot * ragdoll_scale;
		// Link j fills joints 2j (pivot) and 2j + 1 (rotation limit), so link 3 owns joints 6 and
		// 7. The pivot fits because the bodies still stand in the rest pose around the origin.
		joints.push_back(std::make_unique<PivotJoint>(bodies[lk.a].get(), bodies[lk.b].get(), pivot));
		joints.push_back(std::make_unique<RotLimit>(bodies[lk.a].get(), bodies[lk.b].get(),
				(float)(lk.rmin * deg), (float)(lk.rmax * deg)));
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
	for(const std::unique_ptr<Body> &b : bodies) {
		sp->add_body(b.get());
	}
	for(const std::unique_ptr<Shape> &s : shapes) {
		sp->add_shape(s.get());
	}
	for(const std::unique_ptr<Constraint> &c : joints) {
		sp->add_constraint(c.get());
	}
}

void Ragdoll::remove_from_space(SimSpace *sp) const
{
	for(const std::unique_ptr<Body> &b : bodies) {
		sp->remove_body(b.get());
	}
	for(const std::unique_ptr<Shape> &s : shapes) {
		sp->remove_shape(s.get());
	}
	for(const std::unique_ptr<Constraint> &c : joints) {
		sp->remove_constraint(c.get());
	}
}

// Puts the whole figure back into its rest pose with the torso centre at pos, discarding any bend
// in the limbs. Velocities are left alone.
void Ragdoll::set_position(const Vector2 &pos)
{
	for(int i = 0; i < RAGDOLL_NUM_BOXES; i++) {
		bodies[i]->set_position(pos + ragdoll_bpos(i) * ragdoll_scale);
		bodies[i]->set_angle(0);
	}
}

Vector2 Ragdoll::get_position() const
{
	return bodies[BP_TORSO]->get_position();
}

// Leaves the figure at the origin, so a caller that wants it elsewhere calls set_position
// afterwards, as move() in the game screen does.
void Ragdoll::reset()
{
	for(const std::unique_ptr<Body> &b : bodies) {
		b->set_velocity(Vector2(0, 0));
	}
	set_position(Vector2(0, 0));
}

Body *Ragdoll::get_body(BodyPart part)
{
	return bodies[part].get();
}

Shape *Ragdoll::get_shape(BodyPart part)
{
	return shapes[part].get();
}

const Box &Ragdoll::get_box(BodyPart part) const
{
	return boxes[part];
}

int Ragdoll::get_joint_count() const
{
	return (int)joints.size();
}

Constraint *Ragdoll::get_joint(int idx)
{
	return joints[idx].get();
}

void Ragdoll::set_color(const Color &col)
{
	color = col;
}

const Color &Ragdoll::get_color() const
{
	return color;
}

void Ragdoll::get_part_stroke(BodyPart part, PolyLine *stroke) const
{
	const Box &box = boxes[part];
	Vector2 pos = bodies[part]->get_position();
	float angle = bodies[part]->get_angle();

	Vector2 c[4];
	for(int k = 0; k < 4; k++) {
		// Rotate first, then shift: the corners are relative to the body's centre.
		c[k] = box.verts[k].rotated(angle) + pos;
	}

	float across = (box.verts[0] - box.verts[3]).length();
	float along = (box.verts[0] - box.verts[1]).length();

	Vector2 end0, end1;
	float length, width;
	// The stroke runs along the longer axis between the middles of the two short sides. A square
	// box takes the second branch.
	if(across < along) {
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

	// The ratio does not depend on the scale: the torso has 60 / 40 = 1.5 and the head 1, so both
	// become loops, while a limb has 40 / 16 = 2.5 and becomes a single stroke.
	if(length / width < 2.0f) {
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

void Ragdoll::draw() const
{
	for(int i = 0; i < RAGDOLL_NUM_BOXES; i++) {
		PolyLine stroke;
		get_part_stroke((BodyPart)i, &stroke);
		draw_crayle_line(&stroke, 200);
	}
}

void Ragdoll::draw_outline() const
{
}
