// Kiv::Other::Pancake: the expanding (or shrinking) ring of explosions, portals and shots: a
// regular polygon outline whose radius tweens from a start to an end radius while its border
// thins to nothing and its colour and opacity change.
//
// It draws itself around its own origin through one vector-drawing child, rebuilt every frame of
// an animation; whoever holds it places and scales it and calls `run()`. It does not pick its own
// position or timing. The tween and the end step are built once and replayed, and the unit
// circle of its segment count is worked out once, so an animation allocates nothing. Times are game
// time; main thread.
#pragma once

#include "base/Math.h"
#include "scene/Node.h"

#include <array>

namespace orb {
class Action;
class DrawNode;
} // namespace orb

namespace Kiv::Other {

class Pancake : public orb::Node {
public:
    // Size of the vertex buffer: the most segments a ring may have.
    static constexpr int kMaxSegments = 200;

    // One-colour ring (`color` at both ends). Null, with one log line, when `segments` is
    // outside 1..200, `endRadius` is 0 or both radii are equal.
    static orb::RefPtr<Pancake> create(float lineWidth, float startRadius, float endRadius,
                                       const orb::Color4F& color, float duration, int segments,
                                       bool removeOnFinish, bool fadeOut);
    // Two-colour ring; null on the same bad input.
    static orb::RefPtr<Pancake> create(float lineWidth, float startRadius, float endRadius,
                                       const orb::Color4F& startColor, const orb::Color4F& endColor,
                                       float duration, int segments, bool removeOnFinish,
                                       bool fadeOut);
    Pancake();
    ~Pancake() override;
    // Stores the values, builds the drawing child and hides the ring; false on bad input.
    bool init(float lineWidth, float startRadius, float endRadius, const orb::Color4F& startColor,
              const orb::Color4F& endColor, float duration, int segments, bool removeOnFinish,
              bool fadeOut);

    // Starts one animation from startRadius / endRadius to 1 over `duration`; ignored while one
    // is in progress.
    void run();
    // Redraws the ring for the current progress (dt is not used).
    void update(float dt) override;

    // Length of the next animation in seconds; a pooled user may change it between runs.
    float duration = 0;

    // True while an animation is in progress.
    bool isAnimating() const { return animating_; }
    // The tweened value p (0 before the first animation step).
    float getProgress() const { return progress_; }
    // What one redraw used.
    struct Drawn {
        float progress = 0;
        float radius = 0;
        float width = 0;
        orb::Color4F color{0, 0, 0, 0};
    };
    // The last redraw (all zero before the first).
    const Drawn& getDrawn() const { return drawn_; }
    // The vector-drawing child (the ring's only child).
    orb::DrawNode* getDrawNode() const { return drawNode_; }
    bool isRemoveOnFinish() const { return removeOnFinish_; }

private:
    friend class RingTween;
    // Progress for tween time t in [0, 1] (sine-in eased, exactly 1 at the end).
    void setTweenTime(float t);
    void finish();

    float lineWidth_ = 0;
    float startRadius_ = 0;
    float endRadius_ = 0;
    float startProgress_ = 0; // k = startRadius / endRadius
    orb::Color4F startColor_;
    orb::Color4F endColor_;
    int segments_ = 0;
    bool removeOnFinish_ = false;
    bool fadeOut_ = false;
    bool animating_ = false;
    float progress_ = 0;
    Drawn drawn_;
    std::array<orb::Vec2, kMaxSegments> unitCircle_{}; // segments_ points, from angle 0
    orb::DrawNode* drawNode_ = nullptr;                // child
    orb::RefPtr<orb::Action> animation_;               // tween then end step, replayed by every run
};

} // namespace Kiv::Other
