// KivAbilityBoomerang: the hives' flight, the bees' loops, the burst and the end.
//
// Random draws per run, in order: the phase of the hives, then per hive its start turn and its
// turn while flying, then per bee of that hive its fly-cycle period (16 draws). Every bee's
// loop has the hive's distance from the boss as its radius and passes through the hive, so the
// loops reach from the hive out to 1.5 R. A bee is tested against the ship only while visible:
// between runs the bees lie hidden where they burst, some of them across the orbit.
#include "boss/KivAbilityBoomerang.h"

#include "core/KivHero.h"
#include "data/Design.h"
#include "data/Textures.h"

#include "base/Log.h"
#include "platform/KivSkeleton.h"
#include "scene/Action.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {
using Kiv::kW;
constexpr float kDefaultOrbitW = 0.45f; // the game's orbit, when no ship is given
constexpr float kPiF = std::numbers::pi_v<float>;
constexpr double kPiD = std::numbers::pi;

// A fading trail of yellow dots left where the bee has been.
orb::RefPtr<orb::ParticleSystem> makeTrail() {
    auto trail = orb::ParticleSystem::create();
    trail->setEmitterMode(orb::EmitterMode::Gravity);
    trail->setPositionType(orb::PositionType::Free);
    trail->setGravity(orb::Vec2(0, 0));
    trail->setDuration(orb::EmitterDef::kDurationInfinity);
    trail->setTotalParticles(20);
    trail->setEmissionRate(13); // after the capacity, which sets a rate of its own
    trail->setLife(1.4f);
    trail->setLifeVar(0.5f);
    trail->setSpeed(0);
    trail->setSpeedVar(0);
    trail->setRadialAccel(0);
    trail->setRadialAccelVar(1);
    trail->setTangentialAccel(0);
    trail->setTangentialAccelVar(0.03f * kW);
    trail->setPosVar(orb::Vec2(0.07f * kW, 0.07f * kW));
    trail->setStartSize(0.025f * kW);
    trail->setStartSizeVar(0);
    trail->setEndSize(0);
    trail->setEndSizeVar(0);
    trail->setStartColor(orb::Color4F{1, 1, 0, 1});
    trail->setStartColorVar(orb::Color4F{0, 0, 0, 0});
    trail->setEndColor(orb::Color4F{1, 1, 0, 1});
    trail->setEndColorVar(orb::Color4F{0, 0, 0, 0});
    trail->setTexture(Kiv::Textures::get(Kiv::Textures::ID::Circle));
    return trail;
}

// The heading of a bee at angle `alphaRad` on its loop (node degrees).
float beeRotation(double alphaRad) {
    return static_cast<float>(-(alphaRad * 180.0 / kPiD) - 180.0);
}
} // namespace

KivAbilityBoomerang::KivAbilityBoomerang()
    : factory(std::make_unique<orb::skeleton::SkeletonFactory>()) {}
KivAbilityBoomerang::~KivAbilityBoomerang() = default;

bool KivAbilityBoomerang::init(KivHero* h) {
    if (!orb::Node::init()) return false;
    hero = h;
    const float r = hero ? hero->getOrbitRadius() : kW * kDefaultOrbitW;
    loopRadius = r * 0.5f;
    beeRadius = 0.04f * kW;
    topSpeed = 0.0064f * kW;
    speed = 0;

    const bool haveArt = Kiv::Skeleton::loadArt(*factory, "bee/Bee_ske.json", "bee/Bee_tex.json");

    for (ContBoomerang& cont : hives) {
        auto hive = orb::Sprite::create();
        if (!hive) return false;
        hive->setTexture(Kiv::Textures::get(Kiv::Textures::ID::Uly));
        const float hiveWidth = hive->getContentSize().width;
        if (hiveWidth > 0) hive->setScale(0.1f * kW / hiveWidth);
        hive->setVisible(false);
        addChild(hive.get());
        cont.hive = hive.get();

        for (Boomerang& bee : cont.bees) {
            const Kiv::Skeleton::Display built = Kiv::Skeleton::buildOrStandIn(
                *factory, haveArt, "BOOMERANG", "bee skeleton", "bees are plain nodes");
            orb::Node* display = built.node.get();
            if (built.armature) {
                const float height = Kiv::Skeleton::slotSpriteSize(*built.armature, "bee").height;
                if (height > 0) built.armature->setScale(2.0f * beeRadius / height);
            }
            addChild(display);
            display->setVisible(false);
            auto trail = makeTrail();
            display->addChild(trail.get());
            bee.display = display;
            bee.armature = built.armature;
            bee.trail = trail.get();
            bee.center = orb::Vec2(0, 0);
        }
    }
    for (ContBoomerang& cont : hives) {
        cont.flyOut = orb::moveTo(kFlyOutSec, orb::Vec2());
        cont.turn = orb::rotateBy(kFlyOutSec, 0.0f);
    }
    steps = orb::sequence({orb::delayTime(kFlyOutSec), orb::callFunc([this] { burst(); }),
                           orb::eased(orb::valueTween(kSpeedUpSec, kStartSpeedShare * topSpeed,
                                                      topSpeed, [this](float v) { speed = v; }),
                                      orb::Ease::SineOut),
                           orb::delayTime(kCircleSec), orb::callFunc([this] { finish(); })});
    return true;
}

void KivAbilityBoomerang::run() {
    stopAllActions();
    unscheduleUpdate();

    const float phi = static_cast<float>(lrand48() % 10) / 9.0f * kPiF;
    for (int a = 0; a < kHives; ++a) {
        ContBoomerang& cont = hives[static_cast<size_t>(a)];
        const float theta = 2.0f * kPiF * static_cast<float>(a) / kHives + phi;
        const orb::Vec2 at(loopRadius * std::cos(theta), loopRadius * std::sin(theta));

        orb::Sprite* hive = cont.hive;
        hive->setPosition(orb::Vec2(0, 0));
        hive->stopAllActions();
        hive->setVisible(true);
        orb::setMoveTarget(cont.flyOut.get(), at);
        hive->runAction(cont.flyOut.get());
        hive->setRotation(static_cast<float>(lrand48() % 10) * 36.0f);
        orb::setRotateTarget(cont.turn.get(), static_cast<float>(lrand48() % 10) * 18.0f);
        hive->runAction(cont.turn.get());

        for (int i = 0; i < kBeesPerHive; ++i) {
            Boomerang& bee = cont.bees[static_cast<size_t>(i)];
            const float t = 2.0f * kPiF * static_cast<float>(i) / kBeesPerHive;
            bee.center = at + orb::Vec2(loopRadius * std::cos(t), loopRadius * std::sin(t));
            bee.display->stopAllActions();
            bee.display->setVisible(false);
            bee.display->setPosition(at);
            // Heading as the first step of the loop will set it, so the burst frame agrees.
            bee.display->setRotation(
                beeRotation(std::atan2(double(at.y) - bee.center.y, double(at.x) - bee.center.x)));

            const float d =
                0.2f + 0.2f * 0.2f * static_cast<float>(lrand48() % 20) / 19.0f; // 0.2 .. 0.24 s
            if (!bee.armature) continue;
            orb::skeleton::AnimationState* fly = Kiv::Skeleton::fadeIn(*bee.armature, "fly");
            if (!fly) continue;
            fly->setPlayTimes(static_cast<int>(kFlyPlaySec / d));
            fly->setTimeScale(fly->getTotalTime() / d);
        }
    }

    runAction(steps.get());
}

void KivAbilityBoomerang::burst() {
    scheduleUpdate();
    for (ContBoomerang& cont : hives) {
        makeBoom(cont.hive->getPosition(), kHiveBoomSize, true);
        cont.hive->setVisible(false);
        for (Boomerang& bee : cont.bees) {
            bee.display->setVisible(true);
            // Dots left while the bee waited hidden (where the last run ended, then at the hive)
            // would flash up far from it; the trail starts with the flight.
            bee.trail->resetSystem();
        }
    }
}

void KivAbilityBoomerang::finish() {
    unscheduleUpdate();
    for (ContBoomerang& cont : hives) {
        for (Boomerang& bee : cont.bees) {
            makeBoom(bee.display->getPosition(), kBeeBoomSize, true);
            bee.display->setVisible(false);
            bee.display->stopAllActions();
        }
    }
    endAbility();
}

void KivAbilityBoomerang::update(float dt) {
    for (ContBoomerang& cont : hives) {
        for (Boomerang& bee : cont.bees) {
            const orb::Vec2 m = bee.center;
            const orb::Vec2 p = bee.display->getPosition();
            const double alpha =
                std::atan2(double(p.y) - m.y, double(p.x) - m.x) + double(speed) * dt;
            bee.display->setPosition(
                static_cast<float>(m.x + double(loopRadius) * std::cos(alpha)),
                static_cast<float>(m.y + double(loopRadius) * std::sin(alpha)));
            bee.display->setRotation(beeRotation(alpha));
        }
    }
}

bool KivAbilityBoomerang::isHit() {
    if (!hero) return false;
    const orb::Vec2 ship = hero->getPosition() - getPositionBoss();
    const float reach = hero->getCollisionRadius() + beeRadius;
    for (const ContBoomerang& cont : hives) {
        for (const Boomerang& bee : cont.bees) {
            if (!bee.display->isVisible()) continue;
            if (ship.distance(bee.display->getPosition()) < reach) return true;
        }
    }
    return false;
}

KivAbility::Touch KivAbilityBoomerang::touchAt(orb::Vec2 shipPos) const {
    if (!hero) return Touch::None;
    const orb::Vec2 ship = shipPos - getPositionBoss();
    const float reach = hero->getCollisionRadius() + beeRadius;
    for (const ContBoomerang& cont : hives) {
        for (const Boomerang& bee : cont.bees) {
            if (bee.display->isVisible() && ship.distance(bee.display->getPosition()) < reach)
                return Touch::Now;
        }
    }
    return Touch::None;
}
