// Level: the crayle strokes of a level with their attributes, the static
// collision segments made from the collidable ones, the start and goal
// markers, and the level file.
#ifndef SCRAWLIX_LEVEL_H_
#define SCRAWLIX_LEVEL_H_

#include <climits>
#include <memory>
#include <vector>

#include <math/vector.h>

class PolyLine;
class SimSpace;
struct CullBox;
class Segment;
class Body;

// Limits a level file must keep to be loaded (and a level to be saved).
// Level files are traded between players, so load checks all of them before
// it touches the level. The game's own levels are drawn on a view 2.67 by 2
// world units, panned sideways, with a point every 0.05 units: they stay far
// inside every limit.
struct LevelLimits {
    // Largest file load reads; anything longer is refused unread.
    static constexpr long max_file_bytes = 16L << 20;
    // Stroke records in a file (each is drawn as at least one quad).
    static constexpr int max_strokes = 1 << 16;
    // Points of all strokes together.
    static constexpr int max_points = 1 << 20;
    // Static segments made from the collidable strokes. Chipmunk's
    // bounding-box tree (the index the physics wrapper uses) slows down
    // quadratically as segments pile up: inserting 8192 identical segments
    // takes ~0.7 s, 16384 ~3 s. 8192 is ~400 world units of collidable
    // crayle, some 150 screen widths.
    static constexpr int max_segments = 8192;
    // Every point and marker coordinate is finite and within +-max_coord.
    // Keeps positions, curve overshoot and stroke width well inside the
    // +-32768 of the renderer's 16.16 fixed point, and far from the
    // coordinates where a spatial hash's int cell indices overflow (Chipmunk
    // then loops forever).
    static constexpr float max_coord = 16384.0f;
    // Total length of all strokes, some 770 screen widths of crayle (about
    // 40 minutes of drawing with the stick): bounds the quads drawn every
    // frame to 32768 at the level's 16 per world unit.
    static constexpr float max_total_length = 2048.0f;
    // Cell size the screens ask the physics for (SimSpace::obj_size_hint).
    static constexpr float hash_cell = 0.05f;
    // Hash cells covered by the bounding boxes of all collidable segments
    // together. Should the space use Chipmunk's spatial hash (which
    // obj_size_hint asks for), inserting a segment costs time per cell it
    // covers (a few nanoseconds each) and a long diagonal would take
    // minutes. A segment across the whole view covers ~2200 cells.
    static constexpr double max_hash_cells = 16777216.0;
};

// Running totals of what LevelLimits bounds, for the finished strokes of a
// level and a stroke being drawn.
struct LevelTotals {
    size_t strokes = 0;
    size_t points = 0;
    size_t segments = 0;  // of collidable strokes
    double length = 0.0;  // of all strokes
    double cells = 0.0;   // hash cells of the collidable segments

    // One more point b after a in a stroke.
    void add_step(const Vector2 &a, const Vector2 &b, bool colid);
    // What is over its limit (a short phrase), or null when all are within.
    const char *problem() const;
    // A coordinate pair within +-LevelLimits::max_coord (and not NaN).
    static bool point_in_range(const Vector2 &p);
};

// How a level is drawn: on the fast drawing path strokes with no quad in
// `cull` are left out (null: none are); the finished strokes that are not
// collidable are drawn in their colour times decor_dim (the editor's
// stroke-kind view), the level itself unchanged.
struct LevelLook {
    const CullBox *cull = nullptr;
    float decor_dim = 1.0f;
};

class Level {
public:
    // Width of loaded strokes.
    static constexpr float line_width = 0.05f;

    Level();
    ~Level();

    void set_space(SimSpace *sp);
    void reset();

    // The level takes `line` and draws it; returns it (the level's from now on).
    PolyLine *add_line(std::unique_ptr<PolyLine> line);
    // Records the attributes of the next unfinished stroke; a collidable
    // stroke becomes static segments.
    void fin_line(PolyLine *line, bool colid, int col);
    void add_line_to_space(PolyLine *line);

    // The nearest segment at or below pt; gpt receives the point on it below
    // pt, norm its upward normal (as long as the segment, not normalised).
    bool get_ground(const Vector2 &pt, Vector2 *gpt, Vector2 *norm) const;

    bool set_start(const Vector2 &pt);
    bool set_end(const Vector2 &pt);
    Vector2 get_start() const;
    Vector2 get_end() const;
    bool is_start_set() const;
    bool is_end_set() const;
    void set_char_pos(const Vector2 &pt);
    Vector2 get_char_pos() const;

    // The strokes in order, then the start and goal markers. draw_piece
    // draws item `i` of that sequence (0 .. get_line_count() - 1 the
    // strokes, get_line_count() the markers): drawing every item in order
    // draws what draw() draws. On the fast drawing path a stroke can be
    // drawn in pieces, quads first .. first + count - 1 of the
    // item_quads(i) it draws (0 when it lies outside the cull box; the
    // markers are one piece): drawing all pieces in order draws the stroke.
    void draw(const LevelLook &look = LevelLook()) const;
    void draw_item(int i, const LevelLook &look, int first = 0, int count = INT_MAX) const;
    int item_quads(int i, const LevelLook &look) const;

    // Writes the level file: the finished strokes (a stroke still being
    // drawn is not written) and the markers. The file is written beside
    // `fname` under a temporary name, flushed to disk and renamed over
    // `fname`; on any failure the old file is left as it was and false is
    // returned. A level that load would refuse (see LevelLimits) is not
    // written.
    bool save(const char *fname) const;
    // Replaces the level's content with the file's. The whole file is read
    // and checked first: on any failure (no file, short or corrupt file,
    // values outside LevelLimits) false is returned and the level is
    // unchanged. With `staged`, the collidable strokes' segments are left
    // to finish_loading (see there).
    bool load(const char *fname, bool staged = false);

    // The level file's bytes (what save writes); false, for a level that
    // load would refuse.
    bool to_bytes(std::vector<unsigned char> *buf) const;
    // The same bytes, unchecked (to compare levels by).
    void write_bytes(std::vector<unsigned char> *buf) const;
    // Replaces the content with that of level file bytes, as load does.
    bool from_bytes(const std::vector<unsigned char> &buf, bool staged = false);

    // A level loaded staged has its strokes and markers, but its segments
    // are made and put into the space, and its strokes' drawing geometry
    // made (which a load at once leaves to the first drawing), by
    // finish_loading, up to about max_steps a call (a segment made
    // and a segment inserted are a step each, a stroke's geometry a step a
    // point), so that a large level can be loaded over several
    // frames. The space ends up as a load that is not staged leaves it: the
    // same segments, inserted in the same order. True when nothing is left
    // to do. Every change to the level (and set_space) finishes a staged
    // load first.
    bool finish_loading(size_t max_steps);
    bool loading() const;

    // Sets both markers as given (for undoing a placement).
    void set_markers(bool s_set, const Vector2 &s_pos, bool e_set, const Vector2 &e_pos);
    // Removes the last stroke, with its segments, if it is finished and no
    // stroke is being drawn; false otherwise.
    bool remove_last_finished_line();
    // Totals of the finished strokes.
    LevelTotals get_totals() const;
    // Adds finished stroke idx to *t (get_totals adds them all in order).
    void add_line_totals(int idx, LevelTotals *t) const;

    // Inspection, for the screens and tests.
    int get_line_count() const;
    PolyLine *get_line(int idx) const;
    int get_finished_line_count() const;
    bool get_line_colid(int idx) const;
    int get_line_color(int idx) const;
    int get_segment_count() const;
    Segment *get_segment(int idx) const;
    Body *get_static_body() const;
    SimSpace *get_space() const;

private:
    Level(const Level &) = delete;
    Level &operator=(const Level &) = delete;

    // Makes the segments of a collidable stroke (appended to segm).
    void make_segments(const PolyLine *line);
    // Adds segm[first..] to the space, spread out (see level.cpp): starts
    // the insertion, then inserts up to max of the segments left (true
    // when none is left).
    void begin_insert(size_t first);
    bool insert_some(size_t max, size_t *inserted);
    void insert_segments(size_t first);
    void finish_staged_load();

    std::vector<std::unique_ptr<PolyLine>> lines;
    std::vector<bool> line_colid;
    std::vector<int> line_color;
    SimSpace *space;
    std::vector<std::unique_ptr<Segment>> segm;
    std::unique_ptr<Body> static_body;
    bool start_set, end_set;
    Vector2 start_pos, end_pos;
    Vector2 char_pos;
    // A staged load (see finish_loading): the next stroke whose segments are
    // to be made (lines.size() when all are made), and the insertion under
    // way, segm[ins_first + ...] in bit-reversed order of ins_next.
    bool staged = false;
    size_t make_next = 0, geometry_next = 0;
    size_t ins_first = 0, ins_count = 0, ins_next = 0, ins_end = 0;
    int ins_bits = 0;
};

#endif
