// KivAbilitySuperExplosionWithShield: the boss charges an explosion that fills the whole arena;
// only a 30-degree shield sector, shown as a colour-inverting beam from the boss outwards, is
// safe. The beam blinks for 2.7 s as a warning (harmless), then for 11 s rings roll out of the
// boss while the beam sweeps almost a full turn and the ship must stay inside it. 13.7 s a run.
//
// The four rings are built once in `init` as children of the ability node; the beam is built
// there too and moved into the game layer (z 6) on the first run, so the boss body does not hide
// it. The ability keeps a strong reference to the beam for its whole life. No sound, no shake.
// Main thread only; times are game time, sizes multiples of the design width.
#pragma once

#include "boss/KivAbility.h"

#include "scene/Action.h"

#include <array>

namespace orb {
class Sprite;
} // namespace orb
namespace Kiv::Other {
class Pancake;
} // namespace Kiv::Other

class KivAbilitySuperExplosionWithShield : public KivAbility {
public:
    static constexpr int kRingCount = 4;
    static constexpr float kWarningSec = 2.7f;      // the beam blinks, nothing hits
    static constexpr int kWarningBlinks = 7;        // blink cycles of the warning
    static constexpr float kRageSec = 11.0f;        // rings roll, the beam sweeps, the sector holds
    static constexpr float kTailSec = 0.5f;         // after the end, nothing more happens
    static constexpr float kRingSec = 1.0f;         // one ring, boss centre to beyond the orbit
    static constexpr float kRingGapShare = 1.1f;    // of a ring: from one run of a ring to its next
    static constexpr float kSafeHalfDeg = 15.0f;    // the safe sector is this far either side
    static constexpr float kStartOffsetDeg = 60.0f; // the beam's start, either way of its base
    static constexpr float kSweepDeg = 370.0f;      // the sweep, less 0 .. 69 degrees
    static constexpr long kSweepChoices = 70;
    static constexpr int kBeamZ = 6; // in the game layer, above the boss
    // With reduced flashing, the dimmed warning beam rises to full over this at the rage.
    static constexpr float kBeamRiseSec = 0.5f;

    // Allocates and initialises the ability for `hero`; null when init fails.
    static orb::RefPtr<KivAbilitySuperExplosionWithShield> createAbility(KivHero* hero) {
        return Kiv::Detail::createAbility<KivAbilitySuperExplosionWithShield>(hero);
    }
    KivAbilitySuperExplosionWithShield();
    ~KivAbilitySuperExplosionWithShield() override;

    // Builds the four rings and the hidden beam; false only when a ring cannot be built.
    bool init(KivHero* hero) override;
    // Turns the beam to its start, warns, rages and ends 13.7 s later.
    void run() override;
    // During the rage only: true when the ship's direction from the boss is more than 15
    // degrees from the beam's axis (across 0 degrees too); the distance does not matter.
    bool isHit() override;
    // The same test for a ship at `shipPos`, read only; while the beam blinks its warning,
    // Warned outside the sector it shows.
    Touch touchAt(orb::Vec2 shipPos) const override;
    bool remove() override { return true; }

    // True while the explosion rages and the hit test applies.
    bool isActive() const { return active; }
    const std::array<Kiv::Other::Pancake*, kRingCount>& getRings() const { return rings; }
    orb::Sprite* getShieldBeam() const { return shieldBeam.get(); }
    // The beam's axis as a mathematical angle in [0, 360], from the ability node's rotation.
    float beamAxisDeg() const;
    // Whether the directions `axisDeg` and `shipDeg` (both in [0, 360]) are within the sector.
    static bool isInsideSector(float axisDeg, float shipDeg);
    // Runs ring i takes in one rage (10 for the first, 9 for the others).
    int ringRepeats(int index) const;

private:
    void warn();
    void rage();

    bool active = false;
    bool warning = false; // the beam blinks: the sector is shown, nothing hits yet
    std::array<Kiv::Other::Pancake*, kRingCount> rings{}; // children
    // Built here, then a child of the game layer; held so it lives as long as the ability.
    orb::RefPtr<orb::Sprite> shieldBeam;
    // The performance's actions, built once and replayed: the timeline, the warning's blinks
    // and last ring, the sweep of the sector and of the beam (their turns set per run), the
    // beam's rise and each ring's rolls.
    orb::ActionPtr timeline, beamBlink, lastRing, sectorSweep, beamSweep, beamRise;
    orb::Action* lastRingWait = nullptr;
    orb::Action* sweepTurn = nullptr;
    orb::Action* beamSweepTurn = nullptr;
    std::array<orb::ActionPtr, kRingCount> ringRolls{};
};
