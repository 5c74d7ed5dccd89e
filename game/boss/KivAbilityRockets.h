// KivAbilityRockets: four homing rockets, fired one after another out of the boss centre. Each
// speeds up towards the ship, keeps turning towards it while it flies and explodes on its own
// after 5 s, unless it touches the ship first: then it is put out without an explosion.
//
// The rocket record and the steps shared with the other rocket attacks (building a rocket and
// its trail, the launch, the homing step, the finish and the hit test) are public statics here,
// so those attacks reuse them from their own file pairs. Every rocket is built once in `init`
// as hidden children of the ability node and reused by every run; the timed steps run as action
// sequences on the ability node, the motion in its per-frame update. The ability owns its
// animation factory; the node tree owns the displays and trails. Main thread; game time.
#pragma once

#include "boss/KivAbility.h"

#include "scene/Action.h"

#include <array>
#include <memory>
#include <optional>
#include <span>

namespace orb {
class MotionStreak;
namespace skeleton {
class ArmatureDisplay;
class SkeletonFactory;
} // namespace skeleton
} // namespace orb

class KivAbilityRockets : public KivAbility {
public:
    // A rocket's life in one run; numbering fixed.
    enum RocketState : int { Waiting = 0, Flying = 1, Done = 2 };

    struct Rocket {
        int state = Done;
        orb::Node* display = nullptr; // child; the armature display, or a plain node without art
        orb::skeleton::ArmatureDisplay* armature = nullptr; // the same node; null without art
        orb::Vec2 dir;                                      // unit heading, (0, 0) until launched
        float speed = 0;                                    // game-layer units per second
        orb::MotionStreak* trail = nullptr; // child at z -1; null when it cannot be made
        // The speed-up of a flight, built once (buildSpeedUp) and replayed by every launch.
        orb::ActionPtr speedUp;
        orb::Action* speedTween = nullptr; // inside speedUp: the tween of `speed`
    };

    // How one kind of rocket looks; sizes in multiples of W.
    struct Look {
        const char* skeleton = "rocket_3/Rocket_3_ske.json";
        const char* atlas = "rocket_3/Rocket_3_tex.json";
        float trailFadeSec = 0.3f;
        float trailMinSegmentW = 0.01f;
        float trailWidthShare = 0.45f; // of the scaled "body_1" width
        bool trailFastMode = false;
        std::optional<orb::Vec2> anchor; // the display's anchor, when not the display's own
    };

    static constexpr int kRocketCount = 4;
    static constexpr float kRocketRadiusW = 0.04f;
    static constexpr float kLaunchGapSec = 1.3f;    // between two rockets' launches
    static constexpr float kJitterStepSec = 0.026f; // launch delay step (0.25 x 0.104 s), 0-4 times
    static constexpr float kFlightSec = 5.0f;       // launch to finish
    static constexpr float kLoopSec = 0.15f;        // one cycle of "loop" in flight
    static constexpr float kTopSpeedW = 1.3f;       // W per second, before the 0-4 steps of 8 % / 4
    static constexpr float kSpeedUpSec = 2.0f;      // from 0.3 x top speed to top speed
    static constexpr float kTurnRate = 4.5f;        // homing term per second
    static constexpr float kBoomSize = 0.5f;
    static constexpr float kFinishShake = 0.16f; // extra shake at the finish, for 0.4 s

    // Allocates and initialises the ability for `hero`; null when init fails.
    static orb::RefPtr<KivAbilityRockets> createAbility(KivHero* hero) {
        return Kiv::Detail::createAbility<KivAbilityRockets>(hero);
    }
    KivAbilityRockets();
    ~KivAbilityRockets() override;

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

    const std::array<Rocket, kRocketCount>& getRockets() const { return rockets; }
    float getRocketRadius() const { return rocketRadius; }

    // --- shared with the other rocket attacks ---
    // Builds one hidden rocket and its hidden trail as children of `owner`, sized so the body is
    // 2 x `radius` long; missing art is logged once per process.
    static Rocket buildRocket(KivAbility& owner, orb::skeleton::SkeletonFactory& factory,
                              bool haveArt, const Look& look, float radius);
    // Loads `look`'s skeleton and atlas into `factory`; false (nothing logged) when either fails.
    static bool loadArt(orb::skeleton::SkeletonFactory& factory, const Look& look);
    // Back to the state of `init`: done, hidden at the centre, no heading, no speed.
    static void resetRocket(Rocket& r);
    // Sound, flying, shown at the boss centre with "loop" cycling every `loopSec`, heading
    // towards the ship, speed 0.
    static void launchRocket(KivAbility& owner, Rocket& r, float loopSec);
    // Builds r's speed-up (its `speed` eased exponentially in over `sec`), once, where r lives.
    static void buildSpeedUp(Rocket& r, float sec);
    // Runs r's speed-up on `owner`, from `from` to `to` (game-layer units per second).
    static void speedUp(KivAbility& owner, Rocket& r, float from, float to);
    // One homing step: moves along the old heading, then turns by `turnRate` x dt towards the
    // ship and faces the new heading.
    static void steerRocket(const KivAbility& owner, Rocket& r, float turnRate, float dt);
    // The end of a flight: unless already done, hidden with an explosion at the rocket and a
    // shake; done in every case.
    static void finishRocket(KivAbility& owner, Rocket& r);
    // Hidden without an explosion (a hit): done, "loop" stopped, trail hidden at the centre.
    static void putOut(Rocket& r);
    // The first flying rocket within `radius` + the ship's collision radius of the ship is put
    // out; true if there was one.
    template <class R>
    static bool hitFirst(const KivAbility& owner, std::span<R> rockets, float radius) {
        for (R& r : rockets) {
            if (r.state == Flying && touchesShip(owner, r, radius)) {
                putOut(r);
                return true;
            }
        }
        return false;
    }
    // True when `r` is within `radius` + the ship's collision radius of the ship.
    static bool touchesShip(const KivAbility& owner, const Rocket& r, float radius);
    // The same test for a ship at `shipPos` (game layer).
    static bool touchesAt(const KivAbility& owner, const Rocket& r, float radius,
                          orb::Vec2 shipPos);
    // Now when a flying rocket would touch a ship at `shipPos` (hitFirst's test, read only).
    template <class R>
    static Touch anyTouchesAt(const KivAbility& owner, std::span<const R> rockets, float radius,
                              orb::Vec2 shipPos) {
        for (const R& r : rockets)
            if (r.state == Flying && touchesAt(owner, r, radius, shipPos)) return Touch::Now;
        return Touch::None;
    }
    template <class R> static bool allDone(std::span<const R> rockets) {
        for (const R& r : rockets)
            if (r.state != Done) return false;
        return true;
    }

private:
    void launch(int index);

    float rocketRadius = 0;
    std::unique_ptr<orb::skeleton::SkeletonFactory> factory;
    std::array<Rocket, kRocketCount> rockets{};
};
