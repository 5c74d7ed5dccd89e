// Kiv::Other::Pancake: the ring's formulas, its replayed tween and its end step.
//
// Width and opacity are worked out in double precision (the 0.98 × R cap is compared there too)
// and stored as floats; the vertex angles are single precision. The per-frame redraw runs before
// the frame's actions, so it shows the progress the tween wrote in the previous frame.
#include "arena/Pancake.h"

#include "base/Log.h"
#include "render/DrawNode.h"
#include "scene/Action.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Kiv::Other {

// The sine-in tween of one animation. Built once per ring and replayed: it takes the ring's
// current `duration` each time it starts, so the ring's user may change it between runs.
class RingTween final : public orb::IntervalAction {
public:
    explicit RingTween(Pancake* ring) : orb::IntervalAction(0), ring_(ring) {}
    double getDuration() const override { return std::max(0.0, double(ring_->duration)); }
    void startWithTarget(orb::Node* target) override {
        duration_ = getDuration();
        orb::IntervalAction::startWithTarget(target);
    }
    void update(float t) override { ring_->setTweenTime(t); }

private:
    Pancake* ring_; // holds this tween
};

namespace {
// The border never quite covers the centre, so a shrinking ring reads as a disc.
constexpr double kWidthCap = 0.98;
} // namespace

orb::RefPtr<Pancake> Pancake::create(float lineWidth, float startRadius, float endRadius,
                                     const orb::Color4F& color, float duration, int segments,
                                     bool removeOnFinish, bool fadeOut) {
    return create(lineWidth, startRadius, endRadius, color, color, duration, segments,
                  removeOnFinish, fadeOut);
}

orb::RefPtr<Pancake> Pancake::create(float lineWidth, float startRadius, float endRadius,
                                     const orb::Color4F& startColor, const orb::Color4F& endColor,
                                     float duration, int segments, bool removeOnFinish,
                                     bool fadeOut) {
    return orb::createWithInit<Pancake>(lineWidth, startRadius, endRadius, startColor, endColor,
                                        duration, segments, removeOnFinish, fadeOut);
}

Pancake::Pancake() = default;
Pancake::~Pancake() = default;

bool Pancake::init(float lineWidth, float startRadius, float endRadius,
                   const orb::Color4F& startColor, const orb::Color4F& endColor, float duration,
                   int segments, bool removeOnFinish, bool fadeOut) {
    // The formulas divide by the end radius and by 1 - start / end, and the vertex buffer holds
    // kMaxSegments points: refuse what would divide by zero or overrun it.
    if (segments < 1 || segments > kMaxSegments || endRadius == 0.0f || startRadius == endRadius) {
        ORB_LOGW("PANCAKE",
                 "ring refused: %d segments (1..%d), radii %g -> %g (end not 0, not equal)",
                 segments, kMaxSegments, double(startRadius), double(endRadius));
        return false;
    }
    if (!orb::Node::init()) return false;
    lineWidth_ = lineWidth;
    startRadius_ = startRadius;
    endRadius_ = endRadius;
    startProgress_ = startRadius / endRadius;
    startColor_ = startColor;
    endColor_ = endColor;
    this->duration = duration;
    segments_ = segments;
    removeOnFinish_ = removeOnFinish;
    fadeOut_ = fadeOut;
    animating_ = false;
    constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
    for (int i = 0; i < segments; ++i) {
        const float angle = kTwoPi * float(i) / float(segments);
        unitCircle_[size_t(i)] = orb::Vec2(std::cos(angle), std::sin(angle));
    }

    auto drawNode = orb::DrawNode::create(2.0f);
    if (!drawNode) return false;
    drawNode_ = drawNode.get();
    drawNode_->reserve(0, 0, 1); // one ring, redrawn every frame
    addChild(drawNode_);
    setVisible(false);

    animation_ =
        orb::sequence({orb::makeRef<RingTween>(this), orb::callFunc([this] { finish(); })});
    return true;
}

void Pancake::run() {
    if (animating_) return;
    animating_ = true;
    stopAllActions();
    setVisible(true);
    scheduleUpdate();
    runAction(animation_.get());
}

void Pancake::setTweenTime(float t) {
    const float eased = orb::easeValue(orb::Ease::SineIn, t);
    progress_ = t >= 1.0f ? 1.0f : startProgress_ + (1.0f - startProgress_) * eased;
}

void Pancake::update(float) {
    const float p = progress_;
    const double pd = p;
    const double k = startProgress_;
    // Falls from 1 at p = k to 0 at p = 1, whichever way the ring runs.
    const double remaining = 1.0 - (pd - k) / (1.0 - k);

    const float radius = endRadius_ * p;
    double width = double(lineWidth_) * remaining;
    if (width > kWidthCap * double(radius)) width = kWidthCap * double(radius);

    orb::Color4F color;
    color.r = startColor_.r * (1.0f - p) + p * endColor_.r;
    color.g = startColor_.g * (1.0f - p) + p * endColor_.g;
    color.b = startColor_.b * (1.0f - p) + p * endColor_.b;
    color.a = fadeOut_ ? static_cast<float>(double(startColor_.a) * remaining)
                       : startColor_.a * (1.0f - p) + p * endColor_.a;

    drawn_ = Drawn{p, radius, static_cast<float>(width), color};
    drawNode_->clear();
    drawNode_->drawRing(unitCircle_.data(), segments_, radius, drawn_.width, color);
}

void Pancake::finish() {
    unscheduleUpdate();
    setVisible(false);
    animating_ = false;
    drawNode_->clear();
    // Last: removal may release this ring (the running sequence is held by the scheduler).
    if (removeOnFinish_) removeFromParent();
}

} // namespace Kiv::Other
