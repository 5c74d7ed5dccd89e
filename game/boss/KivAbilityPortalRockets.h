// KivAbilityPortalRockets: two portals open at opposite points of the ship's orbit and two fast
// homing rockets leave the boss centre. While the portals are open, a ship that flies into one
// comes out of the other (with a ring at each end and the "port" sound), and the rockets keep
// chasing it; each rocket explodes 6 s after its launch unless it touches the ship first.
//
// The rockets are a homing Kiv::RocketVolley with this attack's values; the portals are the
// child node `Portals`, which does the teleport check when the ability's update asks. Rockets,
// trails, portal displays and a small pool of rings are built once in `init` and reused by every
// run; the volley and the portals own their animation factories, the node tree owns the
// displays. A hidden (destroyed) ship is never teleported. Main thread; game time.
#pragma once

#include "boss/KivAbility.h"
#include "boss/RocketVolley.h"

#include <array>
#include <memory>

namespace Kiv::Other {
class Pancake;
} // namespace Kiv::Other

class KivAbilityPortalRockets : public Kiv::RocketVolley::Attack<Kiv::RocketVolley::Rocket, 2> {
public:
    // The two portals: their displays sit at offsets from the boss centre, like the ability's.
    class Portals : public orb::Node {
    public:
        // A portal's readiness; numbering fixed.
        enum PortalState : int { Armed = 0, JustArrived = 1 };

        struct Portal {
            int state = Armed;
            orb::Node* display = nullptr; // child; the armature display, or a plain node
            orb::skeleton::ArmatureDisplay* armature = nullptr; // the same node; null without art
            // Built once and replayed by every show: the spin, the opening and the closing.
            orb::ActionPtr spin, open, close;
            orb::Action* openScale = nullptr; // inside open
        };

        static constexpr float kPortalRadiusW = 0.05f;
        static constexpr float kOpenSec = 0.4f;         // scale up, bouncing
        static constexpr float kCloseSec = 0.4f;        // scale down, then hidden
        static constexpr float kSpinDegPerSec = 360.0f; // while shown
        static constexpr float kLoopSec = 1.0f;         // one cycle of "loop"
        // The rings of a teleport, in multiples of W and seconds.
        static constexpr float kRingLineW = 0.04f;
        static constexpr float kRingStartW = 0.023f;
        static constexpr float kRingEndW = 0.15f;
        static constexpr float kRingSec = 0.6f;
        static constexpr int kRingSegments = 40;
        // Rings kept for reuse: three teleports may overlap (a ship that turns back in and out
        // of a portal); one beyond that is made for the occasion and removes itself.
        static constexpr int kPooledRings = 6;

        // Allocates and initialises the portals for `hero`; null when a node cannot be made.
        static orb::RefPtr<Portals> create(KivHero* hero);
        Portals();
        ~Portals() override;
        // Stores the ship, loads the portal skeleton and builds both portals hidden and armed,
        // and the ring pool. Missing art leaves plain nodes (one log line) that still teleport.
        bool init(KivHero* hero);

        // Draws the orbit angle and opens both portals there, opposite each other, armed.
        void showPortals();
        // Shrinks both portals away, then stops their spin and "loop" and hides them.
        void hidePortals();
        // The teleport check, portal 0 then portal 1: an armed portal holding the visible ship
        // sends it to the other, which is disarmed until the ship has left it.
        void checkPortlas();
        // True when the ship is strictly within half the portal radius of `portal`'s centre.
        bool inPortal(const Portal& portal) const;
        // Portal 1 for portal 0, else portal 0.
        Portal& getOtherPortal(const Portal& portal);
        // The boss node's position in the game layer (three parents up); (0, 0) when unplaced.
        orb::Vec2 getPositionBoss() const;

        const std::array<Portal, 2>& getPortals() const { return portals; }
        float getPortalRadius() const { return portalRadius; }
        float getPortalScale() const { return portalScale; }
        // The pooled rings (children of this node, hidden while idle).
        const std::array<Kiv::Other::Pancake*, kPooledRings>& getRings() const { return rings; }

    private:
        // Sends the ship to `to`'s centre and disarms `to`; rings at both ends, the "port" sound.
        void teleport(Portal& to);
        void playRing(orb::Vec2 at);

        std::array<Portal, 2> portals{};
        std::unique_ptr<orb::skeleton::SkeletonFactory> factory;
        float portalRadius = 0;
        float portalScale = 1;
        KivHero* hero = nullptr; // not owned
        std::array<Kiv::Other::Pancake*, kPooledRings> rings{};
    };

    static constexpr Kiv::RocketVolley::Def kVolley{
        .look = {.skeleton = "rocket_4/Rocket_4_ske.json",
                 .atlas = "rocket_4/Rocket_4_tex.json",
                 .trailFadeSec = 0.3f,
                 .trailMinSegmentW = 0.012f,
                 .trailWidthShare = 0.45f,
                 .trailFastMode = false,
                 .anchor = std::nullopt},
        .radiusW = 0.037f,
        .launchGapSec = 1.1f,
        .jitterStepSec = 0.25 * 0.088,
        .flightSec = 6.0f,
        .loopSec = 0.15f,
        .speedUpSec = 4.2f,
    };
    static constexpr Kiv::RocketVolley::Homing kHoming{.topSpeedW = 1.13f, .turnRate = 7.2f};
    static constexpr float kTurnRate = kHoming.turnRate;

    // Allocates and initialises the ability for `hero`; null when init fails.
    static orb::RefPtr<KivAbilityPortalRockets> createAbility(KivHero* hero) {
        return Kiv::Detail::createAbility<KivAbilityPortalRockets>(hero);
    }
    // Loads the rocket skeleton, builds both rockets and trails hidden, then the portals; false
    // only when a node cannot be made (missing art is logged once and leaves plain nodes).
    bool init(KivHero* hero) override;
    // Opens the portals, schedules both launches and finishes and starts the per-frame update.
    void run() override;
    // Teleport check, then the homing step of every flying rocket; once both are done, stops
    // itself, closes the portals and ends the attack.
    void update(float dt) override;

    Portals* getPortals() const { return portals; }

private:
    Portals* portals = nullptr; // child
};
