// KivGame: the layer that holds one running game. It builds the arena, turns touches and arrow
// keys into the ship's motion state, drives the per-frame update of the ship (then the boss),
// carries out the kill, revive and end-of-game sequences, and is the event hub: it reacts to the
// events it receives and relays every one of them, unchanged, to its own observers.
//
// It does not count score, levels or stars (the HUD does) and does not pick attacks (the boss
// does). Every arena object is a child (the engine's tree owns it); the layer keeps plain
// pointers. One layer per game scene, never reused. Main thread only; `update` gets the scaled
// frame time.
#pragma once

#include "core/KivHero.h"
#include "core/KivObserver.h"
#include "core/KivSubject.h"
#include "json98/Json.h"

#include "scene/EventDispatcher.h"
#include "scene/Scene.h"

#include <vector>

class KivBg;
class KivBoss;
class KivGameSceneEffect;
class KivSurprise;
class KivBullets;
class KivBooms;
namespace Kiv {
struct GameSetup;
}

namespace orb {
class Touch;
class Event;
enum class KeyCode;
} // namespace orb

class KivGame : public orb::Layer, public KivObserver, public KivSubject {
public:
    // Local z-orders of the arena's children.
    static constexpr int kZBackground = 0;
    static constexpr int kZBullets = 1;
    static constexpr int kZStreak = 2;
    static constexpr int kZBoss = 3;
    static constexpr int kZHero = 4;
    static constexpr int kZBooms = 5;
    static constexpr int kZSurprise = 6;

    // Builds the whole arena and starts it, its boss seeded and forced by `setup`; null when
    // creation fails.
    static orb::RefPtr<KivGame> create(Kiv::GameSetup& setup);
    KivGame();
    ~KivGame() override;
    bool init(Kiv::GameSetup& setup);

    // Sets the ship's motion state and tells the others (HeroMoving / HeroStopped, bullets).
    void setHeroState(KivHero::State state);
    // The way the held input steers: the most recent arrow key or finger still down (a finger by
    // the half it is on now), Stop when none is.
    KivHero::State heldSteering() const;
    // After a pause (the layer heard nothing): fingers down now steer too, and the ship takes the
    // held steering if it differs from its state.
    void steerByHeldInput();
    // On HeroHit: bonus units paused, ship hidden, firing stopped, explosion and "boom_ship".
    void heroKilled();
    // On HeroRevive: bonus units resumed, ship shown blinking, firing started.
    void heroRevived();
    // On GameEnd: everything frozen, boss stopped, final explosion, ship hidden.
    void endGame();

    // The hub: own reaction first, then the relay of the same event to every observer.
    void onNotify(GameEvent event, json98::Json payload) override;
    // Updates the ship, then the boss.
    void update(float dt) override;

    KivHero* getHero() const { return hero_; }
    KivBoss* getBoss() const { return boss_; }
    KivBooms* getBooms() const { return booms_; }
    KivBg* getBackground() const { return bg_; }
    KivBullets* getBullets() const { return bullets_; }
    KivSurprise* getSurprise() const { return surprise_; }
    KivGameSceneEffect* getEffects() const { return effects_; }
    float getOrbitRadius() const { return orbitRadius_; }
    orb::Vec2 getOrbitCenter() const { return orb::Vec2(orbitCenterX_, orbitCenterY_); }
    // The ship-destroyed / game-over explosion request ("soundOn" differs).
    json98::Json shipBoomPayload(bool soundOn) const;

private:
    void onTouchesBeganOrMoved(const std::vector<orb::Touch*>& touches);
    void onTouchesEnded(const std::vector<orb::Touch*>& touches);
    void onKeyPressed(orb::KeyCode key);
    // A lift or a key release: a stop is always announced, another way only when it changes.
    void steerAfterRelease();

    // Hands an explosion request to the explosions.
    void runExplosion(const json98::Json& boom);
    // The arena parts' share of the ship's fate.
    void startBullets();
    void stopBullets();
    void pauseSurprise();
    void resumeSurprise();
    void stageBoss(int score);
    void stopBoss();

    KivBg* bg_ = nullptr;
    KivBoss* boss_ = nullptr;
    KivHero* hero_ = nullptr;
    KivGameSceneEffect* effects_ = nullptr;
    KivSurprise* surprise_ = nullptr;
    KivBullets* bullets_ = nullptr;
    std::vector<orb::Node*> updatedNodes_; // the ship, then the boss
    float orbitRadius_ = 0;
    float orbitCenterX_ = 0, orbitCenterY_ = 0;
    KivBooms* booms_ = nullptr;
    // Fingers that steer: those that landed here (not on a button that took them).
    std::vector<int> steeringTouches_;
    mutable std::vector<orb::EventDispatcher::HeldInput> held_; // scratch of heldSteering
};
