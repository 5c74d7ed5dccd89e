// KivAbilityCat: seven cats run across the whole screen at once in seven parallel lanes, all in
// columns or all in rows, neighbouring lanes mostly in opposite directions. Each peeks in from
// beyond the edge with a little hop, then sprints across; a cat that touches the ship bursts into
// an explosion and is gone (harmless) until the next run. Announced with "meow".
//
// The seven displays are built once in `init` as hidden children of the ability node and reused;
// each run starts one action sequence per cat and one on the ability node for the end. The
// ability owns its animation factory; the node tree owns the displays. Main thread only; times
// are game time, sizes multiples of the design width.
#pragma once

#include "boss/KivAbility.h"

#include "scene/Action.h"

#include <array>
#include <memory>

namespace orb::skeleton {
class ArmatureDisplay;
class SkeletonFactory;
} // namespace orb::skeleton

class KivAbilityCat : public KivAbility {
public:
    static constexpr int kCatCount = 7;         // one per lane
    static constexpr float kColumnsSec = 4.4f;  // attack length when the cats run vertically
    static constexpr float kRowsSec = 3.3f;     // ... and horizontally
    static constexpr float kFlyCycleSec = 1.4f; // one "fly" cycle
    static constexpr float kPeekSec = 0.8f;     // hop in and wait before the sprint
    static constexpr float kBodyShare = 0.65f;  // body box (and display scale) of the lane size
    static constexpr float kBoomSize = 1.9f;    // explosion of a cat that hit

    // Allocates and initialises the ability for `hero`; null when init fails.
    static orb::RefPtr<KivAbilityCat> createAbility(KivHero* hero) {
        return Kiv::Detail::createAbility<KivAbilityCat>(hero);
    }
    KivAbilityCat();
    ~KivAbilityCat() override;

    // Loads the cat skeleton and builds the seven cats, hidden; true (missing art is logged
    // once and leaves plain nodes, so the attack still plays).
    bool init(KivHero* hero) override;
    // Picks columns or rows and the lane directions and starts every cat; ends after 4.4 s
    // (columns) or 3.3 s (rows).
    void run() override;
    // True (once per frame, first cat in list order) when a cat's body box touches the ship:
    // that cat explodes and stays harmless until the next run.
    bool isHit() override;
    // The same test for a ship at `shipPos`, read only.
    Touch touchAt(orb::Vec2 shipPos) const override;
    bool remove() override { return true; }

    // The cats, in lane order (their nodes; the armature display, or a plain node without art).
    const std::array<orb::Node*, kCatCount>& getCats() const { return cats; }
    // Lane width (W / 7) and full cat length.
    orb::Size getLaneSize() const { return laneSize; }
    orb::Size getBodySize() const { return bodySize; }
    // The body box of cat `index` in the game layer, as the hit test sees it: turned a quarter
    // turn further than the display.
    std::array<orb::Vec2, 4> hitBox(int index) const;

private:
    std::unique_ptr<orb::skeleton::SkeletonFactory> factory;
    std::array<orb::Node*, kCatCount> cats{};                           // children
    std::array<orb::skeleton::ArmatureDisplay*, kCatCount> armatures{}; // the same; null w/o art
    // A cat that has hit the ship keeps running hidden; it must not hit again after a revive.
    std::array<bool, kCatCount> spent{};
    // Each cat's run, built once and replayed with new lanes and times: the hop in, the peek,
    // the sprint and the hiding (the two moves and the peek's wait kept to change).
    struct Run {
        orb::ActionPtr all;
        orb::Action* hop = nullptr;    // eased
        orb::Action* hopTo = nullptr;  // its moveTo
        orb::Action* peek = nullptr;   // wait
        orb::Action* sprint = nullptr; // eased
        orb::Action* sprintTo = nullptr;
    };
    std::array<Run, kCatCount> runs{};
    orb::ActionPtr finish; // waits the attack's length, then ends it
    orb::Action* endWait = nullptr;
    orb::Size laneSize;
    orb::Size bodySize;
};
