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

#include <array>

class KivAbilityRockets : public KivAbility {
public:
    using Rocket = Kiv::RocketVolley::Rocket;

    static constexpr int kRocketCount = 4;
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
    // Puts out the first flying rocket (in list order) that touches the ship; true if one did.
    bool isHit() override;
    // The same test for a ship at `shipPos`, read only.
    Touch touchAt(orb::Vec2 shipPos) const override;
    bool remove() override { return true; }
    // Moves the flying rockets; once all are done, stops itself and ends the attack.
    void update(float dt) override;

    const std::array<Rocket, kRocketCount>& getRockets() const { return volley.get(); }
    float getRocketRadius() const { return volley.radius(); }

private:
    Kiv::RocketVolley::Volley<Rocket, kRocketCount> volley;
};
