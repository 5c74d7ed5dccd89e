// Actions: timed changes applied to a node by its scheduler. Base classes and the catalogue.
//
// Time model: `step(dt)` advances an action and returns the part of dt it did not use once it
// finishes, so sequences and repeats carry leftover time into their next step and long chains
// of waits do not drift. Elapsed time is kept in double. An action runs on one target at a
// time; running a used action again restarts it. Actions are ref-counted; the scheduler
// retains running ones. Factories return RefPtr; pass `.get()` or the RefPtr to runAction.
#pragma once

#include "base/Math.h"
#include "base/Ref.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

namespace orb {

class Node;
class Scheduler;

class Action : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    // Binds to `target` and resets progress. Composite actions start their first child.
    virtual void startWithTarget(Node* target);
    // Advances by dt; returns the unused part of dt if the action finished in this step
    // (0 otherwise). An action of duration 0 finishes on its first step.
    virtual double step(double dt) = 0;
    virtual bool isDone() const { return done_; }
    // Called when removed before finishing.
    virtual void stop() { target_ = nullptr; }
    virtual double getDuration() const { return 0; }

    Node* getTarget() const { return target_; }
    void setTag(int t) { tag_ = t; }
    int getTag() const { return tag_; }

protected:
    Node* target_ = nullptr;
    bool done_ = false;
    int tag_ = kInvalidTag;
    // Counts starts: a composite whose child restarted it (a call that runs its own sequence
    // again) sees the count change and leaves the new run alone.
    uint32_t starts_ = 0;

private:
    friend class Scheduler;
    Scheduler* scheduler_ = nullptr; // the scheduler running it (null: not running)
    uint32_t schedulerEntry_ = 0;    // its entry there
};

// Runs over a duration; subclasses implement `update(t)` with t in [0, 1].
class IntervalAction : public Action {
public:
    void startWithTarget(Node* target) override;
    double step(double dt) override;
    double getDuration() const override { return duration_; }
    double getElapsed() const { return elapsed_; }
    // The duration from the next start on (negative reads as 0); a running action keeps its
    // progress in seconds, so change it between runs.
    virtual void setDuration(double sec) { duration_ = sec < 0 ? 0 : sec; }
    // Applies progress t in [0,1] (eased actions pass shaped t).
    virtual void update(float t) = 0;

protected:
    explicit IntervalAction(double duration) : duration_(duration < 0 ? 0 : duration) {}
    double duration_;
    double elapsed_ = 0;
};

// Finishes on its first step after doing one thing.
class InstantAction : public Action {
public:
    double step(double dt) override;
    virtual void execute() = 0;
};

// --- catalogue ---------------------------------------------------------------------------
using ActionPtr = RefPtr<Action>;
using IntervalPtr = RefPtr<IntervalAction>;

// Waits `sec` seconds.
IntervalPtr delayTime(double sec);
// Calls `fn` once.
ActionPtr callFunc(std::function<void()> fn);
// Runs the actions one after another (nested sequences and instant steps allowed).
ActionPtr sequence(std::vector<ActionPtr> actions);
// Runs the actions together; done when the longest finishes.
ActionPtr spawn(std::vector<ActionPtr> actions);
// Runs `a` `times` times in a row.
ActionPtr repeat(ActionPtr a, unsigned times);
// Runs `a` again and again until stopped.
ActionPtr repeatForever(ActionPtr a);

IntervalPtr moveTo(double sec, Vec2 to);
IntervalPtr moveBy(double sec, Vec2 delta);
IntervalPtr scaleTo(double sec, float s);
IntervalPtr scaleTo(double sec, float sx, float sy);
IntervalPtr rotateBy(double sec, float deltaDeg);
IntervalPtr rotateTo(double sec, float deg);
IntervalPtr fadeTo(double sec, uint8_t opacity);
IntervalPtr fadeIn(double sec);
IntervalPtr fadeOut(double sec);
IntervalPtr tintTo(double sec, Color3B to);
// For an owner that builds an action once and replays it with new values: each changes what
// the action does from its next start, and returns false (changing nothing) when `a` is not
// that kind of action. The end point of a moveTo (the offset of a moveBy):
bool setMoveTarget(Action* a, Vec2 to);
// The scale a scaleTo ends at:
bool setScaleTarget(Action* a, float sx, float sy);
// The turn of a rotateBy (the angle of a rotateTo), in degrees:
bool setRotateTarget(Action* a, float deg);
// The values a valueTween runs between:
bool setTweenRange(Action* a, float from, float to);
// The opacity a fadeTo ends at:
bool setFadeTarget(Action* a, uint8_t opacity);
// The colour a tintTo ends at:
bool setTintTarget(Action* a, Color3B to);
// The duration of any interval action (a wait, a move, a turn, an eased one with its inner):
bool setDuration(Action* a, double sec);
// Toggles visibility `times` times over `sec`; restores the original visibility at the end.
IntervalPtr blink(double sec, unsigned times);
// Calls `fn(value)` every step with a value going from `from` to `to` over `sec`.
IntervalPtr valueTween(double sec, float from, float to, std::function<void(float)> fn);

ActionPtr show();
ActionPtr hide();
// Removes the target from its parent (with cleanup).
ActionPtr removeSelf();

// --- easing ------------------------------------------------------------------------------
enum class Ease {
    Linear,
    ExponentialIn,
    ExponentialOut,
    SineIn,
    SineOut,
    SineInOut,
    QuadraticInOut,
    BounceOut,
    ElasticIn, // uses `period` (default 0.3)
};
// The easing curve itself: f(0)=0, f(1)=1.
float easeValue(Ease e, float t, float period = 0.3f);
// Wraps `inner` so that it sees eased progress.
IntervalPtr eased(IntervalPtr inner, Ease e, float period = 0.3f);

} // namespace orb
