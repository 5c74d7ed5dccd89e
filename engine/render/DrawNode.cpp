// DrawNode: builds untextured triangles in node space; draw() transforms and colours them.
//
// Borders are mitred quads between an outer and an inner offset of each vertex; the mitre is
// clamped so a very sharp corner does not shoot out to infinity.
#include "render/DrawNode.h"

#include "base/Log.h"

#include <algorithm>
#include <cmath>

namespace orb {

namespace {

// Clamps alpha first and scales the clamped channels by it, so no colour channel ends up above
// alpha. For example (1, 0.5, 0, 0.5) becomes (0.5, 0.25, 0, 0.5), and a negative alpha gives all
// zeros.
Color4F premultiply(const Color4F& c) {
    const float a = std::clamp(c.a, 0.0f, 1.0f);
    return {std::clamp(c.r, 0.0f, 1.0f) * a, std::clamp(c.g, 0.0f, 1.0f) * a,
            std::clamp(c.b, 0.0f, 1.0f) * a, a};
}

// Indices are 16 bits wide, so each shape checks this limit before adding vertices; past it the
// index casts would wrap and triangles would join the wrong points.
constexpr size_t kMaxVertices = 65535;

} // namespace

RefPtr<DrawNode> DrawNode::create(float defaultLineWidth) {
    RefPtr<DrawNode> d = makeRef<DrawNode>();
    if (!d->initWithLineWidth(defaultLineWidth)) return nullptr;
    return d;
}

bool DrawNode::init() { return Node::init(); }

bool DrawNode::initWithLineWidth(float defaultLineWidth) {
    if (!init()) return false;
    lineWidth_ = defaultLineWidth;
    return true;
}

// The cast keeps the full index only because callers have already checked kMaxVertices.
uint16_t DrawNode::addVertex(Vec2 p, const Color4F& c) {
    points_.push_back({p, c});
    return uint16_t(points_.size() - 1);
}

void DrawNode::addTri(uint16_t a, uint16_t b, uint16_t c) {
    indices_.push_back(a);
    indices_.push_back(b);
    indices_.push_back(c);
}

// The corners run around the outline, so the two triangles share the diagonal a-c. A quad that
// does not fit is dropped whole, without a log line.
void DrawNode::addQuadStrip(Vec2 a, Vec2 b, Vec2 c, Vec2 d, const Color4F& col) {
    // a-b is one side, c-d the opposite (a opposite c).
    if (points_.size() + 4 > kMaxVertices) return;
    const uint16_t i0 = addVertex(a, col), i1 = addVertex(b, col), i2 = addVertex(c, col),
                   i3 = addVertex(d, col);
    addTri(i0, i1, i2);
    addTri(i0, i2, i3);
}

void DrawNode::drawPolygon(const Vec2* pts, int count, const Color4F& fill, float borderWidth,
                           const Color4F& borderColor) {
    if (!pts || count < 3) return;
    // A polygon adds at most three vertices per point, one for the fill and two for the border, so
    // the factor 5 leaves slack. Checking before anything is written means a polygon is never
    // stored in part.
    if (points_.size() + size_t(count) * 5 > kMaxVertices) {
        ORB_LOGW("RENDER", "DrawNode full; polygon of %d points dropped", count);
        return;
    }
    const Color4F f = premultiply(fill);
    // A fully transparent fill adds no triangles, but the border below is still built; drawRect
    // relies on this for its outline.
    if (f.a > 0) {
        const auto base = uint16_t(points_.size());
        for (int i = 0; i < count; ++i)
            addVertex(pts[i], f);
        // The fan gives count - 2 triangles, all starting at the first point: four points make (0,
        // 1, 2) and (0, 2, 3).
        for (int i = 1; i + 1 < count; ++i)
            addTri(base, uint16_t(base + i), uint16_t(base + i + 1));
    }
    if (borderWidth <= 0) return;
    const Color4F bc = premultiply(borderColor);
    if (bc.a <= 0) return;
    // Winding decides which normal side is outside.
    float area2 = 0;
    // The sum of cross products is twice the signed area, positive for counter-clockwise points:
    // the unit square gives 2.
    for (int i = 0; i < count; ++i)
        area2 += pts[i].cross(pts[(i + 1) % count]);
    const float outward = area2 >= 0 ? 1.0f : -1.0f;
    const float hw = borderWidth; // extrusion to each side of the edge
    // With counter-clockwise points an edge running along +x gets the normal (0, -1), which is
    // below it and so outside. The factor flips this for clockwise input.
    auto edgeNormal = [&](Vec2 a, Vec2 b) {
        const Vec2 d = (b - a).normalized();
        return Vec2{d.y, -d.x} * outward;
    };
    const auto base = uint16_t(points_.size());
    for (int i = 0; i < count; ++i) {
        const Vec2 prev = pts[(i + count - 1) % count], cur = pts[i], next = pts[(i + 1) % count];
        const Vec2 n0 = edgeNormal(prev, cur), n1 = edgeNormal(cur, next);
        Vec2 m = (n0 + n1).normalized();
        // Opposite normals cancel where the outline doubles back on itself, leaving no mitre
        // direction, so the previous edge's normal is used.
        if (m.lengthSquared() == 0) m = n0;
        // The dot product is the cosine of half the turn, and dividing the width by it keeps the
        // border edges parallel to the polygon's. At a square corner it is 0.707, so width 2 moves
        // the vertex 2.83. The floor of 0.25 limits the offset to four widths.
        const float cosHalf = std::max(m.dot(n0), 0.25f);
        const Vec2 off = m * (hw / cosHalf);
        addVertex(cur + off, bc); // outer: base + 2i
        addVertex(cur - off, bc); // inner: base + 2i + 1
    }
    for (int i = 0; i < count; ++i) {
        // The wrap joins the last corner back to the first and closes the border.
        const int j = (i + 1) % count;
        const auto o0 = uint16_t(base + 2 * i), i0 = uint16_t(base + 2 * i + 1);
        const auto o1 = uint16_t(base + 2 * j), i1 = uint16_t(base + 2 * j + 1);
        addTri(o0, i0, o1);
        addTri(o1, i0, i1);
    }
}

// Only a record is stored here; emitRing works out the vertices at draw time. The counters still
// grow, so the vertex limit and getTriangleCount include rings.
void DrawNode::drawRing(const Vec2* unit, int count, float radius, float borderWidth,
                        const Color4F& color) {
    if (!unit || count < 3 || borderWidth <= 0) return;
    if (points_.size() + ringVertices_ + size_t(count) * 2 > kMaxVertices) {
        ORB_LOGW("RENDER", "DrawNode full; ring of %d points dropped", count);
        return;
    }
    const Color4F bc = premultiply(color);
    if (bc.a <= 0) return;
    // At every corner of a regular polygon the mitre points along the radius and the half
    // angle between neighbouring edge normals is pi / count. A negative radius turns the
    // polygon half a turn (the outside is then towards -unit); a zero one is a point.
    const float side = radius > 0 ? 1.0f : radius < 0 ? -1.0f : 0.0f;
    // Four corners, radius 10 and width 2 give 2 / 0.707 = 2.83, so the radii are 12.83 and 7.17.
    // From three corners up the cosine is at least 0.5, so the floor, the same as in drawPolygon,
    // does not come into play.
    const float off = side * borderWidth / std::max(std::cos(kPi / float(count)), 0.25f);
    // The current sizes of points_ and indices_ mark the ring's place in the call order; draw
    // splits the other shapes there.
    rings_.push_back(
        {unit, count, radius + off, radius - off, bc, points_.size(), indices_.size()});
    ringVertices_ += size_t(count) * 2;
    ringTriangles_ += size_t(count) * 2;
}

void DrawNode::drawSolidRect(const Vec2& o, const Vec2& d, const Color4F& color) {
    const Vec2 pts[4] = {o, {d.x, o.y}, d, {o.x, d.y}};
    drawPolygon(pts, 4, color, 0, Color4F{});
}

void DrawNode::drawRect(const Vec2& o, const Vec2& d, const Color4F& color) {
    const Vec2 pts[4] = {o, {d.x, o.y}, d, {o.x, d.y}};
    // A polygon border reaches its width to each side; the outline is lineWidth across.
    drawPolygon(pts, 4, Color4F{0, 0, 0, 0}, lineWidth_ * 0.5f, color);
}

// The ends are cut flat at the two points. From (0, 0) to (10, 0) with radius 1 the quad covers x
// 0 to 10 and y -1 to 1. Without a direction or a positive radius nothing is added.
void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color) {
    const Vec2 dir = (to - from).normalized();
    if (dir.lengthSquared() == 0 || radius <= 0) return;
    const Vec2 n = Vec2{-dir.y, dir.x} * radius;
    addQuadStrip(from + n, to + n, to - n, from - n, premultiply(color));
}

void DrawNode::drawLine(const Vec2& from, const Vec2& to, const Color4F& color) {
    drawSegment(from, to, lineWidth_ * 0.5f, color);
}

void DrawNode::drawSolidCircle(const Vec2& c, float radius, int segments, const Color4F& color) {
    // Fewer than three segments enclose no area, and the upper bound limits what one circle can
    // take from the vertex budget.
    segments = std::clamp(segments, 3, 512);
    if (points_.size() + size_t(segments) > kMaxVertices || radius <= 0) return;
    const Color4F col = premultiply(color);
    const auto base = uint16_t(points_.size());
    for (int i = 0; i < segments; ++i) {
        const float a = 2 * kPi * float(i) / float(segments);
        addVertex(c + Vec2{std::cos(a), std::sin(a)} * radius, col);
    }
    for (int i = 1; i + 1 < segments; ++i)
        addTri(base, uint16_t(base + i), uint16_t(base + i + 1));
}

void DrawNode::drawDot(const Vec2& center, float radius, const Color4F& color) {
    drawSolidCircle(center, radius, 24, color);
}

void DrawNode::drawCircle(const Vec2& c, float radius, int segments, const Color4F& color) {
    segments = std::clamp(segments, 3, 512);
    if (points_.size() + size_t(segments) * 2 > kMaxVertices || radius <= 0) return;
    const Color4F col = premultiply(color);
    const float hw = lineWidth_ * 0.5f;
    const auto base = uint16_t(points_.size());
    for (int i = 0; i < segments; ++i) {
        const float a = 2 * kPi * float(i) / float(segments);
        const Vec2 dir{std::cos(a), std::sin(a)};
        addVertex(c + dir * (radius + hw), col);
        // A line wider than the circle would give a negative inner radius and fold through the
        // centre, so it stops at 0: radius 1 with line width 4 gives radii 3 and 0, a filled disc.
        addVertex(c + dir * std::max(radius - hw, 0.0f), col);
    }
    for (int i = 0; i < segments; ++i) {
        const int j = (i + 1) % segments;
        const auto o0 = uint16_t(base + 2 * i), i0 = uint16_t(base + 2 * i + 1);
        const auto o1 = uint16_t(base + 2 * j), i1 = uint16_t(base + 2 * j + 1);
        addTri(o0, i0, o1);
        addTri(o1, i0, i1);
    }
}

// Rings use neither points_ nor indices_, so the first two numbers need to cover only the other
// shapes.
void DrawNode::reserve(size_t vertices, size_t triangles, size_t rings) {
    points_.reserve(vertices);
    indices_.reserve(triangles * 3);
    rings_.reserve(rings);
}

void DrawNode::clear() {
    points_.clear();
    indices_.clear();
    rings_.clear();
    // These must go back to zero together with rings_, or drawRing would count dropped rings
    // against the limit.
    ringVertices_ = ringTriangles_ = 0;
}

void DrawNode::emitShapes(Renderer* renderer, const Affine& transform, size_t v0, size_t v1,
                          size_t i0, size_t i1, float kr, float kg, float kb, float o) {
    // The run is empty when two rings follow each other or a ring comes first or last. Returning
    // here also keeps points_[v0] below from reading past the end.
    if (i1 <= i0) return;
    const Renderer::TriangleSpan span = renderer->allocTriangles(nullptr, blend_, v1 - v0, i1 - i0);
    if (!span.vertices) return;
    // Shapes come in runs of one colour: convert a colour once per run.
    Color4F last = points_[v0].color;
    Color4B bytes = Color4F{last.r * kr, last.g * kg, last.b * kb, last.a * o}.toBytes();
    for (size_t i = v0; i < v1; ++i) {
        const Tri& p = points_[i];
        if (!(p.color == last)) {
            last = p.color;
            bytes = Color4F{last.r * kr, last.g * kg, last.b * kb, last.a * o}.toBytes();
        }
        span.vertices[i - v0] = {transform.apply(p.pos), bytes, {}};
    }
    // A shape's indices name only its own vertices, so a run starting at v0 shifts as one.
    const auto shift = uint16_t(span.base - v0);
    // The sum is cut to 16 bits, so a shift that wrapped below zero still lands right: with v0 100
    // and base 20 the shift is 65456, and index 100 becomes 65556, which is 20.
    for (size_t i = i0; i < i1; ++i)
        span.indices[i - i0] = uint16_t(indices_[i] + shift);
}

void DrawNode::emitRing(Renderer* renderer, const Affine& transform, const Ring& ring, float kr,
                        float kg, float kb, float o) {
    const size_t n = size_t(ring.count);
    // Each corner needs two vertices and one quad of two triangles, hence 2n vertices and 6n
    // indices.
    const Renderer::TriangleSpan span = renderer->allocTriangles(nullptr, blend_, 2 * n, 6 * n);
    if (!span.vertices) return;
    const Color4B bytes =
        Color4F{ring.color.r * kr, ring.color.g * kg, ring.color.b * kb, ring.color.a * o}
            .toBytes();
    // Outer vertex 2i, inner 2i + 1: each the transform's columns scaled by the radius.
    const Vec2 ax{transform.a, transform.b}, ay{transform.c, transform.d};
    const Vec2 t{transform.tx, transform.ty};
    const Vec2 oxa = ax * ring.outer, oya = ay * ring.outer;
    const Vec2 ixa = ax * ring.inner, iya = ay * ring.inner;
    Vertex* v = span.vertices;
    uint16_t* idx = span.indices;
    for (size_t i = 0; i < n; ++i) {
        const Vec2 u = ring.unit[i];
        v[2 * i] = {t + oxa * u.x + oya * u.y, bytes, {}};
        v[2 * i + 1] = {t + ixa * u.x + iya * u.y, bytes, {}};
    }
    // Quad i joins corner i to corner i + 1; the last one closes the ring on corner 0.
    for (size_t i = 0; i < n; ++i) {
        const auto o0 = uint16_t(span.base + 2 * i), i0 = uint16_t(o0 + 1);
        // With base 10 and four corners the last quad starts at vertex 16 and ends on 10 and 11,
        // the first pair.
        const auto o1 = uint16_t(i + 1 < n ? o0 + 2 : span.base), i1 = uint16_t(o1 + 1);
        idx[0] = o0, idx[1] = i0, idx[2] = o1;
        idx[3] = o1, idx[4] = i0, idx[5] = i1;
        idx += 6;
    }
}

void DrawNode::draw(Renderer* renderer, const Affine& transform) {
    if (!renderer || (indices_.empty() && rings_.empty())) return;
    const Color3B nc = visitColor();
    const float o = visitOpacity() / 255.0f;
    // Stored colours are premultiplied, so opacity must scale red, green and blue as well as
    // alpha; it is folded into these factors once for the whole node.
    const float kr = nc.r / 255.0f * o, kg = nc.g / 255.0f * o, kb = nc.b / 255.0f * o;
    size_t v = 0, i = 0;
    // Each ring first flushes the shapes added before it and then draws itself, which keeps
    // overlaps in call order.
    for (const Ring& ring : rings_) {
        emitShapes(renderer, transform, v, ring.vertexAt, i, ring.indexAt, kr, kg, kb, o);
        emitRing(renderer, transform, ring, kr, kg, kb, o);
        v = ring.vertexAt;
        i = ring.indexAt;
    }
    // Draws what was added after the last ring, or everything when there are no rings.
    emitShapes(renderer, transform, v, points_.size(), i, indices_.size(), kr, kg, kb, o);
}

} // namespace orb
