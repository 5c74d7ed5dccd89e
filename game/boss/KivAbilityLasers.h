// KivAbilityLasers: four beams of glowing dots leave the boss centre, 90 degrees apart, for ten
// seconds. Each dot is aimed as it leaves: the first beam at the ship's bearing at that moment,
// the others at quarter turns from it, so the beams swing round after a moving ship. A dot
// touching the ship destroys it and flies on.
//
// The 220 dot sprites (50 per beam, the last 20 never used), their pulses and the whole timed
// script of a run are built once in `init` and restarted by every run; only a dot's flight is
// made as it fires, towards a point known only then. Dots are grouped in draw order by texture
// so the three dot images cost three draw calls, not one per dot. The node tree owns the dots;
// the ability keeps the reusable actions. Main thread; game time; the end is timed, not driven
// by the dots.
#pragma once

#include "boss/KivAbility.h"

#include "scene/Action.h"

#include <vector>

namespace orb {
class Sprite;
}

class KivAbilityLasers : public KivAbility {
public:
    static constexpr int kDots = 220;
    static constexpr int kBeams = 4;
    static constexpr int kDotsPerBeam = 50;
    static constexpr float kDotRadiusW = 0.02f;    // half a dot's width and its reach
    static constexpr double kDotEverySec = 0.2;    // between two dots of a beam
    static constexpr double kFlightSec = 4.0;      // a dot's flight, a design height long
    static constexpr double kEndSec = 13.8;        // the last dot's flight is over
    static constexpr float kPulseSquashSec = 0.3f; // to half height
    static constexpr float kPulseBackSec = 0.1f;   // back to full height

    // Allocates and initialises the ability for `hero`; null when init fails.
    static orb::RefPtr<KivAbilityLasers> createAbility(KivHero* hero) {
        return Kiv::Detail::createAbility<KivAbilityLasers>(hero);
    }

    // Builds the 220 hidden dots, one random dot image each (a missing image leaves a dot
    // without texture: it still flies and hits), and the reusable actions; false when a sprite
    // cannot be made.
    bool init(KivHero* hero) override;
    // Puts every dot back at the centre, hidden, and starts the four beams and the timed end.
    void run() override;
    // True when any dot, flying or resting, is strictly within reach of the ship; the dot flies
    // on.
    bool isHit() override;
    // The same test for a ship at `shipPos`, read only.
    Touch touchAt(orb::Vec2 shipPos) const override;
    bool remove() override { return true; }

    const std::vector<orb::Sprite*>& getDots() const { return dots; }
    float getDotRadius() const { return dotRadius; }

private:
    void fire(int beam, int index);

    std::vector<orb::Sprite*> dots; // children, list order (beam k: 50 k .. 50 k + 49)
    float dotRadius = 0;
    std::vector<orb::ActionPtr> pulses;  // per dot, run forever while it flies
    std::vector<orb::ActionPtr> flights; // per dot, its moveTo, aimed anew at every shot
    std::vector<orb::ActionPtr> scripts; // per used dot: wait, fire, fly, stop and hide
    orb::ActionPtr ending;               // wait 13.8 s, end the attack
};
