// KivAbilityPony: three or four ponies gallop out of the boss one after another, each to a point
// on the ship's orbit, burst there and throw twelve pieces of debris outwards in a star. Only the
// flying debris hits the ship; the ponies never do.
//
// Everything (four pony displays, twelve debris sprites each) is built once in `init` as hidden
// children of the ability node and reused by every run; the timed steps run as action sequences
// on the ability node, so ponies overlap. The ability owns its animation factory; the node tree
// owns the displays. Main thread only; times are game time, sizes multiples of the design width.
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

class KivAbilityPony : public KivAbility {
public:
    static constexpr int kPonyCount = 4;            // displays built, the most one run uses
    static constexpr int kDebrisCount = 12;         // pieces per pony, 30 degrees apart
    static constexpr int kManyPoniesLevel = 4;      // from this level on a run uses four ponies
    static constexpr float kLaunchGapSec = 1.368f;  // between two ponies leaving the boss
    static constexpr float kTailSec = 4.56f;        // after the last launch until the end
    static constexpr float kRunSec = 2.4f;          // boss centre to the target point
    static constexpr float kBoomSec = 0.36f;        // the "boom" animation
    static constexpr float kDebrisFlightSec = 1.8f; // a piece flies H in this time
    static constexpr float kBoomSize = 1.0f;        // explosion size at each burst

    struct Pony {
        orb::Node* display = nullptr; // child; the armature display, or a plain node without art
        orb::skeleton::ArmatureDisplay* armature = nullptr; // the same node; null without art
        std::array<orb::Sprite*, kDebrisCount> debris{};    // children
        // Built once and replayed by every launch, with the targets of that launch.
        orb::ActionPtr run;  // the display's run out (a moveTo)
        orb::ActionPtr grow; // its eased growth; `growScale` inside
        orb::Action* growScale = nullptr;
        orb::ActionPtr steps; // boom, debris and hiding, on the ability
        std::array<orb::ActionPtr, kDebrisCount> flights{}; // a piece's fade, flight and spin
        std::array<orb::Action*, kDebrisCount> flightMoves{}, flightSpins{}; // inside flights
    };

    // Allocates and initialises the ability for `hero`; null when init fails.
    static orb::RefPtr<KivAbilityPony> createAbility(KivHero* hero) {
        return Kiv::Detail::createAbility<KivAbilityPony>(hero);
    }
    KivAbilityPony();
    ~KivAbilityPony() override;

    // Loads the pony skeleton and builds every pony and piece, hidden; true (missing art is
    // logged once and leaves plain nodes, so the attack still plays).
    bool init(KivHero* hero) override;
    // Chooses the target points and launches the ponies; ends 1.368 s x count + 4.56 s later.
    void run() override;
    // True when any debris piece (flying or resting) touches the ship.
    bool isHit() override;
    // The same test for a ship at `shipPos`, read only.
    Touch touchAt(orb::Vec2 shipPos) const override;
    bool remove() override { return true; }

    // Ponies one run launches at the current level (3, or 4 from level 4 on).
    static int ponyCountForLevel(int level);
    const std::array<Pony, kPonyCount>& getPonies() const { return ponies; }
    float getPonyScale() const { return ponyScale; }
    float getPieceRadius() const { return pieceRadius; }

private:
    // Builds pony `index`'s replayed actions (init).
    void buildActions(int index);
    void startPony(int index, orb::Vec2 target);
    void throwDebris(Pony& pony);

    std::unique_ptr<orb::skeleton::SkeletonFactory> factory;
    std::array<Pony, kPonyCount> ponies{};
    float ponyScale = 1.0f;
    float pieceRadius = 0.0f;
    // The run's launches for one to four ponies, built once; they read the run's targets.
    std::array<orb::ActionPtr, kPonyCount> launches{};
    std::array<orb::Vec2, kPonyCount> targets{};
};
