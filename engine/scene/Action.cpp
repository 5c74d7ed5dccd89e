// The action catalogue: interval and instant actions, composites and easing.
//
// Composites (sequence, spawn, repeat) drive their children through `step`, handing on the
// time a finished child did not use, so that chains keep exact total durations.
#include "scene/Action.h"

#include "scene/Node.h"

#include <algorithm>
#include <cmath>

namespace orb {
namespace {
// Float error of summed 1/60 steps must not cost a frame.
constexpr double kTimeEpsilon = 1e-6;
} // namespace

// Every start also counts up `starts_`. A composite notes that number before stepping a child and
// compares it afterwards, which tells it that the child's callback restarted the composite itself;
// `done_` alone could not show this, since a restart clears it again.
void Action::startWithTarget(Node* target) {
    target_ = target;
    done_ = false;
    ++starts_;
}

// The derived actions call this first and then read their starting values from the target, so the
// same object can be run again and begins from wherever the target is by then.
void IntervalAction::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
}

// Returns the part of `dt` left over after the end. With a duration of 0.5 and 0.48 elapsed, a
// `dt` of 0.05 gives 0.53: `update(1)` runs and about 0.03 is returned.
double IntervalAction::step(double dt) {
    if (done_) return dt;
    elapsed_ += dt;
    // The duration test comes first so that a zero duration ends at once and never reaches the
    // division below.
    if (duration_ <= kTimeEpsilon || elapsed_ + kTimeEpsilon >= duration_) {
        update(1.0f);
        done_ = true;
        // An end accepted within the epsilon can leave `elapsed_` just short of `duration_`; the
        // clamp stops that from handing on negative time.
        return std::max(0.0, elapsed_ - duration_);
    }
    update(static_cast<float>(elapsed_ / duration_));
    return 0;
}

double InstantAction::step(double dt) {
    if (done_) return dt;
    // Set before `execute`, because the callback may start this action again. Setting it
    // afterwards would overwrite the cleared flag and the new run would be lost.
    done_ = true;
    execute();
    // An instant action takes no time, so the whole `dt` passes to whatever follows it.
    return dt;
}

namespace {

class DelayTime final : public IntervalAction {
public:
    explicit DelayTime(double d) : IntervalAction(d) {}
    void update(float) override {}
};

class CallFunc final : public InstantAction {
public:
    explicit CallFunc(std::function<void()> f) : fn_(std::move(f)) {}
    void execute() override {
        // Calling an empty `std::function` throws, so an empty one is skipped.
        if (fn_) fn_();
    }

private:
    std::function<void()> fn_;
};

class ShowHide final : public InstantAction {
public:
    explicit ShowHide(bool show) : show_(show) {}
    void execute() override {
        if (target_) target_->setVisible(show_);
    }

private:
    bool show_;
};

class RemoveSelf final : public InstantAction {
public:
    void execute() override {
        if (target_) target_->removeFromParentAndCleanup(true);
    }
};

class Sequence final : public Action {
public:
    explicit Sequence(std::vector<ActionPtr> a) : actions_(std::move(a)) {}
    // An endless repeat reports 0, so a sequence containing one reports only the length of its
    // other children.
    double getDuration() const override {
        double d = 0;
        for (auto& a : actions_)
            d += a->getDuration();
        return d;
    }
    // Only the first child starts here. Later ones start when their turn comes, so a move reads
    // its starting position after the earlier children have changed it.
    void startWithTarget(Node* t) override {
        Action::startWithTarget(t);
        index_ = 0;
        if (!actions_.empty()) actions_[0]->startWithTarget(t);
    }
    // Runs as many children as `dt` covers. With children of 0.3 and 0.5 and a `dt` of 0.4, the
    // first returns 0.1 and the second starts and advances by 0.1 in the same call. The loop goes
    // on even when 0 is left, so an instant action after an interval that ends exactly on this
    // step still runs now. An empty sequence finishes on its first step and returns all of `dt`.
    double step(double dt) override {
        if (done_) return dt;
        // Keep the target: a child (e.g. removeSelf) may release it mid-sequence.
        Node* const t = target_;
        const uint32_t run = starts_;
        while (index_ < actions_.size()) {
            Action* cur = actions_[index_].get();
            double left = cur->step(dt);
            // A step may have stopped this sequence (its target stopped all actions) or
            // started it again.
            if (done_ || target_ == nullptr || starts_ != run) return 0;
            if (!cur->isDone()) return 0;
            dt = left;
            if (++index_ < actions_.size()) actions_[index_]->startWithTarget(t);
        }
        done_ = true;
        return dt;
    }
    void stop() override {
        // Children before `index_` have finished and those after it have not started, so only the
        // current one needs stopping. Once all have run, `index_` equals the size and there is
        // none.
        if (index_ < actions_.size()) actions_[index_]->stop();
        Action::stop();
        done_ = true;
    }

private:
    std::vector<ActionPtr> actions_;
    size_t index_ = 0;
};

class Spawn final : public Action {
public:
    explicit Spawn(std::vector<ActionPtr> a) : actions_(std::move(a)) {}
    double getDuration() const override {
        double d = 0;
        for (auto& a : actions_)
            d = std::max(d, a->getDuration());
        return d;
    }
    void startWithTarget(Node* t) override {
        Action::startWithTarget(t);
        for (auto& a : actions_)
            a->startWithTarget(t);
    }
    // Gives each unfinished child the full `dt` and finishes with the last of them. The time left
    // is the smallest remainder: children of 0.2 and 0.3 stepped by 0.4 leave 0.2 and 0.1, so 0.1
    // is returned. Children that ended in an earlier step are skipped and do not affect it.
    double step(double dt) override {
        if (done_) return dt;
        bool all = true;
        double left = dt;
        const uint32_t run = starts_;
        for (auto& a : actions_) {
            if (a->isDone()) continue;
            double l = a->step(dt);
            if (done_ || target_ == nullptr || starts_ != run) return 0;
            if (a->isDone())
                left = std::min(left, l);
            else
                all = false;
        }
        if (!all) return 0;
        done_ = true;
        return left;
    }
    void stop() override {
        for (auto& a : actions_)
            if (!a->isDone()) a->stop();
        Action::stop();
        done_ = true;
    }

private:
    std::vector<ActionPtr> actions_;
};

class Repeat final : public Action {
public:
    Repeat(ActionPtr a, unsigned times) : inner_(std::move(a)), times_(times) {}
    double getDuration() const override {
        // An endless repeat has no total to report; 0 stands for it.
        return times_ == kRepeatForever ? 0 : inner_->getDuration() * times_;
    }
    void startWithTarget(Node* t) override {
        Action::startWithTarget(t);
        count_ = 0;
        if (times_ == 0) return;
        inner_->startWithTarget(t);
    }
    // Carries leftover time from round to round. With an inner duration of 0.4, three rounds and a
    // `dt` of 1.0, the rounds leave 0.6, then 0.2, and the third is left half done. The step that
    // completes it returns what remains.
    double step(double dt) override {
        if (done_) return dt;
        if (times_ == 0) {
            done_ = true;
            return dt;
        }
        Node* const t = target_;
        const uint32_t run = starts_;
        // Guard against an inner action of zero duration looping for ever within one step.
        int spins = 0;
        for (;;) {
            double left = inner_->step(dt);
            if (done_ || target_ == nullptr || starts_ != run) return 0;
            if (!inner_->isDone()) return 0;
            ++count_;
            if (times_ != kRepeatForever && count_ >= times_) {
                done_ = true;
                return left;
            }
            // Restarted before the return below, so the next step finds the inner action running.
            // Left finished, it would be counted as another round without having run.
            inner_->startWithTarget(t);
            dt = left;
            // An inner action of zero duration gets at most two rounds per step, so five repeats
            // of a lone callback take three steps.
            if (dt <= 0 || (inner_->getDuration() <= 0 && ++spins > 1)) return 0;
        }
    }
    void stop() override {
        inner_->stop();
        Action::stop();
        done_ = true;
    }

private:
    ActionPtr inner_;
    unsigned times_;
    unsigned count_ = 0;
};

// Serves both `moveTo` and `moveBy`: `to_` is a destination or, when `relative_`, an offset.
// Positions are computed from `from_` each time rather than added up, so rounding errors do not
// accumulate.
class MoveTo final : public IntervalAction {
public:
    MoveTo(double d, Vec2 to, bool relative) : IntervalAction(d), to_(to), relative_(relative) {}
    void startWithTarget(Node* t) override {
        IntervalAction::startWithTarget(t);
        // The target is read without a check, so an action that animates a node must be started
        // with a real one.
        from_ = t->getPosition();
        delta_ = relative_ ? to_ : to_ - from_;
    }
    void update(float k) override {
        if (target_) target_->setPosition(from_ + delta_ * k);
    }

    // `delta_` is worked out at the start, so a new destination counts from the next start, not
    // during a run.
    void setTo(Vec2 to) { to_ = to; }

private:
    Vec2 to_, from_, delta_;
    bool relative_;
};

class ScaleTo final : public IntervalAction {
public:
    ScaleTo(double d, float sx, float sy) : IntervalAction(d), toX_(sx), toY_(sy) {}
    void startWithTarget(Node* t) override {
        IntervalAction::startWithTarget(t);
        fromX_ = t->getScaleX();
        fromY_ = t->getScaleY();
    }
    void update(float k) override {
        if (!target_) return;
        target_->setScaleX(fromX_ + (toX_ - fromX_) * k);
        target_->setScaleY(fromY_ + (toY_ - fromY_) * k);
    }

    // Unlike a move, `update` reads the goal directly, so a change during a run shows at the next
    // update. Halfway from 1 to 2 the scale is 1.5; with a new goal of 3 it becomes 2.
    void setTo(float sx, float sy) {
        toX_ = sx;
        toY_ = sy;
    }

private:
    float toX_, toY_, fromX_ = 1, fromY_ = 1;
};

class RotateTo final : public IntervalAction {
public:
    RotateTo(double d, float deg, bool relative)
        : IntervalAction(d), to_(deg), relative_(relative) {}
    void startWithTarget(Node* t) override {
        IntervalAction::startWithTarget(t);
        from_ = t->getRotation();
        if (relative_) {
            delta_ = to_;
        } else {
            // The shorter way round.
            float diff = std::fmod(to_ - from_, 360.0f);
            // `fmod` leaves a value strictly between -360 and 360, so one correction is enough.
            // From 350 to 10 the difference is -340, which becomes 20: the node ends at 370, the
            // same direction as 10, and the angle is not wrapped back.
            if (diff > 180) diff -= 360;
            if (diff < -180) diff += 360;
            delta_ = diff;
        }
    }
    void update(float k) override {
        if (target_) target_->setRotation(from_ + delta_ * k);
    }

    // Like the move, this takes effect at the next start, when `delta_` is computed.
    void setTo(float deg) { to_ = deg; }

private:
    float to_, from_ = 0, delta_ = 0;
    bool relative_;
};

class FadeTo final : public IntervalAction {
public:
    FadeTo(double d, uint8_t to) : IntervalAction(d), to_(to) {}
    void startWithTarget(Node* t) override {
        IntervalAction::startWithTarget(t);
        from_ = t->getOpacity();
    }
    void update(float k) override {
        // An eased `k` can leave the range 0 to 1, so the blend can fall outside 0 to 255 before
        // `clampByte` receives it. From 200 to 100 at `k` 0.25 it is 175.
        if (target_) target_->setOpacity(clampByte(from_ + (to_ - float(from_)) * k));
    }

    void setTo(uint8_t to) { to_ = to; }

private:
    uint8_t to_, from_ = 255;
};

class TintTo final : public IntervalAction {
public:
    TintTo(double d, Color3B to) : IntervalAction(d), to_(to) {}
    void startWithTarget(Node* t) override {
        IntervalAction::startWithTarget(t);
        from_ = t->getColor();
    }
    void update(float k) override {
        if (!target_) return;
        auto mix = [k](uint8_t a, uint8_t b) { return clampByte(a + (float(b) - float(a)) * k); };
        target_->setColor({mix(from_.r, to_.r), mix(from_.g, to_.g), mix(from_.b, to_.b)});
    }

    void setTo(Color3B to) { to_ = to; }

private:
    Color3B to_, from_;
};

class Blink final : public IntervalAction {
public:
    Blink(double d, unsigned times) : IntervalAction(d), times_(times) {}
    void startWithTarget(Node* t) override {
        IntervalAction::startWithTarget(t);
        original_ = t->isVisible();
    }
    void update(float k) override {
        if (!target_) return;
        // The end restores the visibility found at the start, so a node that was hidden before
        // blinking is hidden again.
        if (k >= 1.0f) {
            target_->setVisible(original_);
            return;
        }
        // Each blink is one hidden half followed by one shown half.
        const float slice = 1.0f / static_cast<float>(times_ ? times_ : 1);
        // With three blinks a slice is 1/3: the node is hidden for `k` up to 1/6, shown until 1/3,
        // and so on. A count of 0 is treated as 1 to avoid dividing by zero.
        const float m = std::fmod(k, slice);
        target_->setVisible(m > slice / 2.0f);
    }
    // A blink cut short may be in its hidden half, so the original visibility is put back.
    void stop() override {
        if (target_) target_->setVisible(original_);
        IntervalAction::stop();
    }

private:
    unsigned times_;
    bool original_ = true;
};

// Passes the blended value to a function and does not touch the target. A new range applies from
// the next update.
class ValueTween final : public IntervalAction {
public:
    ValueTween(double d, float from, float to, std::function<void(float)> fn)
        : IntervalAction(d), from_(from), to_(to), fn_(std::move(fn)) {}
    void update(float k) override {
        if (fn_) fn_(from_ + (to_ - from_) * k);
    }
    void setRange(float from, float to) {
        from_ = from;
        to_ = to;
    }

private:
    float from_, to_;
    std::function<void(float)> fn_;
};

// Keeps the time itself and only calls the inner action's `update`, not its `step`, so the inner
// `elapsed_` and `done_` do not advance. Easings can be nested; the outer curve is applied first.
class Eased final : public IntervalAction {
public:
    // The duration can be read from `inner` here because base classes are initialised before
    // members, so the pointer has not been moved yet.
    Eased(IntervalPtr inner, Ease e, float period)
        : IntervalAction(inner->getDuration()), inner_(std::move(inner)), ease_(e),
          period_(period) {}
    void startWithTarget(Node* t) override {
        IntervalAction::startWithTarget(t);
        inner_->startWithTarget(t);
    }
    void update(float k) override { inner_->update(easeValue(ease_, k, period_)); }
    void setDuration(double sec) override {
        IntervalAction::setDuration(sec);
        inner_->setDuration(sec);
    }
    void stop() override {
        inner_->stop();
        IntervalAction::stop();
    }

private:
    IntervalPtr inner_;
    Ease ease_;
    float period_;
};

// Four pieces of one parabola, meeting at height 1. As 7.5625 is 2.75 squared, the first reaches 1
// at `t` = 1/2.75. The others dip to 0.75, 0.9375 and 0.984375, and the last returns to 1 at `t` =
// 1.
float bounceTime(float t) {
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

} // namespace

// Maps progress to eased progress, with 0 and 1 as the ends. Only `ElasticIn` uses `period`, which
// must not be 0 there.
float easeValue(Ease e, float t, float period) {
    switch (e) {
    case Ease::Linear: return t;
    case Ease::ExponentialIn:
        // The curve's small offset keeps it continuous at 0; the end is pinned so tweens land on
        // their target.
        return t == 0 ? 0 : t == 1 ? 1 : std::pow(2.0f, 10 * (t - 1)) - 0.001f;
    // Without the pin the curve would stop at 1 - 1/1024, just short of the goal.
    case Ease::ExponentialOut: return t == 1 ? 1 : -std::pow(2.0f, -10 * t) + 1;
    case Ease::SineIn: return -std::cos(t * kPi / 2) + 1;
    case Ease::SineOut: return std::sin(t * kPi / 2);
    case Ease::SineInOut: return -0.5f * (std::cos(kPi * t) - 1);
    // Two half parabolas joined at 0.5: `t` 0.25 gives 0.125 and `t` 0.75 gives 0.875.
    case Ease::QuadraticInOut: {
        float u = t * 2;
        if (u < 1) return 0.5f * u * u;
        --u;
        return -0.5f * (u * (u - 2) - 1);
    }
    case Ease::BounceOut: return bounceTime(t);
    case Ease::ElasticIn: {
        if (t == 0 || t == 1) return t;
        // The quarter-period shift puts the sine at -1 when `t` is 1, so the curve arrives at
        // exactly 1. On the way it swings below 0: with a period of 0.3, `t` 0.85 gives about
        // -0.35, and an eased move briefly backs away from its goal.
        const float s = period / 4;
        const float u = t - 1;
        return -std::pow(2.0f, 10 * u) * std::sin((u - s) * kPi * 2 / period);
    }
    }
    return t;
}

IntervalPtr delayTime(double sec) { return makeRef<DelayTime>(sec); }
ActionPtr callFunc(std::function<void()> fn) { return makeRef<CallFunc>(std::move(fn)); }
ActionPtr sequence(std::vector<ActionPtr> a) { return makeRef<Sequence>(std::move(a)); }
// Progress lives in the child objects, so one action listed twice here would be stepped twice per
// frame.
ActionPtr spawn(std::vector<ActionPtr> a) { return makeRef<Spawn>(std::move(a)); }
ActionPtr repeat(ActionPtr a, unsigned times) { return makeRef<Repeat>(std::move(a), times); }
ActionPtr repeatForever(ActionPtr a) { return makeRef<Repeat>(std::move(a), kRepeatForever); }
// The setters below return false, changing nothing, for null or another kind of action. An eased
// move is an `Eased`, not a `MoveTo`, so to retarget it the caller must keep the inner action and
// pass that.
bool setMoveTarget(Action* a, Vec2 to) {
    auto* m = dynamic_cast<MoveTo*>(a);
    if (m) m->setTo(to);
    return m != nullptr;
}

bool setScaleTarget(Action* a, float sx, float sy) {
    auto* s = dynamic_cast<ScaleTo*>(a);
    if (s) s->setTo(sx, sy);
    return s != nullptr;
}

bool setRotateTarget(Action* a, float deg) {
    auto* r = dynamic_cast<RotateTo*>(a);
    if (r) r->setTo(deg);
    return r != nullptr;
}

bool setTweenRange(Action* a, float from, float to) {
    auto* v = dynamic_cast<ValueTween*>(a);
    if (v) v->setRange(from, to);
    return v != nullptr;
}

bool setFadeTarget(Action* a, uint8_t opacity) {
    auto* f = dynamic_cast<FadeTo*>(a);
    if (f) f->setTo(opacity);
    return f != nullptr;
}

bool setTintTarget(Action* a, Color3B to) {
    auto* t = dynamic_cast<TintTo*>(a);
    if (t) t->setTo(to);
    return t != nullptr;
}

// Works on every interval action, including eased ones, which forward the new length to their
// inner action. Sequences, spawns, repeats and instant actions give false.
bool setDuration(Action* a, double sec) {
    auto* i = dynamic_cast<IntervalAction*>(a);
    if (i) i->setDuration(sec);
    return i != nullptr;
}

IntervalPtr moveTo(double sec, Vec2 to) { return makeRef<MoveTo>(sec, to, false); }
IntervalPtr moveBy(double sec, Vec2 d) { return makeRef<MoveTo>(sec, d, true); }
IntervalPtr scaleTo(double sec, float s) { return makeRef<ScaleTo>(sec, s, s); }
IntervalPtr scaleTo(double sec, float sx, float sy) { return makeRef<ScaleTo>(sec, sx, sy); }
// The angle is used as given, so 720 makes two full turns, while `rotateTo` turns by at most 180.
IntervalPtr rotateBy(double sec, float d) { return makeRef<RotateTo>(sec, d, true); }
IntervalPtr rotateTo(double sec, float d) { return makeRef<RotateTo>(sec, d, false); }
IntervalPtr fadeTo(double sec, uint8_t o) { return makeRef<FadeTo>(sec, o); }
// Starts from the node's current opacity, not from 0, so a node already at 255 shows no change.
IntervalPtr fadeIn(double sec) { return makeRef<FadeTo>(sec, uint8_t{255}); }
IntervalPtr fadeOut(double sec) { return makeRef<FadeTo>(sec, uint8_t{0}); }
IntervalPtr tintTo(double sec, Color3B to) { return makeRef<TintTo>(sec, to); }
IntervalPtr blink(double sec, unsigned times) { return makeRef<Blink>(sec, times); }
IntervalPtr valueTween(double sec, float from, float to, std::function<void(float)> fn) {
    return makeRef<ValueTween>(sec, from, to, std::move(fn));
}
ActionPtr show() { return makeRef<ShowHide>(true); }
ActionPtr hide() { return makeRef<ShowHide>(false); }
ActionPtr removeSelf() { return makeRef<RemoveSelf>(); }
// `inner` must not be null: its duration is read during construction.
IntervalPtr eased(IntervalPtr inner, Ease e, float period) {
    return makeRef<Eased>(std::move(inner), e, period);
}

} // namespace orb
