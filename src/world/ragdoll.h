// Ragdoll: the stick figure the player brings from the start to the goal -
// ten rigid boxes held together by nine pin joints with rotation limits.
#ifndef SCRAWLIX_RAGDOLL_H_
#define SCRAWLIX_RAGDOLL_H_

#include <memory>
#include <vector>

#include <math/vector.h>

class SimSpace;
class PolyLine;
class Body;
class Shape;
class Constraint;

enum BodyPart {
    BP_TORSO,
    BP_LU_LEG,
    BP_RU_LEG,
    BP_LL_LEG,
    BP_RL_LEG,
    BP_LU_ARM,
    BP_RU_ARM,
    BP_LL_ARM,
    BP_RL_ARM,
    BP_HEAD
};

// A part's outline: corners top-right, bottom-right, bottom-left, top-left
// (clockwise with y up).
struct Box {
    Vector2 verts[4];

    Box();
    Box(float l, float t, float r, float b);
};

// Joint record of the design tables: part b turns relative to part a
// within [rmin, rmax] degrees around `pivot` (design units, rest pose).
struct RagdollLink {
    int a, b;
    Vector2 pivot;
    float rmin, rmax;
};

enum { RAGDOLL_NUM_BOXES = 10, RAGDOLL_NUM_LINKS = 9 };

// The design tables, in design units (world = design * ragdoll_scale):
// each part's outline and rest position relative to the torso, and the
// joints. Built on first use.
const float ragdoll_scale = 0.0025f;
const Box &ragdoll_box(int part);
const Vector2 &ragdoll_bpos(int part);
const RagdollLink &ragdoll_link(int idx);

// A pose of the figure: where the torso is and the angle of every part.
// The other parts' positions follow from these through the joints.
struct RagdollPose {
    Vector2 torso;
    float angle[RAGDOLL_NUM_BOXES];
};

class Ragdoll {
public:
    // Builds the figure in its rest pose with the torso at (0, 0), in no space.
    Ragdoll();
    // The ragdoll must not be in a space when it is destroyed.
    ~Ragdoll();

    // Bodies, then shapes, then joints, each in part / link order.
    void add_to_space(SimSpace *sp) const;
    // The exact inverse of add_to_space; harmless for objects not in sp.
    void remove_from_space(SimSpace *sp) const;

    // Rest pose around pos (torso at pos, every angle 0); velocities stay.
    void set_position(const Vector2 &pos);
    Vector2 get_position() const;
    // Stops every body's translation, then set_position((0, 0)).
    void reset();

    // The current pose (torso position, every part's angle).
    void get_pose(RagdollPose *pose) const;
    // Puts the figure into `pose`: the torso where the pose has it, each
    // other part turned to its angle and moved so that it meets its parent
    // part at their joint (parents first: torso, legs and arms outwards).
    // Velocities stay.
    void set_pose(const RagdollPose &pose);
    // Every part moves with velocity vel and does not turn.
    void set_motion(const Vector2 &vel);

    Body *get_body(BodyPart part);
    Shape *get_shape(BodyPart part);
    const Box &get_box(BodyPart part) const;
    int get_joint_count() const;
    Constraint *get_joint(int idx);

    void set_color(const Color &col);
    const Color &get_color() const;

    // The stroke draw() uses for a limb at its body's current pose: limbs
    // as straight bars as wide as the part, torso and head as closed loops.
    void get_limb_stroke(BodyPart part, PolyLine *stroke) const;
    // Quads per world unit of a limb's stroke.
    static constexpr float limb_samples_per_unit = 200;
    // Every part's stroke in the ragdoll's colour, limb_samples_per_unit
    // quads per unit.
    void draw() const;
    void draw_outline() const;

private:
    Ragdoll(const Ragdoll &) = delete;
    Ragdoll &operator=(const Ragdoll &) = delete;

    std::vector<Box> boxes;
    std::vector<std::unique_ptr<Body>> bodies;
    std::vector<std::unique_ptr<Shape>> shapes;
    std::vector<std::unique_ptr<Constraint>> joints;
    Color color;
    // What draw() keeps from frame to frame (the limbs' local geometry).
    struct LimbDrawing;
    std::unique_ptr<LimbDrawing> limb_drawing;
};

#endif
