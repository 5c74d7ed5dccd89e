// KivAbilitySpiral: eight rockets released one after another from the boss centre, each flying
// an outward spiral: it circles the boss at an angular speed that doubles during its flight
// while its distance from the centre grows at a constant rate, so it crosses the ship's orbit
// once; 5.7 s after its launch it explodes. A rocket touching the ship is put out instead.
//
// The volley (records, build, schedule, hit tests) is Kiv::RocketVolley's; only the flight
// differs. The eight rockets and trails are built once in `init` as hidden children and reused
// by every run; the spiral motion runs in the per-frame update. Main thread; game time.
#pragma once

#include "boss/KivAbility.h"
#include "boss/RocketVolley.h"

#include <cstddef>

namespace Kiv::Detail {
// The spiral's rocket: the volley's record, where `speed` is the angular speed (radians per
// second) and `dir`, set at launch, does not steer.
struct SpiralRocket : Kiv::RocketVolley::Rocket {
    float angle = 0; // polar angle around the boss centre, radians
};
} // namespace Kiv::Detail

class KivAbilitySpiral : public Kiv::RocketVolley::Attack<Kiv::Detail::SpiralRocket, 8> {
public:
    static constexpr Kiv::RocketVolley::Def kVolley{
        .look = {.skeleton = "rocket_2/Rocket_2_ske.json",
                 .atlas = "rocket_2/Rocket_2_tex.json",
                 .trailFadeSec = 0.6f,
                 .trailMinSegmentW = 0.01f,
                 .trailWidthShare = 0.65f,
                 .trailFastMode = true,
                 // The tail sits on the spiral, the nose points along it.
                 .anchor = orb::Vec2(0.5f, 0.0f)},
        .radiusW = 0.04f,
        .launchGapSec = 1.3f,
        .jitterStepSec = 0.25 * 0.104,
        .flightSec = 5.7f,
        .loopSec = 0.3f,
        .speedUpSec = 5.7f, // the angular speed grows over the whole flight
    };
    static constexpr float kStartTurnsPi = 0.725f; // angular speed at launch, x pi rad/s
    static constexpr float kEndTurnsPi = 1.45f;    // angular speed at the finish, x pi rad/s
    static constexpr float kOutwardW = 0.114f;     // distance gained per second, W

    // Allocates and initialises the ability for `hero`; null when init fails.
    static orb::RefPtr<KivAbilitySpiral> createAbility(KivHero* hero) {
        return Kiv::Detail::createAbility<KivAbilitySpiral>(hero);
    }

    // Loads the rocket skeleton and builds the eight rockets and trails, hidden; true (missing
    // art is logged once and leaves plain nodes, so the attack still plays).
    bool init(KivHero* hero) override;
    // Draws the base angle and the launch delays, schedules the eight launches and finishes and
    // starts the per-frame update.
    void run() override;
    // Moves the flying rockets along their spirals; once all are done, stops itself and ends
    // the attack.
    void update(float dt) override;

    // The angle rocket `i` leaves at for a base draw `a` (radians, not reduced to one turn).
    static float startAngle(int i, long a);

private:
    void launch(std::size_t index, float angle);
};
