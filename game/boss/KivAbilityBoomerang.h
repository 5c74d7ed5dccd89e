// KivAbilityBoomerang: three beehives fly out of the boss and burst; from each, three bees set
// off on circular loops that start and end at the hive, each loop swinging through the ship's
// orbit like a boomerang. The bees speed up, circle for a while, then burst one by one and the
// attack ends, 6.8 s after it started. A visible bee that touches the ship hits it.
//
// Hives, bees (skeleton displays with a trail emitter each) and the bee skeleton's factory are
// built once in `init` and reused by every run, with the timed steps. The per-frame
// update moves the bees and runs only from the burst to the end. Main thread; game time.
#pragma once

#include "boss/KivAbility.h"

#include "render/ParticleSystem.h"
#include "render/Sprite.h"
#include "scene/Action.h"
#include "skeleton/ArmatureDisplay.h"
#include "skeleton/SkeletonFactory.h"

#include <array>
#include <memory>

class KivAbilityBoomerang : public KivAbility {
public:
    // One bee: its display and the centre of its loop.
    struct Boomerang {
        orb::Node* display = nullptr;                       // child of the ability
        orb::skeleton::ArmatureDisplay* armature = nullptr; // the display, when the art loaded
        orb::ParticleSystem* trail = nullptr;               // child of the display
        orb::Vec2 center;                                   // set by every run
    };
    // One hive and the three bees that leave it.
    struct ContBoomerang {
        orb::Sprite* hive = nullptr; // child of the ability
        std::array<Boomerang, 3> bees;
        orb::ActionPtr flyOut, turn; // the hive's moveTo and rotateBy, retargeted by every run
    };

    static constexpr int kHives = 3;
    static constexpr int kBeesPerHive = 3;
    static constexpr double kFlyOutSec = 1.2;  // hives travel, then burst
    static constexpr double kSpeedUpSec = 1.6; // bees reach top speed
    static constexpr double kCircleSec = 4.0;  // at top speed, then the end
    static constexpr float kHiveBoomSize = 0.8f;
    static constexpr float kBeeBoomSize = 0.5f;
    static constexpr float kStartSpeedShare = 0.2f; // of the top speed, at the burst
    static constexpr float kFlyPlaySec = 10.4f;     // what the fly cycle's play count covers

    // Allocates and initialises the ability for `hero`; null when init fails.
    static orb::RefPtr<KivAbilityBoomerang> createAbility(KivHero* hero) {
        return Kiv::Detail::createAbility<KivAbilityBoomerang>(hero);
    }
    KivAbilityBoomerang();
    ~KivAbilityBoomerang() override;

    // Stores the ship, loads the bee skeleton and builds the hidden hives and bees. Missing art
    // leaves plain nodes (one log line) that still fly and hit; false only if a node cannot be
    // made.
    bool init(KivHero* hero) override;
    // Resets every hive and bee, draws the phase and the looks, and schedules the attack; ends
    // with one `endAbility()` 6.8 s later.
    void run() override;
    // Moves every bee along its loop at the current speed.
    void update(float dt) override;
    // True when a visible bee is strictly nearer the ship than the two radii together.
    bool isHit() override;
    // The same test for a ship at `shipPos`, read only.
    Touch touchAt(orb::Vec2 shipPos) const override;
    bool remove() override { return true; }

    const std::array<ContBoomerang, kHives>& getHives() const { return hives; }
    float getLoopRadius() const { return loopRadius; }
    float getBeeRadius() const { return beeRadius; }
    float getTopSpeed() const { return topSpeed; }
    // The bees' current angular speed (radians per second).
    float getSpeed() const { return speed; }

private:
    void burst();
    void finish();

    // Holds the bee skeleton; owned, destroyed with the ability.
    std::unique_ptr<orb::skeleton::SkeletonFactory> factory;
    std::array<ContBoomerang, kHives> hives;
    float loopRadius = 0; // R / 2: hives from the boss centre, and every loop's radius
    float beeRadius = 0;  // a bee's collision radius; its display is twice this tall
    float topSpeed = 0;   // radians per second
    float speed = 0;      // radians per second, driven by a tween
    orb::ActionPtr steps; // fly out, burst, speed up, circle, finish: built once, replayed
};
