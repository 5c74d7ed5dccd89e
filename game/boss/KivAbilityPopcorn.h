// KivAbilityPopcorn: a giant paw reaches down from above the screen and slaps again and again
// (a shake and "bit_cat" at every slap) while popcorn rains down across the screen in a staggered
// grid of columns. A popcorn that touches the ship hits it; the paw is harmless. 17.2 s a run.
//
// The paw and all 55 popcorns are built once in `init` as hidden children of the ability node and
// reused by every run, which re-plans the grid; the timed steps are action sequences on the
// ability node and on the objects. The ability owns its animation factory; the node tree owns the
// displays. Main thread only; times are game time, sizes multiples of the design width.
#pragma once

#include "boss/KivAbility.h"

#include "scene/Action.h"

#include <array>
#include <memory>

namespace orb {
class Sprite;
namespace skeleton {
class ArmatureDisplay;
class SkeletonFactory;
} // namespace skeleton
} // namespace orb

class KivAbilityPopcorn : public KivAbility {
public:
    static constexpr int kPopcornCount = 55;      // sprites built; a run uses k x r of them
    static constexpr int kSlapCount = 19;         // slaps of one run
    static constexpr float kSlapSec = 0.65f;      // one slap (and one "hit" pass of the paw)
    static constexpr float kSlapHitSec = 0.39f;   // into a slap: the shake and the sound
    static constexpr float kSlapForce = 2.2f;     // shake of each slap
    static constexpr float kSlapShakeSec = 0.52f; // ... and its length (0.8 of a slap)
    static constexpr float kPawInSec = 0.6f;      // the paw reaches its rest point
    static constexpr float kLaunchSec = 1.2f;     // the popcorn starts falling
    static constexpr float kFallSec = 16.0f;      // the virtual row r falls in this time
    static constexpr float kPawOutAtSec = 12.8f;  // the paw withdraws ...
    static constexpr float kPawOutSec = 0.8f;     // ... over this time
    static constexpr float kRunSec = 17.2f;       // launch + fall: the end of a run
    static constexpr float kEndLineShare = 1.2f;  // the fall ends 1.2 a below the boss
    static constexpr float kRowGapShare = 1.2f;   // rows are 1.2 cells apart

    // The grid one run plans: columns, rows and popcorns per row.
    struct Grid {
        int columns = 0;
        int rows = 0;
        int perRow = 0;
        int count() const { return rows * perRow; }
    };

    // Allocates and initialises the ability for `hero`; null when init fails.
    static orb::RefPtr<KivAbilityPopcorn> createAbility(KivHero* hero) {
        return Kiv::Detail::createAbility<KivAbilityPopcorn>(hero);
    }
    KivAbilityPopcorn();
    ~KivAbilityPopcorn() override;

    // Loads the paw skeleton and builds the paw and the 55 popcorns, hidden; true (missing art
    // is logged once and leaves a plain node for the paw, so the attack still plays).
    bool init(KivHero* hero) override;
    // Brings the paw in, starts the slaps and, 1.2 s in, the popcorn; ends 17.2 s later.
    void run() override;
    // True when a popcorn (falling or resting) is strictly nearer the ship than the sum of radii.
    bool isHit() override;
    // The same test for a ship at `shipPos`, read only.
    Touch touchAt(orb::Vec2 shipPos) const override;
    bool remove() override { return true; }

    // The grid for popcorn columns covering `span` in cells of `cell`: no popcorn (all zero)
    // when the span holds no cell or too many for 55 popcorns to fill a row.
    static Grid gridFor(float span, float cell);

    orb::Node* getPaw() const { return paw; }
    const std::array<orb::Sprite*, kPopcornCount>& getPopcorns() const { return popcorns; }
    float getPawLength() const { return pawLength; }
    float getCellSize() const { return cellSize; }
    float getPopRadius() const { return popRadius; }
    float getSpan() const { return span; }
    // The grid of the last run (all zero before the first).
    const Grid& getGrid() const { return grid; }

private:
    void launch(float halfHeight);

    std::unique_ptr<orb::skeleton::SkeletonFactory> factory;
    orb::Node* paw = nullptr; // child; the armature display or a plain node
    orb::skeleton::ArmatureDisplay* armature = nullptr; // the same node; null without art
    std::array<orb::Sprite*, kPopcornCount> popcorns{}; // children
    float pawLength = 0;
    float cellSize = 0;
    float popRadius = 0;
    float span = 0;
    Grid grid;
    // The performance's actions, built once and replayed with each run's places and times: the
    // paw's way in and out (their moves kept to change), the slaps, the launch and end, the
    // withdrawal's timer, and each popcorn's fall and turn.
    orb::ActionPtr pawIn, pawOut, slaps, launchAndEnd, withdraw;
    orb::Action* pawOutTo = nullptr;
    std::array<orb::ActionPtr, kPopcornCount> falls{};
    std::array<orb::Action*, kPopcornCount> fallMoves{};
    std::array<orb::Action*, kPopcornCount> fallTurns{};
    float halfHeight = 0; // of the visible screen, as the run began
};
