// KivAbilitySpiral: the eight-rocket spiral run.
//
// Random draws, in order: at the start of a run one for the base angle, then one per rocket for
// its launch delay (the "rocket" sound may draw at each launch, as everywhere). Rockets i and
// n - 1 - i leave from the same angle, so the pattern is four directions, each flown twice. The
// distance from the centre grows by a fixed step per frame, whatever the angular speed, so every
// rocket crosses the orbit at the same age.
#include "boss/KivAbilitySpiral.h"

#include "data/Design.h"

#include "render/MotionStreak.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace Volley = Kiv::RocketVolley;

namespace {
using Kiv::kW;
constexpr double kPi = std::numbers::pi;
constexpr float kPiF = std::numbers::pi_v<float>;
} // namespace

bool KivAbilitySpiral::init(KivHero* h) {
    if (!orb::Node::init()) return false;
    hero = h;
    volley.build(*this, kVolley);
    return true;
}

float KivAbilitySpiral::startAngle(int i, long a) {
    const int n = kRocketCount;
    const int j = i % 2 == 0 ? i : n - 1 - i;
    const double base = (static_cast<double>(a % 10) / 9.0) * 2.0 * kPi;
    return static_cast<float>(j * 6.0 * kPi / n + base);
}

void KivAbilitySpiral::run() {
    volley.reset(*this);
    for (Rocket& r : volley.get())
        r.angle = 0;
    const long a = lrand48();
    volley.schedule(*this, kVolley,
                    [this, a](std::size_t i) { launch(i, startAngle(static_cast<int>(i), a)); });
    scheduleUpdate();
}

void KivAbilitySpiral::launch(std::size_t index, float angle) {
    Rocket& r = volley[index];
    Volley::launchRocket(*this, r, kVolley.loopSec);
    r.angle = angle;
    Volley::speedUp(*this, r, kStartTurnsPi * kPiF, kEndTurnsPi * kPiF);
}

void KivAbilitySpiral::update(float dt) {
    if (volley.allDone()) {
        unscheduleUpdate();
        endAbility();
        return;
    }
    for (Rocket& r : volley.get()) {
        if (r.state != Volley::Flying) continue;
        r.angle += dt * r.speed;
        const orb::Vec2 p = r.display->getPosition();
        const float radius = std::sqrt(p.x * p.x + p.y * p.y) + kOutwardW * kW * dt;
        const orb::Vec2 next(radius * std::cos(r.angle), radius * std::sin(r.angle));
        r.display->setPosition(next);
        if (r.trail) r.trail->setPosition(next);
        r.display->setRotation(-std::atan2(next.y, next.x) * 180.0f / kPiF);
    }
}
