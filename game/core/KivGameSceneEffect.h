// KivGameSceneEffect: the game's two whole-scene effects: the screen shake (it moves the game
// layer for a moment) and the slow-motion bonus (it lowers the engine's global time scale for a
// while and announces SlowMotionStarted).
//
// An invisible node inside the game layer that hears the layer's relayed events: Shake,
// SlowMotionCollected and GameEnd. It owns nothing; the target (the game layer) is its parent and
// is not owned. The shake runs on the target (tag 66), slow motion on this node (tag 10), both
// in scaled game time; a new one replaces the running one. Random draws through lrand48 (shake
// only). Main thread only.
#pragma once

#include "core/KivObserver.h"
#include "core/KivSubject.h"
#include "json98/Json.h"

#include "scene/Action.h"
#include "scene/Node.h"

#include <array>

class KivGameSceneEffect : public orb::Node, public KivObserver, public KivSubject {
public:
    static constexpr int kTagShake = 66;
    static constexpr int kTagSlowMotion = 10;
    static constexpr float kSlowTimeScale = 0.65f;
    static constexpr float kSlowRampSec = 0.5f;
    static constexpr float kSlowHoldSec = 7.0f;

    // Effects that shake and slow `target`; null when init fails.
    static orb::RefPtr<KivGameSceneEffect> create(orb::Node* target);
    // Stores the target; true.
    virtual bool init(orb::Node* target);

    // Shake → shakeGame, SlowMotionCollected → slowMotion, GameEnd → every action of this node
    // stops (slow motion ends where it is); others ignored.
    void onNotify(GameEvent event, json98::Json payload) override;
    // Shakes the target by "force" (× 0.15 W) over "dt" seconds, ending exactly at (0, 0).
    void shakeGame(const json98::Json& payload);
    // Ramps the time scale from 1.0 to 0.65, holds it 7 s, ramps back; announces it at once.
    void slowMotion(const json98::Json& payload);
    // Sets the global time scale of the target's scheduler.
    void setTimeScale(float scale);

    orb::Node* getTarget() const { return target_; }

private:
    orb::Node* target_ = nullptr; // the game layer, not owned
    // The shake, built once and replayed with each shake's steps: four moveBy and the moveTo
    // home, held by the sequence.
    orb::ActionPtr shake_;
    std::array<orb::Action*, 5> shakeSteps_{};
    // Slow motion, built once: its two ramps change the time scale of the target.
    orb::ActionPtr slow_;
};
