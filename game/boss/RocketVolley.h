// Kiv::RocketVolley: what the rocket attacks (Rockets, Spiral, PortalRockets) have in common: the
// rocket record and its look, building a volley once, the schedule of a run (staggered launches
// with a drawn delay, each rocket finishing a fixed time after its launch), the homing launch and
// flight, and the hit tests. An attack made of rockets derives from `Attack` (one `Volley` with
// the hit test and the touch query), states how it looks and is timed in one `Def`, and keeps
// only its flight rule and its extras.
//
// Rockets are hidden children of the attack node, built once and reused by every run; the timed
// steps run as action sequences on that node, the motion in the attack's per-frame update. The
// volley owns its animation factory; the node tree owns the displays and trails. Main thread;
// game time.
//
// Random draws: the schedule draws one launch delay per rocket, in order; a homing launch draws
// one for its top speed.
#pragma once

#include "boss/KivAbility.h"

#include "scene/Action.h"

#include <array>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace orb {
class MotionStreak;
namespace skeleton {
class ArmatureDisplay;
class SkeletonFactory;
} // namespace skeleton
} // namespace orb

namespace Kiv::RocketVolley {

// A rocket's life in one run; numbering fixed.
enum RocketState : int { Waiting = 0, Flying = 1, Done = 2 };

struct Rocket {
    int state = Done;
    orb::Node* display = nullptr; // child; the armature display, or a plain node without art
    orb::skeleton::ArmatureDisplay* armature = nullptr; // the same node; null without art
    orb::Vec2 dir;                                      // unit heading, (0, 0) until launched
    float speed = 0; // game-layer units per second (what the flight rule makes of it)
    orb::MotionStreak* trail = nullptr; // child at z -1; null when it cannot be made
    // The speed-up of a flight, built once and replayed by every launch.
    orb::ActionPtr speedUp;
    orb::Action* speedTween = nullptr; // inside speedUp: the tween of `speed`
    // A run's schedule, built once and replayed by every run with its times: the wait, the
    // launch (`onLaunch(index)`, set by each run), the flight and the finish.
    orb::ActionPtr schedule;
    orb::Action* launchWait = nullptr;
    orb::Action* flightWait = nullptr;
    std::function<void(std::size_t)> onLaunch;
    std::size_t index = 0; // in its volley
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

// One attack's volley: its look, size and the schedule of a run.
struct Def {
    Look look;
    float radiusW = 0.04f;
    float launchGapSec = 1.3f; // between two rockets' launches
    // Launch delay step, drawn 0-4 times per rocket. A double: the delays have always been summed
    // in double from the step's decimal value, which a float step would round differently.
    double jitterStepSec = 0.25 * 0.104;
    float flightSec = 5.0f;  // launch to finish
    float loopSec = 0.15f;   // one cycle of "loop" in flight
    float speedUpSec = 2.0f; // the eased speed-up after a launch
};

// A homing flight: the rocket speeds up from 0.3 x a drawn top speed to it and keeps turning
// towards the ship.
struct Homing {
    float topSpeedW = 1.3f; // W per second, before the 0-4 steps of 8 % / 4
    float turnRate = 4.5f;  // homing term per second
};

inline constexpr float kBoomSize = 0.5f;
inline constexpr float kFinishShake = 0.16f; // extra shake at the finish, for 0.4 s
inline constexpr long kJitterChoices = 5;    // launch delay and top speed: 0 .. 4 steps

// --- one rocket --------------------------------------------------------------------------------

// Sound, flying, shown at the boss centre with "loop" cycling every `loopSec`, heading towards
// the ship, speed 0.
void launchRocket(KivAbility& owner, Rocket& r, float loopSec);
// `launchRocket`, then one draw for the top speed and the eased speed-up towards it.
void launchHoming(KivAbility& owner, Rocket& r, const Def& def, const Homing& homing);
// Runs r's speed-up on `owner`, from `from` to `to`.
void speedUp(KivAbility& owner, Rocket& r, float from, float to);
// One homing step: moves along the old heading, then turns by `turnRate` x dt towards the ship
// and faces the new heading. A rocket heading exactly away from the ship turns counter-clockwise.
void steerRocket(const KivAbility& owner, Rocket& r, float turnRate, float dt);
// True when `r` would touch a ship at `shipPos` (game layer): within `radius` + the ship's
// collision radius. The one predicate of the hit test and of the read-only touch query.
bool touchesAt(const KivAbility& owner, const Rocket& r, float radius, orb::Vec2 shipPos);

// True when `r` touches the ship where it is (`touchesAt` there); false without a ship.
bool touchesShip(const KivAbility& owner, const Rocket& r, float radius);

namespace Detail {
// Back to the state of `init`: done, hidden at the centre, no heading, no speed.
void reset(Rocket& r);
// Schedules rocket `r`'s launch (`launch(index)` after `wait` seconds) and its finish
// `flightSec` later on `owner`.
void scheduleOne(KivAbility& owner, Rocket& r, double wait, float flightSec, std::size_t index,
                 const std::function<void(std::size_t)>& launch);
// Hidden without an explosion (a hit): done, "loop" stopped, trail hidden at the centre.
void putOut(Rocket& r);

// What a volley holds whatever its record: the animation factory and the rocket radius.
class Art {
public:
    float radius() const { return rocketRadius; }

protected:
    Art();
    ~Art();
    // Loads `def`'s art once and builds `count` rockets (hidden, with their trails, as children of
    // `owner`) each with its speed-up over `def.speedUpSec` and its schedule; missing art is
    // logged once and leaves plain nodes, so the attack still plays.
    void buildAll(KivAbility& owner, const Def& def, Rocket* const* rockets, std::size_t count);

    float rocketRadius = 0;

private:
    std::unique_ptr<orb::skeleton::SkeletonFactory> factory;
};
} // namespace Detail

// --- the volley --------------------------------------------------------------------------------

// `N` rockets of record `R` (a Rocket, or one with the flight rule's own fields).
template <class R, std::size_t N> class Volley : public Detail::Art {
public:
    // Builds every rocket and trail, hidden, as children of `owner`.
    void build(KivAbility& owner, const Def& def) {
        std::array<Rocket*, N> plain{};
        for (std::size_t i = 0; i < N; ++i) {
            rockets[i] = R{};
            plain[i] = &rockets[i];
        }
        buildAll(owner, def, plain.data(), N);
    }
    // The start of a run: stops whatever an earlier run left pending on `owner` and resets every
    // rocket. An attack's own draws of the run come between this and `schedule`.
    void reset(KivAbility& owner) {
        owner.stopAllActions();
        for (R& r : rockets)
            Detail::reset(r);
    }
    // Per rocket in order: marks it waiting, draws its launch delay (i launch gaps plus 0-4
    // jitter steps) and schedules `launch(i)`, then its finish.
    template <class Launch> void schedule(KivAbility& owner, const Def& def, Launch launch) {
        // Held by every rocket of the run; an attack's small launch (its `this` and a draw or
        // two) fits the function's own room, so a run allocates nothing.
        const std::function<void(std::size_t)> fn(std::move(launch));
        for (std::size_t i = 0; i < N; ++i) {
            R& r = rockets[i];
            r.state = Waiting;
            const long k = lrand48() % kJitterChoices;
            const double wait = static_cast<double>(i) * double(def.launchGapSec) +
                                static_cast<double>(k) * def.jitterStepSec;
            Detail::scheduleOne(owner, r, wait, def.flightSec, i, fn);
        }
    }
    // The homing step of every flying rocket.
    void steer(const KivAbility& owner, const Homing& homing, float dt) {
        for (R& r : rockets)
            if (r.state == Flying) steerRocket(owner, r, homing.turnRate, dt);
    }
    // Puts out the first flying rocket (in list order) that touches the ship; true if one did.
    bool hitFirst(const KivAbility& owner) {
        for (R& r : rockets) {
            if (r.state == Flying && touchesShip(owner, r, rocketRadius)) {
                Detail::putOut(r);
                return true;
            }
        }
        return false;
    }
    // Now when a flying rocket would touch a ship at `shipPos` (hitFirst's test, read only).
    KivAbility::Touch touchAt(const KivAbility& owner, orb::Vec2 shipPos) const {
        for (const R& r : rockets)
            if (r.state == Flying && touchesAt(owner, r, rocketRadius, shipPos))
                return KivAbility::Touch::Now;
        return KivAbility::Touch::None;
    }
    bool allDone() const {
        for (const R& r : rockets)
            if (r.state != Done) return false;
        return true;
    }

    std::array<R, N>& get() { return rockets; }
    const std::array<R, N>& get() const { return rockets; }
    R& operator[](std::size_t i) { return rockets[i]; }

private:
    std::array<R, N> rockets{};
};

// --- an attack made of one volley -------------------------------------------------------------

// The base of an attack made of `N` rockets of record `R`: the volley, the hit test and the touch
// query over it, and what tests and benchmarks read. The attack writes `init` (building the
// volley from its Def), `run` and its flight rule in `update`.
template <class R, std::size_t N> class Attack : public KivAbility {
public:
    using Rocket = R;
    static constexpr int kRocketCount = static_cast<int>(N);

    // Puts out the first flying rocket (in list order) that touches the ship; true if one did.
    bool isHit() override { return volley.hitFirst(*this); }
    // The same test for a ship at `shipPos`, read only.
    Touch touchAt(orb::Vec2 shipPos) const override { return volley.touchAt(*this, shipPos); }
    bool remove() override { return true; }

    const std::array<R, N>& getRockets() const { return volley.get(); }
    float getRocketRadius() const { return volley.radius(); }

protected:
    Volley<R, N> volley;
};

} // namespace Kiv::RocketVolley
