// KivAbilityLasers: the dots, their script and the strict hit test.
//
// Random draws: one per dot at init, in list order, for its image; none in a run, so the beams
// keep their colour pattern from one performance to the next. Each dot is added at the local
// z-order of its image: with the dots' blend (one-minus-destination by one-minus-source, s + d -
// 2sd per channel, which does not depend on the order of the layers) regrouping them changes no
// pixel, and the renderer then joins all dots of one image into one draw call.
#include "boss/KivAbilityLasers.h"

#include "core/KivHero.h"
#include "data/Design.h"
#include "data/Textures.h"

#include "render/BlendFunc.h"
#include "render/Sprite.h"
#include "render/Texture.h"
#include "scene/Director.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {
using Kiv::kW;
constexpr double kPi = std::numbers::pi;
constexpr int kPulseTag = 0x4c50; // a flying dot's pulse
constexpr Kiv::Textures::ID kDotImages[] = {Kiv::Textures::ID::Laser1, Kiv::Textures::ID::Laser2,
                                            Kiv::Textures::ID::Laser3};
} // namespace

bool KivAbilityLasers::init(KivHero* h) {
    if (!orb::Node::init()) return false;
    hero = h;
    dotRadius = kDotRadiusW * kW;
    dots.clear();
    dots.reserve(kDots);
    pulses.clear();
    pulses.reserve(kDots);
    flights.clear();
    flights.reserve(kDots);
    for (int i = 0; i < kDots; ++i) {
        const long a = lrand48();
        const int image = static_cast<int>(a % 3);
        auto dot = orb::Sprite::create();
        if (!dot) return false;
        dot->setTexture(Kiv::Textures::get(kDotImages[image]));
        addChild(dot.get(), image);
        if (orb::Texture* t = dot->getTexture()) t->setAliasTexParameters();
        const float w = dot->getContentSize().width;
        const float scale = w > 0 ? 2.0f * dotRadius / w : 1.0f;
        dot->setScale(scale);
        dot->setVisible(false);
        dot->setBlendFunc(orb::BlendFunc::INVERT);
        dots.push_back(dot.get());

        auto pulse =
            orb::repeatForever(orb::sequence({orb::scaleTo(kPulseSquashSec, scale, 0.5f * scale),
                                              orb::scaleTo(kPulseBackSec, scale, scale)}));
        pulse->setTag(kPulseTag);
        pulses.push_back(pulse);
        flights.push_back(orb::moveTo(kFlightSec, orb::Vec2()));
    }

    scripts.clear();
    scripts.reserve(kBeams * kDotsPerBeam);
    for (int k = 0; k < kBeams; ++k) {
        for (int i = 0; i < kDotsPerBeam; ++i) {
            orb::Sprite* d = dots[static_cast<size_t>(kDotsPerBeam * k + i)];
            scripts.push_back(orb::sequence({orb::delayTime(i * kDotEverySec),
                                             orb::callFunc([this, k, i] { fire(k, i); }),
                                             orb::delayTime(kFlightSec), orb::callFunc([d] {
                                                 d->stopActionByTag(kPulseTag);
                                                 d->setVisible(false);
                                             })}));
        }
    }
    ending = orb::sequence({orb::delayTime(kEndSec), orb::callFunc([this] { endAbility(); })});
    return true;
}

void KivAbilityLasers::run() {
    stopAllActions(); // nothing of an earlier run is still pending
    for (orb::Sprite* d : dots) {
        d->stopAllActions();
        d->setVisible(false);
        d->setPosition(orb::Vec2());
        d->setScale(d->getScaleX()); // a pulse stopped half way
    }
    for (size_t n = 0; n < scripts.size(); ++n)
        dots[n]->runAction(scripts[n].get());
    runAction(ending.get());
}

void KivAbilityLasers::fire(int beam, int index) {
    const size_t n = static_cast<size_t>(kDotsPerBeam * beam + index);
    orb::Sprite* d = dots[n];
    d->setPosition(orb::Vec2());
    d->setVisible(true);
    const orb::Vec2 toShip = hero ? hero->getPosition() - getPositionBoss() : orb::Vec2();
    const double theta = std::atan2(toShip.y, toShip.x) + (beam / 4.0) * 2.0 * kPi;
    d->setRotation(static_cast<float>(90.0 - theta * 180.0 / kPi));
    const float designH = orb::Director::getInstance()->getDesignResolutionSize().height;
    const double h = designH > 0 ? designH : Kiv::kHd; // before a design resolution is set
    orb::setMoveTarget(flights[n].get(), orb::Vec2(static_cast<float>(h * std::cos(theta)),
                                                   static_cast<float>(h * std::sin(theta))));
    d->runAction(flights[n].get());
    d->runAction(pulses[n].get());
}

bool KivAbilityLasers::isHit() {
    if (!hero) return false;
    const orb::Vec2 s = hero->getPosition() - getPositionBoss();
    const float reach = hero->getCollisionRadius() + dotRadius;
    for (const orb::Sprite* d : dots) {
        const orb::Vec2 v = d->getPosition() - s;
        if (v.x * v.x + v.y * v.y < reach * reach) return true;
    }
    return false;
}

KivAbility::Touch KivAbilityLasers::touchAt(orb::Vec2 shipPos) const {
    if (!hero) return Touch::None;
    const orb::Vec2 s = shipPos - getPositionBoss();
    const float reach = hero->getCollisionRadius() + dotRadius;
    for (const orb::Sprite* d : dots) {
        const orb::Vec2 v = d->getPosition() - s;
        if (v.x * v.x + v.y * v.y < reach * reach) return Touch::Now;
    }
    return Touch::None;
}
