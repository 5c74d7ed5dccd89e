// DrawNode: vector drawing kept as untextured triangles in node space until `clear`.
//
// Filled polygons (convex, fanned from the first vertex) with an optional border extruded about
// the edges: a border of width w reaches w outside and w inside each edge (2w across, mitred
// joins), so a ring drawn as a polygon whose border width is held just under its radius reads as
// a disc (the expanding-ring effect relies on it). Solid rectangles, lines and
// segments of a width, dots and circles. Colours are straight-alpha floats; the node premultiplies
// them and multiplies by its displayed colour and opacity at draw time. `clear` keeps the
// buffers' capacity, so redrawing every frame allocates nothing in steady state; the indices
// are made here and so are valid by construction: draw hands them over unchecked.
#pragma once

#include "render/BlendFunc.h"
#include "render/Renderer.h"
#include "scene/Node.h"

#include <vector>

namespace orb {

class DrawNode : public Node {
public:
    // `defaultLineWidth` is in points and used by lines, rect outlines and polygons' outlines.
    static RefPtr<DrawNode> create(float defaultLineWidth = 2.0f);
    bool init() override;
    bool initWithLineWidth(float defaultLineWidth);

    // A filled polygon; `borderWidth` > 0 adds a border of `borderColor` reaching `borderWidth`
    // to both sides of every edge.
    void drawPolygon(const Vec2* points, int count, const Color4F& fill, float borderWidth,
                     const Color4F& borderColor);
    void drawPolygon(const std::vector<Vec2>& points, const Color4F& fill, float borderWidth,
                     const Color4F& borderColor) {
        drawPolygon(points.data(), int(points.size()), fill, borderWidth, borderColor);
    }
    void drawSolidPoly(const Vec2* points, int count, const Color4F& fill) {
        drawPolygon(points, count, fill, 0, Color4F{});
    }
    // The border alone of the regular polygon `radius` × `unitCircle` around the origin
    // (`unitCircle[i]` the unit vector at angle 2πi / count, counter-clockwise): the same
    // triangles as drawPolygon with a transparent fill, without working out each edge's normal.
    // `unitCircle` is read at draw time: it must stay valid until `clear`.
    void drawRing(const Vec2* unitCircle, int count, float radius, float borderWidth,
                  const Color4F& color);
    // Axis-aligned filled rectangle between two corners.
    void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    // Rectangle outline of the default line width.
    void drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    // A line of the default line width.
    void drawLine(const Vec2& from, const Vec2& to, const Color4F& color);
    // A line of width 2 × `radius`.
    void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color);
    void drawDot(const Vec2& center, float radius, const Color4F& color);
    void drawSolidCircle(const Vec2& center, float radius, int segments, const Color4F& color);
    // Circle outline of the default line width.
    void drawCircle(const Vec2& center, float radius, int segments, const Color4F& color);
    // Drops everything drawn (capacity is kept).
    void clear();
    // Makes room for `vertices` points, `triangles` triangles and `rings` rings at once, so a
    // node redrawn every frame allocates nothing even in its first frames.
    void reserve(size_t vertices, size_t triangles, size_t rings = 0);

    void setLineWidth(float w) { lineWidth_ = w; }
    float getLineWidth() const { return lineWidth_; }
    void setBlendFunc(const BlendFunc& b) { blend_ = b; }
    const BlendFunc& getBlendFunc() const { return blend_; }
    // Triangles drawn so far (for tests).
    size_t getTriangleCount() const { return indices_.size() / 3 + ringTriangles_; }

    void draw(Renderer* renderer, const Affine& transform) override;

private:
    struct Tri {
        Vec2 pos;
        Color4F color; // premultiplied
    };
    uint16_t addVertex(Vec2 p, const Color4F& c);
    void addTri(uint16_t a, uint16_t b, uint16_t c);
    void addQuadStrip(Vec2 a, Vec2 b, Vec2 c, Vec2 d, const Color4F& col);

    // A ring is kept as its circle and two radii and written straight into the batch at draw
    // time; `vertexAt` / `indexAt` place it among the other shapes (drawn in call order).
    struct Ring {
        const Vec2* unit = nullptr;
        int count = 0;
        float outer = 0, inner = 0;
        Color4F color; // premultiplied
        size_t vertexAt = 0, indexAt = 0;
    };
    // Hands points_ [v0, v1) with their indices [i0, i1) to the renderer.
    void emitShapes(Renderer* renderer, const Affine& transform, size_t v0, size_t v1, size_t i0,
                    size_t i1, float kr, float kg, float kb, float o);
    void emitRing(Renderer* renderer, const Affine& transform, const Ring& ring, float kr, float kg,
                  float kb, float o);

    std::vector<Tri> points_;
    std::vector<uint16_t> indices_;
    std::vector<Ring> rings_;
    size_t ringVertices_ = 0, ringTriangles_ = 0;
    float lineWidth_ = 2;
    BlendFunc blend_ = BlendFunc::NORMAL;
};

} // namespace orb
