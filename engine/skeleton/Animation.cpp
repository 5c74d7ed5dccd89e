// Animation states: playheads, fades, events, timeline sampling and blending into the pose.
//
// Playhead model: a signed time t (seconds played; backwards play runs negative). Forward, the
// pass is floor(t / D) and the position t − pass·D; backwards the position counts down from D.
// A finite state completes when |t| reaches playTimes · D and holds its end pose. Events of a
// step come in time order: fade-in, start, frame events, loop completes, complete. When the time
// scale changes sign mid-play the playhead is mirrored (same pose, |t| growing the new way), so
// a reversed loop keeps raising its events.
#include "skeleton/Animation.h"

#include "base/Log.h"
#include "skeleton/Armature.h"

#include <algorithm>
#include <cmath>

namespace orb::skeleton {

namespace {

// One full turn in radians, the period used to wrap angles.
constexpr float kTwoPi = 2 * kPi;
// Caps how many passes of a clip one step walks through for events. The playhead itself still
// moves the full distance, so beyond the cap frame and loop events are dropped rather than
// stalling the frame.
constexpr int kMaxPassesPerStep = 1000; // a guard against tiny clips with huge steps

// Wraps an angle in radians into (−π, π]. std::remainder can return exactly −π, and folding that
// onto +π gives a half turn one fixed sign.
float normalizeAngle(float a) {
    a = std::remainder(a, kTwoPi);
    if (a <= -kPi) a += kTwoPi;
    return a;
}

// Binary search for the last key whose time is <= t, so `keys` must be sorted by time. With keys
// at 0, 0.5 and 1, t = 0.7 gives index 1. A t before the first key gives 0, and keys sharing one
// time resolve to the last of them. An empty list also gives 0, so callers check for emptiness
// before indexing.
template <class K> size_t findKey(const std::vector<K>& keys, float t) {
    auto it = std::upper_bound(keys.begin(), keys.end(), t,
                               [](float v, const K& k) { return v < k.time; });
    return it == keys.begin() ? 0 : static_cast<size_t>(it - keys.begin()) - 1;
}

// Eased progress of key `k` at time t toward its successor; <0 when the key holds.
float keyProgress(const Tween& tween, float keyTime, float keyDuration, bool hasNext, float t) {
    // The zero-duration test also protects the division below. Callers must test for the negative
    // result before touching key k + 1, which may not exist.
    if (!hasNext || tween.kind == Tween::Kind::None || keyDuration <= 0) return -1;
    return tween.apply((t - keyTime) / keyDuration);
}

// Samples a two-channel track at t into `a` and `b`: x and y for translate or scale, rotation and
// skew when `rotation` is set. `keys` must not be empty.
void sampleValues(const std::vector<ValueKey>& keys, float t, bool rotation, float& a, float& b) {
    const size_t i = findKey(keys, t);
    const ValueKey& k = keys[i];
    a = k.a;
    b = k.b;
    const float q = keyProgress(k.tween, k.time, k.duration, i + 1 < keys.size(), t);
    if (q < 0) return;
    const ValueKey& n = keys[i + 1];
    if (rotation) {
        // Without a direction the turn takes the short way: 170° to −170° is +20°, not −340°. A
        // negative direction forces the long way here, 20° − 360° = −340°. Extra turns are added
        // in the same sense, so direction 1 with one extra turn sweeps 380°.
        float d = normalizeAngle(n.a - k.a);
        if (k.direction > 0 && d < 0) d += kTwoPi;
        if (k.direction < 0 && d > 0) d -= kTwoPi;
        if (k.direction != 0) d += static_cast<float>(k.direction * k.extraTurns) * kTwoPi;
        a = k.a + d * q;
        // Skew ignores the key's direction and extra turns and takes the short way.
        b = k.b + normalizeAngle(n.b - k.b) * q;
    } else {
        a = k.a + (n.a - k.a) * q;
        b = k.b + (n.b - k.b) * q;
    }
}

// Interpolates the multipliers and offsets channel by channel with the same eased progress. A
// holding key returns early, before the successor is read. `keys` must not be empty.
ColorTransform sampleColor(const std::vector<ColorKey>& keys, float t) {
    const size_t i = findKey(keys, t);
    const ColorKey& k = keys[i];
    const float q = keyProgress(k.tween, k.time, k.duration, i + 1 < keys.size(), t);
    if (q < 0) return k.color;
    const ColorTransform &a = k.color, &b = keys[i + 1].color;
    auto mix = [q](float x, float y) { return x + (y - x) * q; };
    return {mix(a.aM, b.aM), mix(a.rM, b.rM), mix(a.gM, b.gM), mix(a.bM, b.bM),
            mix(a.aO, b.aO), mix(a.rO, b.rO), mix(a.gO, b.gO), mix(a.bO, b.bO)};
}

// Adds `c` scaled by `w` without clamping. The result is a proper average once the weights added
// to `acc` sum to 1.
void addColor(ColorTransform& acc, const ColorTransform& c, float w) {
    acc.aM += c.aM * w;
    acc.rM += c.rM * w;
    acc.gM += c.gM * w;
    acc.bM += c.bM * w;
    acc.aO += c.aO * w;
    acc.rO += c.rO * w;
    acc.gO += c.gO * w;
    acc.bO += c.bO * w;
}

} // namespace

// --- AnimationState ------------------------------------------------------------------------

void AnimationState::reset(const AnimationData& data, int boneCount, int slotCount) {
    // Prepares a pooled state for a new clip; leftovers of its previous use must all be
    // overwritten here or by fadeIn. The state keeps pointers into `data`, which therefore has to
    // outlive it and keep its timeline vectors unmoved.
    data_ = &data;
    timeScale = 1;
    playTimes = data.playTimes;
    time_ = 0;
    started_ = false;
    playing_ = true;
    completedFired_ = false;
    layer_ = 0;
    group_.clear();
    additive_ = false;
    displayControl_ = pauseFadeOut_ = pauseFadeIn_ = true;
    fade_ = Fade::None;
    fadeTime_ = fadeTotal_ = fadeFrom_ = 0;
    weight_ = 1;
    fadeInFired_ = false;
    // Tables indexed by bone and slot let apply look up a timeline directly; null means the clip
    // does not animate that part. Timelines with an index outside the armature are ignored, and if
    // two name the same bone or slot the later one wins.
    boneTimelines_.assign(static_cast<size_t>(boneCount), nullptr);
    slotTimelines_.assign(static_cast<size_t>(slotCount), nullptr);
    for (const BoneTimeline& t : data.bones)
        if (t.bone >= 0 && t.bone < boneCount) boneTimelines_[static_cast<size_t>(t.bone)] = &t;
    for (const SlotTimeline& t : data.slots)
        if (t.slot >= 0 && t.slot < slotCount) slotTimelines_[static_cast<size_t>(t.slot)] = &t;
}

// Endless states (playTimes <= 0) never complete. A clip of no length counts as complete once it
// has taken its first step. The small tolerance absorbs rounding in the multiplication and in
// summed steps: with D = 1.5 and playTimes 2, the end is |t| >= 3 − 1e-9.
bool AnimationState::isCompleted() const {
    if (playTimes <= 0) return false;
    const double d = data_->duration;
    if (d <= 0) return started_;
    return std::fabs(time_) >= playTimes * d - 1e-9;
}

int AnimationState::getCurrentPlayTimes() const {
    const double d = data_->duration;
    if (d <= 0) return started_ ? 1 : 0;
    // The epsilon lets a playhead a hair short of a boundary count the pass as finished. The cap
    // at 1e9 comes before the cast because converting a double outside int's range is undefined.
    int n = static_cast<int>(std::min(std::fabs(time_) / d + 1e-9, 1e9));
    if (playTimes > 0) n = std::min(n, playTimes);
    return n;
}

float AnimationState::position() const {
    const double d = data_->duration;
    if (d <= 0) return 0;
    // At exactly 0 the sign of the time scale decides, so a state about to run backwards starts at
    // the clip's end.
    const bool forward = time_ > 0 || (time_ == 0 && timeScale >= 0);
    // Must precede fmod, which would wrap a finished forward play from D back to 0 and show the
    // first pose instead of the last.
    if (isCompleted()) return forward ? static_cast<float>(d) : 0.0f;
    const double m = std::fmod(std::fabs(time_), d);
    return static_cast<float>(forward ? m : d - m);
}

float AnimationState::getCurrentTime() const { return position(); }

void AnimationState::setCurrentTime(float sec) {
    const double d = data_->duration;
    sec = std::clamp(sec, 0.0f, static_cast<float>(d));
    time_ = timeScale >= 0 ? sec : -(d - sec);
    // Seeking onto the end of a play-once clip marks it completed without a complete event;
    // seeking away from the end arms that event again.
    completedFired_ = isCompleted();
}

// --- Animation -----------------------------------------------------------------------------

Animation::Animation(Armature* armature) : armature_(armature) { events_.reserve(32); }

// Grows the pool to at least `n` states in total, and never shrinks it. States are held by
// unique_ptr, so growing the vector does not move them and raw pointers in the other lists stay
// valid.
void Animation::reserveStates(size_t n) {
    while (pool_.size() < n) {
        pool_.push_back(std::make_unique<AnimationState>());
        pool_.back()->boneTimelines_.reserve(armature_->getBones().size());
        pool_.back()->slotTimelines_.reserve(armature_->getSlots().size());
        free_.push_back(pool_.back().get());
    }
    active_.reserve(pool_.size());
    blendOrder_.reserve(pool_.size());
    free_.reserve(pool_.size());
}

// Takes a free state, growing the pool by one when none is left. The lists are reserved to the
// pool size so that later pushes need no allocation. The state still holds old values until reset
// runs.
AnimationState* Animation::acquire() {
    if (free_.empty()) {
        pool_.push_back(std::make_unique<AnimationState>());
        free_.push_back(pool_.back().get());
        active_.reserve(pool_.size());
        blendOrder_.reserve(pool_.size());
        free_.reserve(pool_.size());
    }
    AnimationState* s = free_.back();
    free_.pop_back();
    return s;
}

// Moves a state from active to free. A state that is not active is ignored, so releasing twice
// cannot put it in the free list twice. The object itself is kept for reuse.
void Animation::release(AnimationState* s) {
    auto it = std::find(active_.begin(), active_.end(), s);
    if (it == active_.end()) return;
    active_.erase(it);
    free_.push_back(s);
    // erase keeps the order of active_, and fadeIn appends, so the back is the most recently
    // started state that remains.
    if (last_ == s) last_ = active_.empty() ? nullptr : active_.back();
}

// Queues an event; nothing is dispatched here, so no listener runs while states are being stepped.
// The name is a view, not a copy: the action's name when there is one, otherwise the state's.
void Animation::emit(const char* type, AnimationState* s, const ActionData* a) {
    EventObject e;
    e.type = type;
    e.name = a ? std::string_view(a->name) : std::string_view(s->getName());
    e.armature = armature_;
    e.animationState = s;
    e.data = a;
    events_.push_back(e);
}

// A fade without length ends on the spot, raising both events and releasing the state. Hence a
// state left in Fade::Out has fadeTotal_ > 0, which advanceState relies on when dividing.
void Animation::startFadeOut(AnimationState* s, float fadeSec) {
    emit(EventType::kFadeOut, s);
    if (fadeSec <= 0) {
        emit(EventType::kFadeOutComplete, s);
        release(s);
        return;
    }
    s->fade_ = AnimationState::Fade::Out;
    // Fading starts from the current weight, so interrupting a fade-in does not jump: a state at
    // 0.4 is at 0.2 halfway through.
    s->fadeFrom_ = s->weight_;
    s->fadeTime_ = 0;
    s->fadeTotal_ = fadeSec;
}

// Starts a clip and fades out the active states selected by `mode`. An unknown name logs a warning
// and returns null with the playing states untouched. Negative `fadeInTimeSec` or `playTimes`
// means the clip's own value.
AnimationState* Animation::fadeIn(const std::string& name, float fadeInTimeSec, int playTimes,
                                  int layer, const std::string& group, FadeOutMode mode,
                                  bool additive, bool displayControl, bool pauseFadeOut,
                                  bool pauseFadeIn) {
    const AnimationData* data = armature_->getArmatureData().findAnimation(name);
    if (!data) {
        ORB_LOGW("SKELETON", "armature \"%s\" has no animation \"%s\"",
                 armature_->getName().c_str(), name.c_str());
        return nullptr;
    }
    // Single reuses a state already playing this clip and leaves it as it is, ignoring the other
    // arguments. If there is none, it behaves like All below.
    if (mode == FadeOutMode::Single)
        for (AnimationState* s : active_)
            if (s->data_ == data && s->fade_ != AnimationState::Fade::Out) return s;
    const float fadeSec = fadeInTimeSec < 0 ? data->fadeInTime : fadeInTimeSec;

    // Collect first: a zero-time fade-out removes the state from active_ at once.
    blendOrder_.clear();
    // blendOrder_ serves as a scratch list here; apply rebuilds it before blending. States already
    // fading out are skipped so that their running fade is not restarted.
    for (AnimationState* s : active_) {
        if (s->fade_ == AnimationState::Fade::Out) continue;
        bool match = false;
        switch (mode) {
        case FadeOutMode::None: match = false; break;
        case FadeOutMode::SameLayer: match = s->layer_ == layer; break;
        case FadeOutMode::SameGroup: match = s->group_ == group; break;
        case FadeOutMode::SameLayerAndGroup:
            match = s->layer_ == layer && s->group_ == group;
            break;
        case FadeOutMode::All:
        case FadeOutMode::Single: match = true; break;
        }
        if (match) blendOrder_.push_back(s);
    }
    for (size_t i = 0; i < blendOrder_.size(); ++i) {
        blendOrder_[i]->pauseFadeOut_ = pauseFadeOut;
        // Outgoing states take the same fade length as the incoming one, giving a cross-fade.
        startFadeOut(blendOrder_[i], fadeSec);
    }

    // Acquired after the fade-outs, so a state released by a zero-time fade can be handed straight
    // out again. A caller's old pointer may then describe the new clip.
    AnimationState* s = acquire();
    s->reset(*data, static_cast<int>(armature_->getBones().size()),
             static_cast<int>(armature_->getSlots().size()));
    s->playTimes = playTimes < 0 ? data->playTimes : playTimes;
    s->layer_ = layer;
    s->group_ = group;
    s->additive_ = additive;
    s->displayControl_ = displayControl;
    s->pauseFadeOut_ = pauseFadeOut;
    s->pauseFadeIn_ = pauseFadeIn;
    // Set even when the fade has no length: the first step then still raises the fade-in events
    // and ends the fade before deciding whether the playhead is frozen.
    s->fade_ = AnimationState::Fade::In;
    s->fadeTotal_ = fadeSec;
    s->weight_ = fadeSec > 0 ? 0.0f : 1.0f;
    // Larger numbers are newer; sortForBlend uses this to break ties inside a layer.
    s->order_ = ++orderCounter_;
    active_.push_back(s);
    last_ = s;
    // Pose at once: a display whose update already ran this frame (or a pooled one still
    // holding its last clip's end) must not draw a stale pose for a frame.
    apply();
    return s;
}

// An empty name resumes the latest state, in which case `playTimes` is not applied. With no such
// state it starts the default clip, or else the first one, and returns null if the armature has
// none. Named clips start without a fade and replace every active state.
AnimationState* Animation::play(const std::string& name, int playTimes) {
    if (name.empty()) {
        if (last_) {
            last_->play();
            return last_;
        }
        const ArmatureData& arm = armature_->getArmatureData();
        std::string first = !arm.defaultAnimation.empty() ? arm.defaultAnimation
                            : arm.animations.empty()      ? std::string()
                                                          : arm.animations.front().name;
        if (first.empty()) return nullptr;
        return fadeIn(first, 0, playTimes, 0, "", FadeOutMode::All);
    }
    return fadeIn(name, 0, playTimes, 0, "", FadeOutMode::All);
}

// An empty name matches every active state, those fading out included.
void Animation::stop(const std::string& name) {
    for (AnimationState* s : active_)
        if (name.empty() || s->getName() == name) s->stop();
}

// Searches newest first, so when old and new states of one clip overlap in a cross-fade the new
// one is returned.
AnimationState* Animation::getState(const std::string& name) const {
    for (auto it = active_.rbegin(); it != active_.rend(); ++it)
        if ((*it)->getName() == name) return *it;
    return nullptr;
}

bool Animation::hasAnimation(const std::string& name) const {
    return armature_->getArmatureData().findAnimation(name) != nullptr;
}

bool Animation::isPlaying() const {
    return std::any_of(active_.begin(), active_.end(),
                       [](const AnimationState* s) { return s->isPlaying(); });
}

// Looks at the latest state alone; older or layered states do not count, and with none active the
// answer is false.
bool Animation::isCompleted() const { return last_ && last_->isCompleted(); }

// Frame events, loop and complete events for |t| moving from `from` to `to` (same sign side,
// |to| > |from|). Magnitude m = |t|; an event at position e of pass k sits at m = kD + e forward,
// m = kD + (D − e) backwards.
void Animation::emitActions(AnimationState* s, double from, double to) {
    const AnimationData& a = *s->data_;
    const double d = a.duration;
    const bool backward = to < 0 || (to == 0 && from == 0 && s->timeScale < 0);
    const double m0 = std::fabs(from), m1 = std::fabs(to);
    // On the very first step an event exactly at the starting point counts too; otherwise a frame
    // event at time 0 would be missed on the first pass. Later steps exclude `from` and include
    // `to`, so an event on a step boundary is raised once.
    const bool inclusive = !s->started_;
    const auto& acts = a.actions;
    // A clip without length has no passes to walk, so its events and loop complete are raised
    // together on the first step. A finite one completes in that same step.
    if (d <= 0) {
        if (inclusive)
            for (const ActionData& e : acts)
                emit(EventType::kFrameEvent, s, &e);
        if (inclusive) {
            emit(EventType::kLoopComplete, s);
            if (s->playTimes > 0) {
                emit(EventType::kComplete, s);
                s->completedFired_ = true;
            }
        }
        return;
    }
    // Pass numbers stay far inside int even for absurd clip lengths.
    const int kFirst = static_cast<int>(std::min(m0 / d, 1e9));
    const int kLast = static_cast<int>(std::min(m1 / d, double(kFirst) + kMaxPassesPerStep));
    for (int k = kFirst; k <= kLast; ++k) {
        // Stops a finite clip that lands exactly on its end from raising the time-0 events of a
        // pass it will not play.
        if (s->playTimes > 0 && k >= s->playTimes) break;
        const double base = k * d;
        const size_t n = acts.size();
        for (size_t j = 0; j < n; ++j) {
            // Backwards, the list is walked from its end so that events still come in time order,
            // given actions sorted by time. Forward with D = 1, moving 0.5 to 1.25 with an event
            // at 0.2: pass 0 puts it at 0.2, already behind; the loop completes at 1; pass 1
            // raises it at 1.2. Backwards the same event sits at 0.8.
            const ActionData& e = acts[backward ? n - 1 - j : j];
            const double m = base + (backward ? d - e.time : e.time);
            if ((m > m0 || (inclusive && m == m0)) && m <= m1)
                emit(e.type == ActionData::Type::Sound ? EventType::kSoundEvent
                                                       : EventType::kFrameEvent,
                     s, &e);
        }
        const double end = base + d;
        if (end > m0 && end <= m1 + 1e-9) {
            emit(EventType::kLoopComplete, s);
            // With playTimes 2, the end of pass k = 1 is the last one. completedFired_ keeps the
            // complete event from being raised twice.
            if (s->playTimes > 0 && k + 1 >= s->playTimes && !s->completedFired_) {
                emit(EventType::kComplete, s);
                s->completedFired_ = true;
                break;
            }
        }
    }
}

// Advances one state: fade first, then playhead, queuing events on the way. Fades run on the dt
// passed in, unaffected by the state's own time scale, and go on even while the state is stopped.
void Animation::advanceState(AnimationState* s, float dt) {
    using Fade = AnimationState::Fade;
    if (s->fade_ == Fade::In) {
        if (!s->fadeInFired_) {
            s->fadeInFired_ = true;
            emit(EventType::kFadeIn, s);
        }
        s->fadeTime_ += dt;
        s->weight_ = s->fadeTotal_ > 0 ? std::min(1.0f, s->fadeTime_ / s->fadeTotal_) : 1.0f;
        if (s->weight_ >= 1) {
            s->fade_ = Fade::None;
            emit(EventType::kFadeInComplete, s);
        }
    } else if (s->fade_ == Fade::Out) {
        s->fadeTime_ += dt;
        const float f = std::min(1.0f, s->fadeTime_ / s->fadeTotal_);
        // Reaches 0 at the end of the fade; advanceTime releases the state afterwards.
        s->weight_ = s->fadeFrom_ * (1 - f);
    }

    // Play times raised (or set to forever) after the state completed: it plays on.
    if (s->completedFired_ && !s->isCompleted()) s->completedFired_ = false;
    // Evaluated after the fade update, so a fade-in that finishes in this step no longer holds the
    // playhead back. With pauseFadeIn_ set, the start event therefore follows fade-in complete.
    const bool frozen = !s->playing_ || (s->fade_ == Fade::Out && s->pauseFadeOut_) ||
                        (s->fade_ == Fade::In && s->pauseFadeIn_);
    if (frozen || s->completedFired_) return;

    const double d = s->data_->duration;
    const double step = static_cast<double>(dt) * s->timeScale;
    if (d > 0 && step != 0 && s->time_ != 0 && (step < 0) != (s->time_ < 0)) {
        // The direction turned (timeScale changed sign mid-play): mirror the playhead so the
        // same pose is now reached going the new way and |t| grows again. The pass in progress
        // stays one pass: passes before it keep counting, frame events, loop and complete
        // events follow the new direction.
        const double m = std::fabs(s->time_);
        // With D = 2 and t = 2.5 turning backwards: k = 1, 0.5 into the pass, mirrored = 2 + 1.5 =
        // 3.5, so t becomes −3.5. position() gives 2 − 1.5 = 0.5, the same pose as before. On a
        // pass boundary only the sign changes.
        const double k = std::floor(m / d + 1e-9);
        const double into = std::max(0.0, m - k * d);
        const double mirrored = k * d + (into > 1e-9 ? d - into : 0.0);
        s->time_ = s->time_ < 0 ? mirrored : -mirrored;
    }
    const double from = s->time_;
    double to = from + step;
    if (s->playTimes > 0 && d > 0) {
        const double limit = s->playTimes * d;
        if (s->started_ && std::fabs(from) >= limit - 1e-9) {
            // Play times lowered below the passes already played: end here, and say so.
            s->time_ = from < 0 ? -limit : limit;
            emit(EventType::kComplete, s);
            s->completedFired_ = true;
            return;
        }
        // The last step is cut at the limit: from 0.9 with a step of 0.3, D = 1 and one play, it
        // ends at 1.0 and the rest is discarded.
        to = std::clamp(to, -limit, limit);
    }
    if (!s->started_) emit(EventType::kStart, s);
    // Events only where the magnitude grows, on one side of 0 at a time.
    if ((from >= 0 && to >= from) || (from <= 0 && to <= from)) {
        emitActions(s, from, to);
    } else if ((from > 0 && to < 0) || (from < 0 && to > 0)) {
        emitActions(s, 0, to);
    }
    // Set after emitActions, which reads it to recognise the first step.
    s->started_ = true;
    s->time_ = to;
    if (d <= 0 && s->playTimes > 0) s->completedFired_ = true;
}

// Runs in three stages: step every state, release those fully faded, then pose the skeleton.
// `timeScale` here applies on top of each state's own.
void Animation::advanceTime(float dt) {
    const float scaled = dt * timeScale;
    // Index loop: nothing is added or removed from active_ while stepping.
    for (size_t i = 0; i < active_.size(); ++i)
        advanceState(active_[i], scaled);
    for (size_t i = 0; i < active_.size();) {
        AnimationState* s = active_[i];
        if (s->fade_ == AnimationState::Fade::Out && s->fadeTime_ >= s->fadeTotal_) {
            emit(EventType::kFadeOutComplete, s);
            // release erases element i, so the index stays put to look at the one that moved into
            // its place.
            release(s);
        } else {
            ++i;
        }
    }
    apply();
}

// Highest layer first, newest first inside a layer; apply depends on layers being contiguous.
// Positions are computed once here because apply reads them for each bone and slot.
void Animation::sortForBlend() {
    blendOrder_.assign(active_.begin(), active_.end());
    for (AnimationState* s : blendOrder_)
        s->samplePos_ = s->position();
    std::sort(blendOrder_.begin(), blendOrder_.end(),
              [](const AnimationState* x, const AnimationState* y) {
                  if (x->layer_ != y->layer_) return x->layer_ > y->layer_;
                  return x->order_ > y->order_;
              });
}

// Rebuilds the whole pose from the setup pose and the active states, without carrying over the
// previous bone transforms or colours. Calling it again without a step is harmless, which fadeIn
// relies on.
void Animation::apply() {
    Armature& arm = *armature_;
    const size_t nb = arm.bones_.size(), ns = arm.slots_.size();
    boneAcc_.resize(nb);
    colorAcc_.resize(ns);
    std::fill(boneAcc_.begin(), boneAcc_.end(), Acc{0, 0, 0, 0, 0, 0, 0});
    for (ColorAcc& c : colorAcc_)
        c = {ColorTransform{0, 0, 0, 0, 0, 0, 0, 0}, 0};
    sortForBlend();

    const size_t n = blendOrder_.size();
    for (size_t i = 0; i < n;) {
        size_t j = i;
        while (j < n && blendOrder_[j]->layer_ == blendOrder_[i]->layer_)
            ++j;
        for (size_t b = 0; b < nb; ++b) {
            Acc& acc = boneAcc_[b];
            // acc.w is the share of this bone already claimed by higher layers; at 1, lower layers
            // have no influence. A layer without a timeline for the bone claims nothing, so lower
            // ones show through.
            if (acc.w >= 1) continue;
            float layerSum = 0;
            for (size_t k = i; k < j; ++k)
                if (!blendOrder_[k]->additive_ && blendOrder_[k]->boneTimelines_[b])
                    layerSum += blendOrder_[k]->weight_;
            if (layerSum <= 0) continue;
            // Shares what is left among the layer's states. If a higher layer took 0.25 and this
            // one has weights 0.5 and 1, then f = 0.75 / 1.5 = 0.5 and they add 0.25 and 0.5. The
            // cap at 1 means small weights are never scaled up; the remainder falls to the setup
            // pose.
            const float f = std::min(1.0f, (1 - acc.w) / layerSum);
            for (size_t k = i; k < j; ++k) {
                const AnimationState* s = blendOrder_[k];
                const BoneTimeline* t = s->boneTimelines_[b];
                if (s->additive_ || !t) continue;
                float p = s->samplePos_;
                const float d = s->data_->duration;
                // The offset is a fraction of the clip; adding d keeps the sum from going negative
                // for offsets down to −1. With d = 2, p = 0.5 and offset −0.5: 0.5 − 1 + 2 = 1.5.
                if (t->offset != 0 && d > 0) p = std::fmod(p + t->offset * d + d, d);
                // Neutral values, used for channels the timeline lacks.
                float x = 0, y = 0, r = 0, sk = 0, sx = 1, sy = 1;
                if (!t->translate.empty()) sampleValues(t->translate, p, false, x, y);
                if (!t->rotate.empty()) sampleValues(t->rotate, p, true, r, sk);
                if (!t->scale.empty()) sampleValues(t->scale, p, false, sx, sy);
                const float w = s->weight_ * f;
                acc.x += x * w;
                acc.y += y * w;
                acc.rot += r * w;
                acc.skew += sk * w;
                acc.sx += sx * w;
                acc.sy += sy * w;
                acc.w += w;
            }
        }
        for (size_t sl = 0; sl < ns; ++sl) {
            ColorAcc& acc = colorAcc_[sl];
            if (acc.w >= 1) continue;
            float layerSum = 0;
            for (size_t k = i; k < j; ++k) {
                const SlotTimeline* t = blendOrder_[k]->slotTimelines_[sl];
                // A slot timeline that has display keys but no colour keys must not claim colour
                // weight, or it would darken the slot.
                if (!blendOrder_[k]->additive_ && t && !t->color.empty())
                    layerSum += blendOrder_[k]->weight_;
            }
            if (layerSum <= 0) continue;
            const float f = std::min(1.0f, (1 - acc.w) / layerSum);
            for (size_t k = i; k < j; ++k) {
                const AnimationState* s = blendOrder_[k];
                const SlotTimeline* t = s->slotTimelines_[sl];
                if (s->additive_ || !t || t->color.empty()) continue;
                const float w = s->weight_ * f;
                addColor(acc.c, sampleColor(t->color, s->samplePos_), w);
                acc.w += w;
            }
        }
        i = j;
    }

    for (size_t b = 0; b < nb; ++b) {
        Bone& bone = arm.bones_[b];
        const Transform& setup = bone.data_->transform;
        const Acc& acc = boneAcc_[b];
        // Unclaimed weight belongs to the setup pose. Translation and rotation are offsets, so it
        // adds nothing there, but scale is a factor and counts it as 1: scale 2 at weight 0.4
        // gives 0.8 + 0.6 = 1.4.
        const float rest = std::max(0.0f, 1 - acc.w);
        Transform& p = bone.pose_;
        p.x = setup.x + acc.x;
        p.y = setup.y + acc.y;
        // Rotation goes to both skew angles, turning the bone rigidly; skew goes to skX alone.
        p.skY = setup.skY + acc.rot;
        p.skX = setup.skX + acc.rot + acc.skew;
        p.scX = setup.scX * (acc.sx + rest);
        p.scY = setup.scY * (acc.sy + rest);
    }
    // Additive states add their weighted offsets on top.
    for (const AnimationState* s : blendOrder_) {
        if (!s->additive_) continue;
        for (size_t b = 0; b < nb; ++b) {
            const BoneTimeline* t = s->boneTimelines_[b];
            if (!t) continue;
            const float p = s->samplePos_;
            float x = 0, y = 0, r = 0, sk = 0, sx = 1, sy = 1;
            if (!t->translate.empty()) sampleValues(t->translate, p, false, x, y);
            if (!t->rotate.empty()) sampleValues(t->rotate, p, true, r, sk);
            if (!t->scale.empty()) sampleValues(t->scale, p, false, sx, sy);
            const float w = s->weight_;
            Transform& pose = arm.bones_[b].pose_;
            pose.x += x * w;
            pose.y += y * w;
            pose.skY += r * w;
            pose.skX += (r + sk) * w;
            // Blends the factor from 1, so weight 0 changes nothing and scale 1.5 at weight 0.5
            // multiplies by 1.25.
            pose.scX *= 1 + (sx - 1) * w;
            pose.scY *= 1 + (sy - 1) * w;
        }
    }

    const std::vector<int>* zOffsets = nullptr;
    for (size_t sl = 0; sl < ns; ++sl) {
        Slot& slot = arm.slots_[sl];
        const ColorAcc& acc = colorAcc_[sl];
        ColorTransform c = acc.c;
        // Colour keys hold absolute values, unlike bone keys, so the setup colour is mixed in just
        // for the unclaimed share. Alpha multiplier 0 at weight 0.25 over a setup of 1 gives 0.75.
        addColor(c, slot.data_->color, std::max(0.0f, 1 - acc.w));
        slot.color_ = c;
        // Displays cannot be blended: the first eligible state in blend order decides, whatever
        // its weight, so a new clip switches them at the start of its fade. If none qualifies, the
        // slot keeps its current display.
        for (const AnimationState* s : blendOrder_) {
            const SlotTimeline* t = s->slotTimelines_[sl];
            if (!s->displayControl_ || s->fade_ == AnimationState::Fade::Out || !t ||
                t->display.empty())
                continue;
            slot.displayIndex_ = t->display[findKey(t->display, s->samplePos_)].displayIndex;
            break;
        }
    }
    // Draw order is likewise taken whole from one state. When no state supplies keys, the pointer
    // stays null.
    for (const AnimationState* s : blendOrder_) {
        const auto& keys = s->data_->zOrder;
        if (keys.empty() || s->fade_ == AnimationState::Fade::Out) continue;
        zOffsets = &keys[findKey(keys, s->samplePos_)].offsets;
        break;
    }
    arm.applyZOrder(zOffsets);
    // Comes last, once all the local poses written above are final.
    arm.updateWorld();
}

} // namespace orb::skeleton
