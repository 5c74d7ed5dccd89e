// MotionStreak: point recording, ageing and the triangle strip. See MotionStreak.h.
#include "render/MotionStreak.h"

#include "base/Log.h"
#include "render/Texture.h"

#include <algorithm>
#include <cmath>

namespace orb {

namespace {

// Turns the unit direction a quarter turn counter-clockwise: direction (1, 0) with half width 4
// gives (0, 4). Adding the result gives the left edge, subtracting it the right one.
Vec2 perpendicular(Vec2 dir, float halfWidth) {
    const Vec2 n = dir.normalized();
    return Vec2{-n.y, n.x} * halfWidth;
}

} // namespace

RefPtr<MotionStreak> MotionStreak::create(float fadeSec, float minSegment, float strokeWidth,
                                          const Color3B& color, Texture* texture) {
    StreakDef d;
    d.fadeSec = fadeSec;
    d.minSegment = minSegment;
    d.strokeWidth = strokeWidth;
    d.color = color;
    return create(d, texture);
}

RefPtr<MotionStreak> MotionStreak::create(float fadeSec, float minSegment, float strokeWidth,
                                          const Color3B& color, const std::string& textureFile) {
    return create(fadeSec, minSegment, strokeWidth, color,
                  TextureCache::getInstance()->addImage(textureFile));
}

RefPtr<MotionStreak> MotionStreak::create(const StreakDef& def, Texture* texture) {
    return createWithInit<MotionStreak>(def, texture);
}

MotionStreak::MotionStreak() = default;
MotionStreak::~MotionStreak() = default;

bool MotionStreak::init(const StreakDef& def, Texture* texture) {
    if (!Node::init()) return false;
    // Written as negated comparisons so that NaN is refused too. The fade time must be positive
    // because draw() divides by it.
    if (!(def.fadeSec > 0) || !(def.strokeWidth > 0)) {
        ORB_LOGW("RENDER", "motion streak: fade %.3f s and stroke %.3f must be positive",
                 def.fadeSec, def.strokeWidth);
        return false;
    }
    def_ = def;
    color_ = def.color;
    texture_ = texture;
    // One point per 1/60 s frame over the fade time, plus the two ends.
    capacity_ = static_cast<size_t>(std::ceil(def.fadeSec * 60.0f)) + 2;
    // advance() drops a point before adding one to a full list, so this reservation is never
    // outgrown.
    points_.reserve(capacity_);
    // Sized for a full list plus the live head, with two vertices per point and six indices per
    // segment between points. A fade of 0.5 s gives capacity 32, hence 66 vertices and 192
    // indices.
    vertices_.resize(2 * (capacity_ + 1));
    indices_.resize(6 * capacity_);
    return true;
}

void MotionStreak::setTexture(Texture* t) { texture_ = t; }

void MotionStreak::setBlendAdditive(bool additive) {
    def_.blend = additive ? BlendFunc::ADDITIVE : BlendFunc::NORMAL;
}

void MotionStreak::setColor(const Color3B& c) {
    Node::setColor(c);
    def_.color = c;
}

void MotionStreak::reset() { points_.clear(); }

Vec2 MotionStreak::recordedPosition() const {
    const Node* parent = getParent();
    // A streak without a parent records its own position unchanged, whichever space is set.
    if (def_.space == StreakSpace::Parent || !parent) return position_;
    return parent->convertToWorldSpace(position_);
}

void MotionStreak::fixEdges(size_t i) {
    Point& p = points_[i];
    const Vec2 dir = i > 0 ? p.pos - points_[i - 1].pos
                           : (i + 1 < points_.size() ? points_[i + 1].pos - p.pos : Vec2{1, 0});
    const Vec2 n = perpendicular(dir, def_.strokeWidth * 0.5f);
    p.edgeL = p.pos + n;
    p.edgeR = p.pos - n;
}

namespace {
constexpr const char* kTickKey = "orb.streak"; // short: fits std::string's inline buffer
} // namespace

void MotionStreak::onEnter() {
    Node::onEnter();
    // The tick calls advance() and not update(), which would mark the streak as driven from
    // outside. Since manual_ is never cleared, re-entering the tree does not restart the tick.
    if (!manual_ && !isScheduled(kTickKey)) schedule([this](float dt) { advance(dt); }, kTickKey);
}

void MotionStreak::onExit() {
    unschedule(kTickKey);
    Node::onExit();
}

void MotionStreak::update(float dt) {
    if (!manual_) {
        manual_ = true;
        unschedule(kTickKey);
    }
    advance(dt);
}

void MotionStreak::advance(float dt) {
    // Points are stored oldest first, so the expired ones are a prefix.
    for (Point& p : points_)
        p.life -= dt;
    size_t expired = 0;
    // Every point starts with the same life and loses the same dt, so the first one still alive
    // ends the scan.
    while (expired < points_.size() && points_[expired].life <= 0)
        ++expired;
    if (expired > 0) points_.erase(points_.begin(), points_.begin() + static_cast<long>(expired));

    if (def_.space == StreakSpace::Parent && getParent() != recordedUnder_) {
        // Points of another parent's space would be drawn in the wrong place.
        points_.clear();
        recordedUnder_ = getParent();
    }
    const Vec2 head = recordedPosition();
    // The empty test must come first, as back() needs an element. A minimum segment of 0 records a
    // point on every step.
    const bool far = points_.empty() || head.distance(points_.back().pos) >= def_.minSegment;
    if (!far) return;
    // Making room first also keeps the count within what the vertex and index arrays can hold in
    // draw().
    if (points_.size() == capacity_) points_.erase(points_.begin());
    points_.push_back(Point{head, def_.fadeSec, {}, {}});
    fixEdges(points_.size() - 1);
    // The very first point only learns its direction from the second.
    if (points_.size() == 2) fixEdges(0);
}

void MotionStreak::visit(Renderer* renderer, const Affine& parentTransform, uint8_t parentOpacity,
                         const Color3B& parentColor) {
    // draw() is handed only the node's own transform, so the parent's is stored before the visit
    // for points kept in parent space.
    parentTransform_ = parentTransform;
    Node::visit(renderer, parentTransform, parentOpacity, parentColor);
}

void MotionStreak::draw(Renderer* renderer, const Affine& transform) {
    if (!renderer || points_.empty()) return;
    const bool inParent = def_.space == StreakSpace::Parent;
    if (inParent && getParent() != recordedUnder_) return; // moved: nothing of this parent yet
    // The head is where the node is now (it may have moved since the last update), in the
    // streak's space: the anchor point sits at the position in the parent's.
    const Vec2 head = inParent ? position_
                               : transform.apply(Vec2{anchor_.x * contentSize_.width,
                                                      anchor_.y * contentSize_.height});
    const size_t recorded = points_.size();
    // A head lying on the newest point would add a segment of no length, which has no direction to
    // build edges from.
    const bool drawHead = head.distance(points_.back().pos) > 1e-4f;
    const size_t m = recorded + (drawHead ? 1 : 0);
    if (m < 2) return;

    const float half = def_.strokeWidth * 0.5f;
    const float opacity = visitOpacity() / 255.0f;
    const Color3B tint = visitColor();
    // Colour channels are multiplied by the alpha as well: tint 200 at alpha 0.5 and full opacity
    // gives 100.
    auto colourFor = [&](float alpha) {
        const float a = std::clamp(alpha, 0.0f, 1.0f) * opacity;
        return Color4B{clampByte(tint.r * a), clampByte(tint.g * a), clampByte(tint.b * a),
                       clampByte(a * 255.0f)};
    };
    auto posAt = [&](size_t k) { return k < recorded ? points_[k].pos : head; };

    for (size_t k = 0; k < m; ++k) {
        const Vec2 p = posAt(k);
        Vec2 left, right;
        // Stored edges keep the stroke width in force when the point was added; computed ones use
        // the current width. The live head has no stored edges, so it is computed in both modes.
        if (def_.fastMode && k < recorded) {
            left = points_[k].edgeL;
            right = points_[k].edgeR;
        } else {
            // The mean direction of both neighbouring segments keeps the joins even.
            const Vec2 prev = posAt(k > 0 ? k - 1 : k);
            // At either end the missing neighbour is replaced by the point itself, leaving the
            // direction of the single adjoining segment.
            const Vec2 next = posAt(k + 1 < m ? k + 1 : k);
            const Vec2 n = perpendicular(next - prev, half);
            left = p + n;
            right = p - n;
        }
        const float alpha = k < recorded ? points_[k].life / def_.fadeSec : 1.0f;
        const Color4B col = colourFor(alpha);
        // v runs from the head (0) to the tail (1); u across the ribbon.
        const float v = static_cast<float>(m - 1 - k) / static_cast<float>(m - 1);
        // Edges were offset in the parent's space, so they are transformed only now; world points
        // need no further step.
        if (inParent) {
            left = parentTransform_.apply(left);
            right = parentTransform_.apply(right);
        }
        vertices_[2 * k] = {left, col, {0, v}};
        vertices_[2 * k + 1] = {right, col, {1, v}};
    }
    size_t ni = 0;
    // Two triangles per segment share the diagonal between vertices a + 1 and a + 2. Segment 1
    // uses 2, 3, 4 and 4, 3, 5.
    for (size_t k = 0; k + 1 < m; ++k) {
        const auto a = static_cast<uint16_t>(2 * k);
        indices_[ni++] = a;
        indices_[ni++] = static_cast<uint16_t>(a + 1);
        indices_[ni++] = static_cast<uint16_t>(a + 2);
        indices_[ni++] = static_cast<uint16_t>(a + 2);
        indices_[ni++] = static_cast<uint16_t>(a + 1);
        indices_[ni++] = static_cast<uint16_t>(a + 3);
    }
    // Only the filled part of the scratch arrays is passed; entries beyond it may be left from a
    // longer ribbon.
    renderer->addTriangles(texture_.get(), def_.blend, vertices_.data(), 2 * m, indices_.data(),
                           ni);
}

} // namespace orb
