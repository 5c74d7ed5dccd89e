// KivAbility: the contract between the boss and each of its ten attacks, and the operations
// every attack shares (where the boss is, explosion and shake requests, the end signal).
//
// The boss creates each ability once per game, adds it at the origin of its abilities node and
// runs it many times; `run()` therefore resets every object of the attack first. Coordinates
// inside an ability are offsets from the boss centre in game-layer units. An ability's only
// observer is the boss, which relays its events to the game layer; delivery is synchronous, so
// `endAbility()` returns after the boss has scheduled the next attack. An ability owns its
// graphics as hidden children built in `init`. Main thread only; times are game time.
#pragma once

#include "core/KivSubject.h"

#include "base/Math.h"
#include "scene/Node.h"

class KivHero;

class KivAbility : public orb::Node, public KivSubject {
public:
    // Stores the ship and builds the attack's graphics as hidden children; false on failure.
    virtual bool init(KivHero* hero) = 0;
    // Starts one performance; the same object is run many times, so it resets first.
    virtual void run() = 0;
    // True when an active part of the attack touches the ship. Polled every frame while this is
    // the boss's current ability, also before `run()` and after the end: never true then.
    virtual bool isHit() = 0;
    // Returns true and does nothing; kept for the contract, nothing calls it.
    virtual bool remove() = 0;

    // What a ship at a point would meet at this moment: nothing, a warning shown for a blow still
    // to come (a mark, a blinking beam), or a part that touches it.
    enum class Touch { None = 0, Warned = 1, Now = 2 };
    // The hit test's own predicate asked for a ship at `shipPos` (game layer) instead of where the
    // ship is; changes nothing (a rocket that would hit is not put out). Now exactly where `isHit`
    // would be true for a ship there. Lets a player see the attack without touching it.
    virtual Touch touchAt(orb::Vec2 shipPos) const = 0;

    // The boss node's position in the game layer (the parent of this node's parent); (0, 0)
    // while the ability is not placed under a boss.
    orb::Vec2 getPositionBoss() const;
    // Emits Shake {"force", "dt"} (numbers).
    void shakeGame(float force, float dt);
    // Emits Boom at the boss centre + `offset` with "size", "soundOn" and "psDetailOn" false,
    // then a shake of force `size` for 0.4 s.
    void makeBoom(orb::Vec2 offset, float size, bool soundOn);
    // Emits AbilityEnd (payload 0); called exactly once per `run()`, when the attack is over.
    void endAbility();

    KivHero* getHero() const { return hero; }

protected:
    KivHero* hero = nullptr; // not owned
};

// Stand-in for an attack that could not be built (and for a new attack while it is being
// written): shows nothing, never hits, and ends once, 0.4 s after `run()`, so the boss's
// schedule goes on.
class KivAbilityPlaceholder : public KivAbility {
public:
    static constexpr float kEndDelaySec = 0.4f;

    bool init(KivHero* hero) override;
    void run() override;
    bool isHit() override { return false; }
    bool remove() override { return true; }
    Touch touchAt(orb::Vec2) const override { return Touch::None; }
};

namespace Kiv::Detail {
// The `createAbility` every ability offers: allocate, `init(hero)`, null when init fails.
template <class T> orb::RefPtr<T> createAbility(KivHero* hero) {
    return orb::createWithInit<T>(hero);
}
} // namespace Kiv::Detail
