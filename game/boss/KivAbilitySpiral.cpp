// KivAbilitySpiral: the eight-rocket spiral run.
//
// Random draws, in order: at the start of a run one for the base angle, then one per rocket for
// its launch delay (the "rocket" sound may draw at each launch, as everywhere). Rockets i and
// n - 1 - i leave from the same angle, so the pattern is four directions, each flown twice. The
// distance from the centre grows by a fixed step per frame, whatever the angular speed, so every
// rocket crosses the orbit at the same age.
#include "boss/KivAbilitySpiral.h"

#include "render/MotionStreak.h"
#include "scene/Action.h"
#include "skeleton/SkeletonFactory.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {
constexpr float kW = 360.0f; // design width, the unit of every size
constexpr double kPi = std::numbers::pi;
constexpr long kJitterChoices = 5; // launch delay: 0 .. 4 steps
} // namespace

KivAbilitySpiral::KivAbilitySpiral()
    : factory(std::make_unique<orb::skeleton::SkeletonFactory>()) {}
KivAbilitySpiral::~KivAbilitySpiral() = default;

bool KivAbilitySpiral::init(KivHero* h) {
    if (!orb::Node::init()) return false;
    hero = h;
    rocketRadius = kRocketRadiusW * kW;
    KivAbilityRockets::Look look;
    look.skeleton = "rocket_2/Rocket_2_ske.json";
    look.atlas = "rocket_2/Rocket_2_tex.json";
    look.trailFadeSec = 0.6f;
    look.trailMinSegmentW = 0.01f;
    look.trailWidthShare = 0.65f;
    look.trailFastMode = true;
    look.anchor = orb::Vec2(0.5f, 0.0f); // the tail sits on the spiral, the nose points along it
    const bool haveArt = KivAbilityRockets::loadArt(*factory, look);
    for (Rocket& r : rockets) {
        r = Rocket{};
        static_cast<KivAbilityRockets::Rocket&>(r) =
            KivAbilityRockets::buildRocket(*this, *factory, haveArt, look, rocketRadius);
        KivAbilityRockets::buildSpeedUp(r, kFlightSec);
    }
    return true;
}

float KivAbilitySpiral::startAngle(int i, long a) {
    const int n = kRocketCount;
    const int j = i % 2 == 0 ? i : n - 1 - i;
    const double base = (static_cast<double>(a % 10) / 9.0) * 2.0 * kPi;
    return static_cast<float>(j * 6.0 * kPi / n + base);
}

void KivAbilitySpiral::run() {
    stopAllActions(); // nothing of an earlier run is still pending
    for (Rocket& r : rockets) {
        KivAbilityRockets::resetRocket(r);
        r.angle = 0;
    }
    const long a = lrand48();
    for (int i = 0; i < kRocketCount; ++i) {
        rockets[static_cast<size_t>(i)].state = KivAbilityRockets::Waiting;
        const float theta = startAngle(i, a);
        const long k = lrand48() % kJitterChoices;
        const double wait = i * double(kLaunchGapSec) + double(k) * 0.25 * 0.104;
        runAction(orb::sequence(
                      {orb::delayTime(wait), orb::callFunc([this, i, theta] { launch(i, theta); }),
                       orb::delayTime(kFlightSec), orb::callFunc([this, i] {
                           KivAbilityRockets::finishRocket(*this, rockets[static_cast<size_t>(i)]);
                       })})
                      .get());
    }
    scheduleUpdate();
}

void KivAbilitySpiral::launch(int index, float angle) {
    Rocket& r = rockets[static_cast<size_t>(index)];
    KivAbilityRockets::launchRocket(*this, r, kLoopSec);
    r.angle = angle;
    const float pi = std::numbers::pi_v<float>;
    KivAbilityRockets::speedUp(*this, r, kStartTurnsPi * pi, kEndTurnsPi * pi);
}

void KivAbilitySpiral::update(float dt) {
    if (KivAbilityRockets::allDone<Rocket>(rockets)) {
        unscheduleUpdate();
        endAbility();
        return;
    }
    for (Rocket& r : rockets) {
        if (r.state != KivAbilityRockets::Flying) continue;
        r.angle += dt * r.speed;
        const orb::Vec2 p = r.display->getPosition();
        const float radius = std::sqrt(p.x * p.x + p.y * p.y) + kOutwardW * kW * dt;
        const orb::Vec2 next(radius * std::cos(r.angle), radius * std::sin(r.angle));
        r.display->setPosition(next);
        if (r.trail) r.trail->setPosition(next);
        r.display->setRotation(-std::atan2(next.y, next.x) * 180.0f / std::numbers::pi_v<float>);
    }
}

bool KivAbilitySpiral::isHit() {
    return KivAbilityRockets::hitFirst<Rocket>(*this, rockets, rocketRadius);
}

KivAbility::Touch KivAbilitySpiral::touchAt(orb::Vec2 shipPos) const {
    return KivAbilityRockets::anyTouchesAt<Rocket>(*this, rockets, rocketRadius, shipPos);
}
