// KivAbilityAim: the boss marks points with spinning, blinking crosshairs; each mark explodes and
// then, for a short moment, destroys the ship if the ship is on it. Three patterns, one chosen
// at random per performance: a series of 9 to 12 marks on the ship (0), the same series with
// about half of them at random points of the orbit (1), or 3 or 4 rings of eight marks all
// around the orbit (2).
//
// The 13 marks and every action of the patterns are built once in `init` (the marks as hidden
// children) and reused by every run; a run only starts actions. The explosion comes before a mark's
// deadly window, which `isHit` polls. The ability never moves the ship and never hides it. Main
// thread only; times are game time.
#pragma once

#include "boss/KivAbility.h"

#include "render/Sprite.h"
#include "scene/Action.h"

#include <vector>

class KivAbilityAim : public KivAbility {
public:
    // One crosshair: tints, turns, then is deadly for the last 55% of its tail time.
    class Aim : public orb::Sprite {
    public:
        // A hidden mark with the crosshair texture; null when init fails.
        static orb::RefPtr<Aim> create();
        bool init() override;
        // Shows the mark `size` (half width) at `p` for `durationSec`, then arms it for the
        // second part of `tailSec` and hides it.
        void showAim(orb::Vec2 p, float size, float durationSec, float tailSec);
        // Stops everything the mark runs, disarms and hides it.
        void reset();
        bool isArmed() const { return armed; }

        const orb::Color3B aimColor{255, 40, 27};
        const orb::Color3B dimColor{0, 0, 0};

    private:
        bool armed = false;
        // Built once and replayed by every show with its durations: the three blinks of two
        // tints, the turn, and the wait to the deadly window, the window and the hiding.
        orb::ActionPtr blinks, turn, life;
        orb::Action* tintOn = nullptr;
        orb::Action* tintOff = nullptr;
        orb::Action* untilArmed = nullptr;
        orb::Action* whileArmed = nullptr;
    };

    static constexpr int kMarks = 13;
    static constexpr int kRingMarks = 8;
    static constexpr double kSeriesStepSec = 0.536; // between two marks of a series
    static constexpr float kSeriesMarkSec = 0.67f;  // shown to explosion, series
    static constexpr float kRingMarkSec = 0.8f;     // shown to explosion, rings
    static constexpr float kTailSec = 0.3f;         // explosion to hidden
    static constexpr float kArmedAfterTail = 0.45f; // share of the tail before the window
    static constexpr double kSeriesEndSec = 0.97;   // after the last step of a series
    static constexpr double kRingEverySec = 2.0;
    static constexpr float kTurnDeg = 200.0f; // a mark's turn while shown
    static constexpr float kSeriesBoomSize = 0.5f;
    static constexpr float kRingBoomSize = 0.45f;

    // Allocates and initialises the ability for `hero`; null when init fails.
    static orb::RefPtr<KivAbilityAim> createAbility(KivHero* hero) {
        return Kiv::Detail::createAbility<KivAbilityAim>(hero);
    }

    // Stores the ship and builds the 13 hidden marks; false when a mark cannot be made.
    bool init(KivHero* hero) override;
    // Resets every mark, draws the pattern and schedules it; ends with one `endAbility()`.
    void run() override;
    // True when the ship touches an armed mark (marks in list order, distance <= the sum).
    bool isHit() override;
    // The same test for a ship at `shipPos`, read only; Warned on a mark shown but not armed.
    Touch touchAt(orb::Vec2 shipPos) const override;
    bool remove() override { return true; }

    // The pattern of the current (or last) performance; -1 before the first.
    int getMode() const { return mode; }
    const std::vector<Aim*>& getAims() const { return aims; }
    float getAimSize() const { return aimSize; }

private:
    void runSeries();
    void runRings();
    void showSeriesMark(int j);
    void showRing();
    orb::Vec2 shipInAbility() const;
    float orbitRadius() const;

    int mode = -1;
    std::vector<Aim*> aims; // children
    // The patterns' timelines, built once: each series mark's show and explosion (mark j
    // starts j steps in), the series end (its wait set by the series length), the rings of 3
    // and of 4, and one ring's explosion.
    std::vector<orb::ActionPtr> seriesMarks;
    orb::ActionPtr seriesEnd;
    orb::Action* seriesEndWait = nullptr;
    orb::ActionPtr rings[2];
    orb::ActionPtr ringBoom;
    float aimSize = 0; // half a mark's width and its collision radius
};
