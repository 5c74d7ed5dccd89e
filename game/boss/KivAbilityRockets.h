// KivAbilityRockets: four homing rockets, fired one after another out of the boss centre. Each
// speeds up towards the ship, keeps turning towards it while it flies and explodes on its own
// after 5 s, unless it touches the ship first: then it is put out without an explosion.
//
// The volley (records, build, schedule, homing flight, hit tests) is Kiv::RocketVolley's; this
// attack is its plainest use. Every rocket is built once in `init` as hidden children of the
// ability node and reused by every run. Main thread; game time.
#pragma once

#include "boss/KivAbility.h"
#include "boss/RocketVolley.h"

class KivAbilityRockets : public Kiv::RocketVolley::Attack<Kiv::RocketVolley::Rocket, 4> {
public:
    static constexpr Kiv::RocketVolley::Def kVolley{};
    static constexpr Kiv::RocketVolley::Homing kHoming{};
    static constexpr float kTurnRate = kHoming.turnRate;

    // Allocates and initialises the ability for `hero`; null when init fails.
    static orb::RefPtr<KivAbilityRockets> createAbility(KivHero* hero) {
        return Kiv::Detail::createAbility<KivAbilityRockets>(hero);
    }

    // Loads the rocket skeleton and builds the four rockets and trails, hidden; true (missing
    // art is logged once and leaves plain nodes, so the attack still plays).
    bool init(KivHero* hero) override;
    // Schedules the four launches and finishes and starts the per-frame update.
    void run() override;
    // Moves the flying rockets; once all are done, stops itself and ends the attack.
    void update(float dt) override;
};
