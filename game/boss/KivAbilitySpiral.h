// KivAbilitySpiral: eight rockets released one after another from the boss centre, each flying
// an outward spiral: it circles the boss at an angular speed that doubles during its flight
// while its distance from the centre grows at a constant rate, so it crosses the ship's orbit
// once; 5.7 s after its launch it explodes. A rocket touching the ship is put out instead.
//
// The rocket record, its build, launch, finish and hit steps are the rockets attack's
// (KivAbilityRockets); only the flight differs. The eight rockets and trails are built once in
// `init` as hidden children and reused by every run; timed steps run as action sequences on
// the ability node, the spiral motion in its per-frame update. The ability owns its animation
// factory; the node tree owns the displays and trails. Main thread; game time.
#pragma once

#include "boss/KivAbility.h"
#include "boss/KivAbilityRockets.h"

#include <array>
#include <memory>

namespace orb::skeleton {
class SkeletonFactory;
}

class KivAbilitySpiral : public KivAbility {
public:
    // The rockets attack's record; `speed` is the angular speed here (radians per second) and
    // `dir`, set at launch, does not steer.
    struct Rocket : KivAbilityRockets::Rocket {
        float angle = 0; // polar angle around the boss centre, radians
    };

    static constexpr int kRocketCount = 8;
    static constexpr float kRocketRadiusW = 0.04f;
    static constexpr float kLaunchGapSec = 1.3f;    // between two rockets' launches
    static constexpr float kJitterStepSec = 0.026f; // launch delay step (0.25 x 0.104 s), 0-4 times
    static constexpr float kFlightSec = 5.7f;       // launch to finish
    static constexpr float kLoopSec = 0.3f;         // one cycle of "loop" in flight
    static constexpr float kStartTurnsPi = 0.725f;  // angular speed at launch, x pi rad/s
    static constexpr float kEndTurnsPi = 1.45f;     // angular speed at the finish, x pi rad/s
    static constexpr float kOutwardW = 0.114f;      // distance gained per second, W

    // Allocates and initialises the ability for `hero`; null when init fails.
    static orb::RefPtr<KivAbilitySpiral> createAbility(KivHero* hero) {
        return Kiv::Detail::createAbility<KivAbilitySpiral>(hero);
    }
    KivAbilitySpiral();
    ~KivAbilitySpiral() override;

    // Loads the rocket skeleton and builds the eight rockets and trails, hidden; true (missing
    // art is logged once and leaves plain nodes, so the attack still plays).
    bool init(KivHero* hero) override;
    // Draws the base angle and the launch delays, schedules the eight launches and finishes and
    // starts the per-frame update.
    void run() override;
    // Puts out the first flying rocket (in list order) that touches the ship; true if one did.
    bool isHit() override;
    // The same test for a ship at `shipPos`, read only.
    Touch touchAt(orb::Vec2 shipPos) const override;
    bool remove() override { return true; }
    // Moves the flying rockets along their spirals; once all are done, stops itself and ends
    // the attack.
    void update(float dt) override;

    const std::array<Rocket, kRocketCount>& getRockets() const { return rockets; }
    float getRocketRadius() const { return rocketRadius; }
    // The angle rocket `i` leaves at for a base draw `a` (radians, not reduced to one turn).
    static float startAngle(int i, long a);

private:
    void launch(int index, float angle);

    float rocketRadius = 0;
    std::unique_ptr<orb::skeleton::SkeletonFactory> factory;
    std::array<Rocket, kRocketCount> rockets{};
};
