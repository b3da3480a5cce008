#include "level.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dromble/dromble.h>
#include <safeopen/safeopen.h>

#include "crayle.h"
#include "fast_draw.h"
#include "palette.h"
#include "polyline.h"
#include "slotfile.h"
#include "view.h"

static_assert(std::numeric_limits<float>::is_iec559 && sizeof(float) == 4,
              "level files store IEEE-754 single precision reals");

namespace {

// Quads of a stroke's drawing a world unit.
const float draw_samples_per_unit = 16;

const float seg_friction = 0.6f;
const float seg_elasticity = 1.0f;
const float marker_height = 0.1f;

// ---- the level file in memory ----

// One stroke record of a level file.
struct StrokeRecord {
    int32_t color;
    bool colid;
    size_t first;  // index of its first point in LevelImage::points
    size_t count;
};

// The whole content of a level file.
struct LevelImage {
    std::vector<StrokeRecord> strokes;
    std::vector<Vector2> points;
    bool start_set, end_set;
    Vector2 start_pos, end_pos;
};

class Reader {
public:
    Reader(const unsigned char *data, size_t size) : data(data), size(size), pos(0) {}

    size_t remaining() const { return size - pos; }

    bool read_u32(uint32_t *v)
    {
        if (remaining() < 4) {
            return false;
        }
        const unsigned char *p = data + pos;
        *v = (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
        pos += 4;
        return true;
    }

    bool read_i32(int32_t *v)
    {
        uint32_t u;
        if (!read_u32(&u)) {
            return false;
        }
        std::memcpy(v, &u, 4);  // two's complement, without an out-of-range conversion
        return true;
    }

    bool read_f32(float *v)
    {
        uint32_t u;
        if (!read_u32(&u)) {
            return false;
        }
        std::memcpy(v, &u, 4);
        return true;
    }

private:
    const unsigned char *data;
    size_t size, pos;
};

void put_u32(std::vector<unsigned char> *buf, uint32_t v)
{
    buf->push_back((unsigned char)(v & 0xff));
    buf->push_back((unsigned char)((v >> 8) & 0xff));
    buf->push_back((unsigned char)((v >> 16) & 0xff));
    buf->push_back((unsigned char)((v >> 24) & 0xff));
}

void put_i32(std::vector<unsigned char> *buf, int32_t v)
{
    uint32_t u;
    std::memcpy(&u, &v, 4);
    put_u32(buf, u);
}

void put_f32(std::vector<unsigned char> *buf, float v)
{
    uint32_t u;
    std::memcpy(&u, &v, 4);
    put_u32(buf, u);
}

bool coord_ok(float v)
{
    // false for NaN as well
    return v >= -LevelLimits::max_coord && v <= LevelLimits::max_coord;
}

bool point_ok(const Vector2 &p) { return coord_ok(p.x) && coord_ok(p.y); }

// Hash cells covered by the bounding box of a segment of thickness radius
// `rad` (coordinates already known to be within max_coord).
double segment_cells(const Vector2 &a, const Vector2 &b, double rad)
{
    const double cell = LevelLimits::hash_cell;
    double lx = std::fmin(a.x, b.x) - rad, hx = std::fmax(a.x, b.x) + rad;
    double ly = std::fmin(a.y, b.y) - rad, hy = std::fmax(a.y, b.y) + rad;
    double nx = std::floor(hx / cell) - std::floor(lx / cell) + 1.0;
    double ny = std::floor(hy / cell) - std::floor(ly / cell) + 1.0;
    return nx * ny;
}

// Adds the length of the stroke `rec` of img (its points all read) to *len
// and, when it is collidable, the hash cells of its segments to *cells.
void add_exact_totals(const LevelImage &img, const StrokeRecord &rec, double *len, double *cells)
{
    const double rad = Level::line_width * 0.5;
    for (size_t j = 1; j < rec.count; j++) {
        const Vector2 &prev = img.points[rec.first + j - 1], &pt = img.points[rec.first + j];
        double dx = (double)pt.x - prev.x, dy = (double)pt.y - prev.y;
        *len += std::sqrt(dx * dx + dy * dy);
        if (rec.colid) {
            *cells += segment_cells(prev, pt, rad);
        }
    }
}

// Parses and checks a complete level file. On success fills `img`.
// Trailing bytes after the goal position are ignored, as they always were.
bool parse_level(const unsigned char *data, size_t size, LevelImage *img)
{
    Reader rd(data, size);
    int32_t nstrokes;
    if (!rd.read_i32(&nstrokes)) {
        return false;
    }
    // every record takes at least 12 bytes, and the 24 bytes of the markers
    // follow them
    if (nstrokes < 0 || nstrokes > LevelLimits::max_strokes || rd.remaining() < 24 ||
        (size_t)nstrokes > (rd.remaining() - 24) / 12) {
        return false;
    }

    img->strokes.clear();
    img->points.clear();
    img->strokes.reserve(nstrokes);

    size_t total_segments = 0;
    // The total length and hash cells are summed in double precision, which
    // the handheld does in software (most of the time a large level took to
    // read). Upper bounds of them are summed in single precision instead: a
    // step's length at most |dx| + |dy|, its cells at most (|dx| + 2 rad) *
    // 20 + 2 by (|dy| + 2 rad) * 20 + 2 (20 > 1 / hash_cell); while they stay
    // under three quarters of the limits (far beyond float's rounding over a
    // million points) the exact totals are too. Past that the exact totals
    // are summed from the first stroke on: the decision is the exact one.
    float length_bound = 0.0f, cells_bound = 0.0f;
    const float side_extra = 20.0f * Level::line_width + 2.0f;
    bool exact = false;
    double total_length = 0.0;
    double total_cells = 0.0;

    for (int32_t i = 0; i < nstrokes; i++) {
        int32_t color, colid, npoints;
        if (!rd.read_i32(&color) || !rd.read_i32(&colid) || !rd.read_i32(&npoints)) {
            return false;
        }
        if (npoints < 0 || (size_t)npoints > rd.remaining() / 8 ||
            (size_t)npoints > LevelLimits::max_points - img->points.size()) {
            return false;
        }

        StrokeRecord rec;
        rec.color = color;
        rec.colid = colid != 0;
        if (rec.colid && npoints > 1) {
            total_segments += (size_t)npoints - 1;
            if (total_segments > (size_t)LevelLimits::max_segments) {
                return false;
            }
        }
        rec.first = img->points.size();
        rec.count = (size_t)npoints;

        for (int32_t j = 0; j < npoints; j++) {
            Vector2 pt;
            if (!rd.read_f32(&pt.x) || !rd.read_f32(&pt.y) || !point_ok(pt)) {
                return false;
            }
            if (j > 0 && !exact) {
                const Vector2 &prev = img->points.back();
                const float ax = std::fabs(pt.x - prev.x), ay = std::fabs(pt.y - prev.y);
                length_bound += ax + ay;
                if (rec.colid) {
                    cells_bound += (ax * 20.0f + side_extra) * (ay * 20.0f + side_extra);
                }
            }
            img->points.push_back(pt);
        }
        if (!exact && (length_bound >= 0.75f * LevelLimits::max_total_length ||
                       (double)cells_bound >= 0.75 * LevelLimits::max_hash_cells)) {
            exact = true;
            for (const StrokeRecord &done : img->strokes) {
                add_exact_totals(*img, done, &total_length, &total_cells);
            }
        } else if (!exact) {
            img->strokes.push_back(rec);
            continue;
        }
        add_exact_totals(*img, rec, &total_length, &total_cells);
        if (total_length > LevelLimits::max_total_length || total_cells > LevelLimits::max_hash_cells) {
            return false;
        }
        img->strokes.push_back(rec);
    }

    int32_t sflag, eflag;
    if (!rd.read_i32(&sflag) || !rd.read_i32(&eflag) || !rd.read_f32(&img->start_pos.x) ||
        !rd.read_f32(&img->start_pos.y) || !rd.read_f32(&img->end_pos.x) || !rd.read_f32(&img->end_pos.y)) {
        return false;
    }
    // the markers are kept whatever the flags say, so they must be sane too
    if (!point_ok(img->start_pos) || !point_ok(img->end_pos)) {
        return false;
    }
    img->start_set = sflag != 0;
    img->end_set = eflag != 0;
    return true;
}

// Opens fname for reading only if it is a regular file; the open does not
// block, so a FIFO or a device named like a level cannot hang the game.
FILE *open_regular(const char *fname) { return safeopen::open_read(fname, nullptr); }

// Reads a whole file of at most LevelLimits::max_file_bytes.
bool read_file(const char *fname, std::vector<unsigned char> *buf)
{
    FILE *fp = open_regular(fname);
    if (!fp) {
        return false;
    }
    buf->clear();
    unsigned char chunk[65536];
    bool ok = true;
    for (;;) {
        size_t n = std::fread(chunk, 1, sizeof chunk, fp);
        if (n > 0) {
            if (buf->size() + n > (size_t)LevelLimits::max_file_bytes) {
                ok = false;
                break;
            }
            buf->insert(buf->end(), chunk, chunk + n);
        }
        if (n < sizeof chunk) {
            ok = !std::ferror(fp);
            break;
        }
    }
    std::fclose(fp);
    return ok;
}

}  // namespace

Level::Level() : space(0), start_set(false), end_set(false)
{
    const float inf = std::numeric_limits<float>::infinity();
    static_body = std::make_unique<Body>(inf, inf);
}

// The static body goes after the segments on it.
Level::~Level() { reset(); }

void Level::set_space(SimSpace *sp)
{
    finish_staged_load();
    space = sp;
}

void Level::reset()
{
    // Each segment leaves the space it was registered with, even if the
    // level has been given another space (or none) since.
    for (const std::unique_ptr<Segment> &seg : segm) {
        if (SimSpace *sp = seg->get_space()) {
            sp->remove_static_shape(seg.get());
        }
    }
    segm.clear();
    staged = false;
    make_next = geometry_next = 0;
    ins_first = ins_count = ins_next = ins_end = 0;
    ins_bits = 0;

    lines.clear();
    line_colid.clear();
    line_color.clear();

    start_set = end_set = false;
}

PolyLine *Level::add_line(std::unique_ptr<PolyLine> line)
{
    finish_staged_load();
    lines.push_back(std::move(line));
    return lines.back().get();
}

void Level::fin_line(PolyLine *line, bool colid, int col)
{
    finish_staged_load();
    line_colid.push_back(colid);
    line_color.push_back(col);
    if (colid) {
        add_line_to_space(line);
    }
}

void Level::add_line_to_space(PolyLine *line)
{
    if (!space) {
        return;
    }
    const size_t first = segm.size();
    make_segments(line);
    insert_segments(first);
}

void Level::make_segments(const PolyLine *line)
{
    float rad = line->get_width() * 0.5f;
    int n = line->get_point_count();
    for (int i = 0; i < n - 1; i++) {
        auto seg = std::make_unique<Segment>(static_body.get(), line->get_point(i), line->get_point(i + 1), rad);
        seg->set_friction(seg_friction);
        seg->set_elasticity(seg_elasticity);
        segm.push_back(std::move(seg));
    }
}

void Level::begin_insert(size_t first)
{
    // The static index is a bounding-box tree that places each new leaf
    // beside the one it grows least with. Fed a stroke's segments in order,
    // each lands next to the last and the tree becomes a chain: inserting
    // the wide benchmark level's 1761 segments walked ~110 levels deep each
    // (20 M instructions on x86, some 300 M on the soft-float handheld).
    // Taken in bit-reversed order (0, n/2, n/4, 3n/4, ...) the first leaves
    // lie far apart, later ones fill in between them, and the tree stays
    // about log2(n) deep. segm keeps the strokes' order: undo takes the last
    // stroke's segments from its end.
    ins_first = first;
    ins_count = segm.size() - first;
    ins_bits = 0;
    while (((size_t)1 << ins_bits) < ins_count) {
        ins_bits++;
    }
    ins_next = 0;
    ins_end = ins_count == 0 ? 0 : (size_t)1 << ins_bits;
}

bool Level::insert_some(size_t max, size_t *inserted)
{
    size_t done = 0;
    for (; ins_next < ins_end && done < max; ins_next++) {
        size_t r = 0;
        for (int b = 0; b < ins_bits; b++) {
            r |= ((ins_next >> b) & 1u) << (ins_bits - 1 - b);
        }
        if (r < ins_count) {
            space->add_static_shape(segm[ins_first + r].get());
            done++;
        }
    }
    if (inserted) {
        *inserted += done;
    }
    return ins_next >= ins_end;
}

void Level::insert_segments(size_t first)
{
    begin_insert(first);
    insert_some(SIZE_MAX, nullptr);
}

bool Level::finish_loading(size_t max_steps)
{
    if (!staged) {
        return true;
    }
    size_t steps = 0;
    while (space && make_next < lines.size() && steps < max_steps) {
        if (line_colid[make_next]) {
            const PolyLine *line = lines[make_next].get();
            make_segments(line);
            steps += (size_t)std::max(line->get_point_count() - 1, 0);
        }
        if (++make_next == lines.size()) {
            // All the level's segments go into the index together, spread out.
            begin_insert(0);
        }
    }
    if (space && (make_next < lines.size() || !insert_some(max_steps > steps ? max_steps - steps : 0, &steps))) {
        return false;
    }
    for (; geometry_next < lines.size() && steps < max_steps; geometry_next++) {
        const PolyLine *line = lines[geometry_next].get();
        line->get_geometry(draw_samples_per_unit);
        steps += (size_t)line->get_point_count() + 1;
    }
    if (geometry_next < lines.size()) {
        return false;
    }
    staged = false;
    return true;
}

bool Level::loading() const { return staged; }

void Level::finish_staged_load() { finish_loading(SIZE_MAX); }

bool Level::get_ground(const Vector2 &pt, Vector2 *gpt, Vector2 *norm) const
{
    float nearest = FLT_MAX;
    const Segment *best = 0;
    Vector2 ground;

    for (const std::unique_ptr<Segment> &seg : segm) {
        Vector2 p1 = seg->get_endpoint(0);
        Vector2 p2 = seg->get_endpoint(1);
        if (p1.x > p2.x) {
            Vector2 tmp = p1;
            p1 = p2;
            p2 = tmp;
        }
        if (!(p1.x <= pt.x && pt.x < p2.x)) {
            continue;
        }
        float t = (pt.x - p1.x) / (p2.x - p1.x);
        Vector2 proj = p1 + (p2 - p1) * t;
        float dist = pt.y - proj.y;
        if (dist < 0.0f || dist > nearest) {
            continue;
        }
        nearest = dist;
        best = seg.get();
        ground = proj;
    }

    if (!best) {
        return false;
    }
    if (gpt) {
        *gpt = ground;
    }
    if (norm) {
        Vector2 tang = best->get_endpoint(0) - best->get_endpoint(1);
        Vector2 n(-tang.y, tang.x);
        if (tang.x < 0.0f) {
            n = -n;
        }
        *norm = n;
    }
    return true;
}

bool Level::set_start(const Vector2 &pt)
{
    Vector2 ground;
    if (!get_ground(pt, &ground, 0)) {
        return false;
    }
    start_pos = ground + Vector2(0, marker_height);
    start_set = true;
    return true;
}

bool Level::set_end(const Vector2 &pt)
{
    Vector2 ground;
    if (!get_ground(pt, &ground, 0)) {
        return false;
    }
    end_pos = ground + Vector2(0, marker_height);
    end_set = true;
    return true;
}

Vector2 Level::get_start() const { return start_pos; }

Vector2 Level::get_end() const { return end_pos; }

bool Level::is_start_set() const { return start_set; }

bool Level::is_end_set() const { return end_set; }

void Level::set_char_pos(const Vector2 &pt) { char_pos = pt; }

Vector2 Level::get_char_pos() const { return char_pos; }

void Level::draw(const LevelLook &look) const
{
    for (int i = 0; i <= get_line_count(); i++) {
        draw_item(i, look);
    }
}

int Level::item_quads(int i, const LevelLook &look) const
{
    if (i >= 0 && i < get_line_count()) {
        const StrokeGeometry &g = lines[(size_t)i]->get_geometry(draw_samples_per_unit);
        if (look.cull && stroke_outside_view(g, *look.cull)) {
            return 0;
        }
        return (int)(g.verts.size() / 4);
    }
    return i == get_line_count() ? 1 : 0;
}

void Level::draw_item(int i, const LevelLook &look, int first, int count) const
{
    if (i >= 0 && i < get_line_count()) {
        const PolyLine *line = lines[(size_t)i].get();
        Color color = line->get_color();
        const bool dim = look.decor_dim != 1.0f && i < get_finished_line_count() && !line_colid[(size_t)i];
        if (dim) {
            color = Color(color.x * look.decor_dim, color.y * look.decor_dim, color.z * look.decor_dim, color.w);
        }
        const StrokeGeometry &g = line->get_geometry(draw_samples_per_unit);
        if (look.cull && stroke_outside_view(g, *look.cull)) {
            return;
        }
        const int quads = (int)(g.verts.size() / 4);
        first = std::max(first, 0);
        count = std::min(count, quads - first);
        if (count > 0) {
            draw_crayle_vertices(g.verts.data() + (size_t)first * 4, count * 4, color);
        }
        return;
    }
    if (i != get_line_count()) {
        return;
    }
    if (start_set) {
        const Color white(1, 1, 1, 1);
        Vector2 tip = start_pos + Vector2(0, 0.01f);
        draw_crayle_line(tip, start_pos + Vector2(0, 0.3f), 0.05f, white);
        draw_crayle_line(tip - Vector2(0.025f, 0.025f), tip + Vector2(0.1f, 0.1f), 0.05f, white);
        draw_crayle_line(tip + Vector2(0.025f, -0.025f), tip + Vector2(-0.1f, 0.1f), 0.05f, white);
    }

    if (end_set) {
        const Color red(0.85f, 0.3f, 0.2f, 0.0f);
        Vector2 c = end_pos + Vector2(0, 0.025f);
        draw_crayle_line(c - Vector2(0.1f, 0.1f), c + Vector2(0.1f, 0.1f), 0.05f, red);
        draw_crayle_line(c + Vector2(0.1f, -0.1f), c + Vector2(-0.1f, 0.1f), 0.05f, red);
    }
}

bool Level::save(const char *fname) const
{
    std::vector<unsigned char> buf;
    if (!to_bytes(&buf)) {
        return false;
    }
    return write_file_atomic(fname, buf);
}

bool Level::to_bytes(std::vector<unsigned char> *out) const
{
    write_bytes(out);
    // never write a file that load would refuse
    LevelImage check;
    return out->size() <= (size_t)LevelLimits::max_file_bytes && parse_level(out->data(), out->size(), &check);
}

void Level::write_bytes(std::vector<unsigned char> *out) const
{
    // Only finished strokes have a colour index and a collidable flag; a
    // stroke still being drawn (always at the end of `lines`) is left out
    // and stays in the level.
    size_t count = get_finished_line_count();

    std::vector<unsigned char> &buf = *out;
    buf.clear();
    put_i32(&buf, (int32_t)count);
    for (size_t i = 0; i < count; i++) {
        const PolyLine *line = lines[i].get();
        put_i32(&buf, line_color[i]);
        put_i32(&buf, line_colid[i] ? 1 : 0);
        int n = line->get_point_count();
        put_i32(&buf, n);
        for (int j = 0; j < n; j++) {
            put_f32(&buf, line->get_point(j).x);
            put_f32(&buf, line->get_point(j).y);
        }
    }
    put_i32(&buf, start_set ? 1 : 0);
    put_i32(&buf, end_set ? 1 : 0);
    put_f32(&buf, start_pos.x);
    put_f32(&buf, start_pos.y);
    put_f32(&buf, end_pos.x);
    put_f32(&buf, end_pos.y);
}

bool Level::load(const char *fname, bool staged_load)
{
    std::vector<unsigned char> buf;
    return read_file(fname, &buf) && from_bytes(buf, staged_load);
}

bool Level::from_bytes(const std::vector<unsigned char> &buf, bool staged_load)
{
    LevelImage img;
    if (buf.size() > (size_t)LevelLimits::max_file_bytes || !parse_level(buf.data(), buf.size(), &img)) {
        return false;
    }

    reset();
    for (const StrokeRecord &rec : img.strokes) {
        auto line = std::make_unique<PolyLine>();
        line->set_color(::get_color(rec.color));
        line->set_width(line_width);
        for (size_t i = 0; i < rec.count; i++) {
            line->add_point(img.points[rec.first + i], 0);
        }
        lines.push_back(std::move(line));
        line_colid.push_back(rec.colid);
        line_color.push_back(rec.color);
    }
    staged = true;
    make_next = 0;
    // A load at once leaves the drawing geometry to the first frame that
    // draws a stroke (a level only read, or only played, never makes it).
    geometry_next = staged_load ? 0 : lines.size();
    if (!staged_load) {
        finish_staged_load();
    }
    start_set = img.start_set;
    end_set = img.end_set;
    start_pos = img.start_pos;
    end_pos = img.end_pos;
    return true;
}

void Level::set_markers(bool s_set, const Vector2 &s_pos, bool e_set, const Vector2 &e_pos)
{
    start_set = s_set;
    start_pos = s_pos;
    end_set = e_set;
    end_pos = e_pos;
}

bool Level::remove_last_finished_line()
{
    finish_staged_load();
    size_t n = (size_t)get_finished_line_count();
    if (n == 0 || n != lines.size()) {
        return false;  // nothing finished, or a stroke is still being drawn
    }
    const PolyLine *line = lines.back().get();
    if (line_colid.back() && line->get_point_count() > 1) {
        // its segments are the last ones made
        size_t nseg = (size_t)line->get_point_count() - 1;
        for (size_t i = 0; i < nseg && !segm.empty(); i++) {
            Segment *seg = segm.back().get();
            if (SimSpace *sp = seg->get_space()) {
                sp->remove_static_shape(seg);
            }
            segm.pop_back();
        }
    }
    lines.pop_back();
    line_colid.pop_back();
    line_color.pop_back();
    return true;
}

LevelTotals Level::get_totals() const
{
    LevelTotals t;
    for (int i = 0, n = get_finished_line_count(); i < n; i++) {
        add_line_totals(i, &t);
    }
    return t;
}

void Level::add_line_totals(int idx, LevelTotals *t) const
{
    const PolyLine *line = lines[(size_t)idx].get();
    t->strokes++;
    int count = line->get_point_count();
    for (int j = 0; j < count; j++) {
        if (j > 0) {
            t->add_step(line->get_point(j - 1), line->get_point(j), line_colid[(size_t)idx]);
        } else {
            t->points++;
        }
    }
}

void LevelTotals::add_step(const Vector2 &a, const Vector2 &b, bool colid)
{
    points++;
    double dx = (double)b.x - a.x, dy = (double)b.y - a.y;
    length += std::sqrt(dx * dx + dy * dy);
    if (colid) {
        segments++;
        if (point_ok(a) && point_ok(b)) {
            cells += segment_cells(a, b, Level::line_width * 0.5);
        } else {
            cells = LevelLimits::max_hash_cells * 2;
        }
    }
}

const char *LevelTotals::problem() const
{
    if (strokes > (size_t)LevelLimits::max_strokes) {
        return "too many strokes";
    }
    if (points > (size_t)LevelLimits::max_points) {
        return "too many points";
    }
    if (segments > (size_t)LevelLimits::max_segments) {
        return "too many collidable segments";
    }
    if (length > LevelLimits::max_total_length) {
        return "the strokes are too long in all";
    }
    if (cells > LevelLimits::max_hash_cells) {
        return "the collidable strokes cover too much";
    }
    return nullptr;
}

bool LevelTotals::point_in_range(const Vector2 &p) { return point_ok(p); }

int Level::get_line_count() const { return (int)lines.size(); }

PolyLine *Level::get_line(int idx) const { return lines[idx].get(); }

int Level::get_finished_line_count() const
{
    size_t n = lines.size();
    if (line_colid.size() < n) {
        n = line_colid.size();
    }
    if (line_color.size() < n) {
        n = line_color.size();
    }
    return (int)n;
}

bool Level::get_line_colid(int idx) const { return line_colid[idx]; }

int Level::get_line_color(int idx) const { return line_color[idx]; }

int Level::get_segment_count() const { return (int)segm.size(); }

Segment *Level::get_segment(int idx) const { return segm[idx].get(); }

Body *Level::get_static_body() const { return static_body.get(); }

SimSpace *Level::get_space() const { return space; }
