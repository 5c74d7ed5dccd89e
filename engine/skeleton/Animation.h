// Animation player of one armature: animation states with fades, layers and groups, the timeline
// sampling and weighted blending into the armature's pose, and the events they raise.
//
// Time: `advanceTime(dt)` moves every state by dt · player timeScale · state timeScale (negative
// plays backwards); the playhead starts at 0 and the first step includes keys at 0. Blending:
// higher layers take weight first; once a bone's summed weight reaches 1 lower layers get none;
// what is left of 1 keeps the setup pose. Fades are linear ramps of the weight. States are
// pooled and reused, so a stale state pointer never dangles (it may point at a newer state);
// after warm-up nothing allocates. Events are queued and delivered by the armature after the
// pose of the step is in place. Single-threaded.
#pragma once

#include "skeleton/SkeletonData.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orb::skeleton {

class Armature;
class AnimationState;

// Which existing states fade out when a new one fades in (numbered as in the format).
enum class FadeOutMode {
    None = 0,              // none
    SameLayer = 1,         // states of the same layer
    SameGroup = 2,         // states of the same group
    SameLayerAndGroup = 3, // states of the same layer and group
    All = 4,               // every state
    Single = 5,            // keep a running same-named state (return it); else like All
};

// Event type names, as dispatched.
namespace EventType {
inline constexpr const char* kStart = "start";
inline constexpr const char* kLoopComplete = "loopComplete";
inline constexpr const char* kComplete = "complete";
inline constexpr const char* kFadeIn = "fadeIn";
inline constexpr const char* kFadeInComplete = "fadeInComplete";
inline constexpr const char* kFadeOut = "fadeOut";
inline constexpr const char* kFadeOutComplete = "fadeOutComplete";
inline constexpr const char* kFrameEvent = "frameEvent";
inline constexpr const char* kSoundEvent = "soundEvent";
} // namespace EventType

// What a listener receives (through the custom event's user data, for display nodes).
struct EventObject {
    const char* type = ""; // one of EventType
    std::string_view name; // frame/sound events: the key's name; else the animation's
    Armature* armature = nullptr;
    AnimationState* animationState = nullptr;
    const ActionData* data = nullptr; // frame/sound events: bone, slot, ints, floats, strings
    void* owner = nullptr;            // the display node that sent it (ArmatureDisplay*)
};

class AnimationState {
public:
    const std::string& getName() const { return data_->name; }
    const AnimationData& getAnimationData() const { return *data_; }

    // Speed factor of this state; negative plays backwards.
    float timeScale = 1;
    // Passes to play; 0 = forever. May be changed while playing.
    int playTimes = 1;

    void setTimeScale(float s) { timeScale = s; }
    float getTimeScale() const { return timeScale; }
    void setPlayTimes(int n) { playTimes = n; }
    int getPlayTimes() const { return playTimes; }

    // Duration of one pass in seconds.
    float getTotalTime() const { return data_->duration; }
    // Playhead within the current pass, seconds in [0, total].
    float getCurrentTime() const;
    // Moves the playhead to `sec` within the first pass (no events for the skipped part).
    void setCurrentTime(float sec);
    // Passes completed so far.
    int getCurrentPlayTimes() const;
    // Advancing: not paused, not completed.
    bool isPlaying() const { return playing_ && !isCompleted(); }
    bool isCompleted() const;
    // Resumes / pauses (keeps the pose).
    void play() { playing_ = true; }
    void stop() { playing_ = false; }

    int getLayer() const { return layer_; }
    const std::string& getGroup() const { return group_; }
    bool isFadingIn() const { return fade_ == Fade::In; }
    bool isFadingOut() const { return fade_ == Fade::Out; }
    bool isFadeComplete() const { return fade_ == Fade::None; }
    // Current blend weight from the fade, 0..1.
    float getWeight() const { return weight_; }
    bool isAdditive() const { return additive_; }
    bool isDisplayControl() const { return displayControl_; }

private:
    friend class Animation;
    enum class Fade { None, In, Out };

    void reset(const AnimationData& data, int boneCount, int slotCount);
    float position() const;

    const AnimationData* data_ = nullptr;
    double time_ = 0; // signed seconds played (backwards runs negative)
    bool started_ = false;
    bool playing_ = true;
    bool completedFired_ = false;
    int layer_ = 0;
    std::string group_;
    bool additive_ = false, displayControl_ = true, pauseFadeOut_ = true, pauseFadeIn_ = true;
    Fade fade_ = Fade::None;
    float fadeTime_ = 0, fadeTotal_ = 0, fadeFrom_ = 0;
    float weight_ = 1;
    float samplePos_ = 0; // position() as of the current blend pass
    bool fadeInFired_ = false;
    uint64_t order_ = 0;
    std::vector<const BoneTimeline*> boneTimelines_; // by bone index
    std::vector<const SlotTimeline*> slotTimelines_; // by slot index
};

class Animation {
public:
    explicit Animation(Armature* armature);
    Animation(const Animation&) = delete;
    Animation& operator=(const Animation&) = delete;

    // Speed factor of the whole player.
    float timeScale = 1;

    // Starts `name` fading in over `fadeInTimeSec` (−1: the data's) for `playTimes` passes
    // (−1: the data's, 0: forever) on `layer`/`group`, fading out other states by `mode`.
    // Returns the new state, or null (and one log line) when there is no such animation.
    AnimationState* fadeIn(const std::string& name, float fadeInTimeSec = -1, int playTimes = -1,
                           int layer = 0, const std::string& group = "",
                           FadeOutMode mode = FadeOutMode::SameLayerAndGroup, bool additive = false,
                           bool displayControl = true, bool pauseFadeOut = true,
                           bool pauseFadeIn = true);
    // Plays `name` at once, replacing every state; "" resumes the last state (or plays the
    // default / first animation). Null when there is nothing to play.
    AnimationState* play(const std::string& name = "", int playTimes = -1);
    // Pauses the state(s) named `name` ("" = all); they keep their pose.
    void stop(const std::string& name = "");

    // The newest state named `name`, or null.
    AnimationState* getState(const std::string& name) const;
    AnimationState* getLastAnimationState() const { return last_; }
    const std::vector<AnimationState*>& getStates() const { return active_; }
    bool hasAnimation(const std::string& name) const;
    // Any state advancing.
    bool isPlaying() const;
    // The last state completed (false without states).
    bool isCompleted() const;

    // Advances every state (fades, playheads, events), then blends the pose into the armature.
    void advanceTime(float dt);
    // Blends the current state of every animation into the armature's pose (no time passes).
    void apply();

    // Grows the pool of states to at least `n`, each ready for the armature's bones and slots,
    // so that playing and cross-fading up to `n` clips allocates nothing.
    void reserveStates(size_t n);

    // Events raised since the last take (the armature delivers them).
    std::vector<EventObject>& pendingEvents() { return events_; }

private:
    struct Acc {
        float x, y, rot, skew, sx, sy, w;
    };
    struct ColorAcc {
        ColorTransform c;
        float w;
    };

    AnimationState* acquire();
    void release(AnimationState* s);
    void startFadeOut(AnimationState* s, float fadeSec);
    void advanceState(AnimationState* s, float dt);
    void emit(const char* type, AnimationState* s, const ActionData* a = nullptr);
    void emitActions(AnimationState* s, double from, double to);
    void sortForBlend();

    Armature* armature_;
    std::vector<std::unique_ptr<AnimationState>> pool_;
    std::vector<AnimationState*> free_;
    std::vector<AnimationState*> active_;
    std::vector<AnimationState*> blendOrder_;
    AnimationState* last_ = nullptr;
    uint64_t orderCounter_ = 0;
    std::vector<EventObject> events_;
    std::vector<Acc> boneAcc_;
    std::vector<ColorAcc> colorAcc_;
};

} // namespace orb::skeleton
