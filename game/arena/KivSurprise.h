// KivSurprise: the bonus units on the ship's orbit. From time to time a star (a revive's price)
// or a slow-motion token grows in at a random point of the orbit, waits a few seconds and shrinks
// away; the ship collects it by flying through it, which bursts it into sparks and sends
// StarCollected or SlowMotionCollected to this node's observers (the game layer).
//
// It counts and saves nothing (the HUD keeps the stars) and ignores every event it is given.
// The pools (three stars, one token) and every unit's actions are built once and replayed; the
// node tree owns the units, each unit owns its skeleton factory, the ship is a plain pointer.
// Timers run in game time (slow motion slows them); pausing this node freezes every unit too.
// Main thread only.
#pragma once

#include "core/GameEvents.h"
#include "core/KivObserver.h"
#include "core/KivSubject.h"
#include "json98/Json.h"

#include "base/Math.h"
#include "scene/Action.h"
#include "scene/Node.h"

#include <map>
#include <memory>
#include <vector>

class KivHero;

namespace orb {
class ParticleSystem;
namespace skeleton {
class SkeletonFactory;
}
} // namespace orb

class KivSurprise : public orb::Node, public KivObserver, public KivSubject {
public:
    enum class TypeUnit { Star = 0, SlowMotion = 1 };

    static constexpr float kGrowSec = 0.4f;   // bounce-out grow-in
    static constexpr float kShrinkSec = 0.3f; // elastic-in shrink at the end of the show, and
                                              // sine-out shrink when going away
    static constexpr int kBurstParticles = 12;
    static constexpr float kSpinDeg = 1440.0f; // the token's turn while it waits

    // One pick-up: its visible node, its burst and its replayed actions. A child of KivSurprise.
    class Unit : public orb::Node {
    public:
        // A unit of `type` whose burst has `colour`; null when init fails.
        static orb::RefPtr<Unit> create(TypeUnit type, const orb::Color3B& colour);
        Unit();
        ~Unit() override;
        // Builds the visible node (hidden) and the stopped burst; false only on allocation.
        bool init(TypeUnit type, const orb::Color3B& colour);

        // Shows the unit at `point` for `timeSec` (grow, wait, shrink, go away); ignored unless
        // free.
        void showUnit(float timeSec, const orb::Vec2& point);
        // Goes away now: shrinks from its current scale, bursts, and is free again at once.
        void hideUnit();
        // The pick-up test: true (and the unit goes away) when shown and `point` is closer than
        // half the unit's size plus `radius`.
        bool chekCross(const orb::Vec2& point, float radius);

        bool free = true;          // not shown; may be shown
        orb::Node* node = nullptr; // armature display (star) or sprite (token)
        TypeUnit type = TypeUnit::Star;
        float size = 0; // diameter in points
        orb::ParticleSystem* burst = nullptr;
        orb::Color3B colour;
        std::unique_ptr<orb::skeleton::SkeletonFactory> factory; // the star's skeleton

    private:
        // The visible node of each type (never null).
        orb::RefPtr<orb::Node> buildStar();
        orb::RefPtr<orb::Node> buildToken();
        // Sets the show's actions for `timeSec` (they are built on the first call).
        void buildShow(float timeSec);

        float shownScale_ = 1;    // the node's scale once grown
        float showBuiltFor_ = -1; // the show time the show actions were set for
        orb::RefPtr<orb::Action> show_, spin_, away_;
        orb::Action* showWait_ = nullptr; // inside show_: the wait between growing and shrinking
        orb::Action* spinTurn_ = nullptr; // inside spin_: the turn over that wait
    };

    // One type's pool and spawn timer.
    struct ContUnit {
        float showTime = 0;    // seconds a shown unit stays before it goes by itself
        int chanceDivisor = 1; // a roll succeeds when lrand48() % chanceDivisor == 0
        float period = 0;      // seconds between rolls
        int count = 0;         // units in the pool
        GameEvent event = GameEvent::StarCollected; // sent when one is collected
        std::vector<Unit*> units;                   // the pool (children of KivSurprise)
        orb::Color3B colour;                        // burst sparks
        float elapsed = 0;                          // since the last roll

        // Advances the roll timer by dt; true when a roll was due and succeeded (one draw).
        bool nextStep(float dt);
        // Shows the first free unit at `point`; nothing when all are shown.
        void showUnit(const orb::Vec2& point);
    };

    // Builds both pools for this ship; null when init fails.
    static orb::RefPtr<KivSurprise> create(KivHero* hero);
    KivSurprise();
    ~KivSurprise() override;
    // Keeps the ship, fills the containers, builds the units, schedules the update.
    virtual bool init(KivHero* hero);

    // Ignores every event.
    void onNotify(GameEvent event, json98::Json payload) override;
    // Pick-up tests, then spawn rolls; dt is the scaled frame time.
    void update(float dt) override;
    // Freezes (resumes) this node and every unit: timers, pick-ups, actions and animations.
    void pause() override;
    void resume() override;

    // The container of `type` (always present after init).
    const ContUnit& getContainer(TypeUnit type) const { return containers.at(type); }

private:
    KivHero* hero_ = nullptr;
    std::map<TypeUnit, ContUnit> containers; // visited in key order: Star first
};
