// KivAbilityAim: the marks' show / arm / hide sequence and the three patterns.
//
// Every lrand48() draw happens where the pattern needs it, in this order: the mode at run();
// then the series length (modes 0, 1) or the ring count (mode 2) at run(); then, in mode 1,
// one draw per mark as it is shown (two more when it goes to a random orbit point), and in
// mode 2 one draw per ring as it starts. Explosion sounds draw too (through the sound table),
// so the order in game time matters, not only the count.
#include "boss/KivAbilityAim.h"

#include "core/KivHero.h"
#include "data/Design.h"
#include "data/KivGameSounds.h"
#include "data/Textures.h"

#include "scene/Action.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {
using Kiv::kW;
constexpr float kDefaultOrbitW = 0.45f; // the game's orbit, when no ship is given
constexpr float kPiF = std::numbers::pi_v<float>;
} // namespace

// --- one mark ------------------------------------------------------------------------------

orb::RefPtr<KivAbilityAim::Aim> KivAbilityAim::Aim::create() { return orb::createWithInit<Aim>(); }

bool KivAbilityAim::Aim::init() {
    if (!orb::Sprite::init()) return false;
    armed = false;
    // A missing image leaves an empty sprite (the cache has said so); the mark still works.
    setTexture(Kiv::Textures::get(Kiv::Textures::ID::Aim));
    setVisible(false);
    setColor(aimColor);
    orb::IntervalPtr on = orb::tintTo(0, aimColor);
    orb::IntervalPtr off = orb::tintTo(0, dimColor);
    tintOn = on.get();
    tintOff = off.get();
    blinks = orb::repeat(orb::sequence({on, off}), 3);
    turn = orb::rotateBy(0, kTurnDeg);
    orb::IntervalPtr wait = orb::delayTime(0);
    orb::IntervalPtr window = orb::delayTime(0);
    untilArmed = wait.get();
    whileArmed = window.get();
    life =
        orb::sequence({wait, orb::callFunc([this] { armed = true; }), window, orb::callFunc([this] {
                           armed = false;
                           setVisible(false);
                       })});
    return true;
}

void KivAbilityAim::Aim::showAim(orb::Vec2 p, float size, float durationSec, float tailSec) {
    const float w = getContentSize().width;
    if (w > 0) setScale(2.0f * size / w);
    setPosition(p);
    setVisible(true);

    const double third = durationSec / 3.0;
    orb::setDuration(tintOn, third);
    orb::setDuration(tintOff, third);
    runAction(blinks.get());
    setRotation(0);
    orb::setDuration(turn.get(), durationSec);
    runAction(turn.get());
    orb::setDuration(untilArmed, durationSec + tailSec * kArmedAfterTail);
    orb::setDuration(whileArmed, tailSec * (1.0f - kArmedAfterTail));
    runAction(life.get());
}

void KivAbilityAim::Aim::reset() {
    stopAllActions();
    armed = false;
    setVisible(false);
    setColor(aimColor);
}

// --- the ability ---------------------------------------------------------------------------

bool KivAbilityAim::init(KivHero* h) {
    if (!orb::Node::init()) return false;
    hero = h;
    aimSize = kW * 0.1f * 0.7f;
    aims.clear();
    aims.reserve(kMarks);
    for (int i = 0; i < kMarks; ++i) {
        auto aim = Aim::create();
        if (!aim) return false;
        addChild(aim.get());
        aims.push_back(aim.get());
    }
    // The longest series has 12 marks.
    seriesMarks.clear();
    for (int j = 0; j < 12; ++j) {
        seriesMarks.push_back(orb::sequence(
            {orb::delayTime(j * kSeriesStepSec), orb::callFunc([this, j] { showSeriesMark(j); }),
             orb::delayTime(kSeriesMarkSec), orb::callFunc([this, j] {
                 makeBoom(aims[j]->getPosition(), kSeriesBoomSize, true);
             })}));
    }
    orb::IntervalPtr endWait = orb::delayTime(0);
    seriesEndWait = endWait.get();
    seriesEnd = orb::sequence({endWait, orb::callFunc([this] { endAbility(); })});
    for (int w = 3; w <= 4; ++w) {
        std::vector<orb::ActionPtr> steps;
        for (int k = 0; k < w; ++k) {
            steps.push_back(orb::callFunc([this] { showRing(); }));
            steps.push_back(orb::delayTime(kRingEverySec));
        }
        steps.push_back(orb::callFunc([this] { endAbility(); }));
        rings[w - 3] = orb::sequence(std::move(steps));
    }
    ringBoom = orb::sequence({orb::delayTime(kRingMarkSec), orb::callFunc([this] {
                                  for (int i = 0; i < kRingMarks; ++i)
                                      makeBoom(aims[i]->getPosition(), kRingBoomSize, false);
                                  KivGameSounds::getInstance()->play("boom");
                              })});
    return true;
}

float KivAbilityAim::orbitRadius() const {
    return hero ? hero->getOrbitRadius() : kW * kDefaultOrbitW;
}

orb::Vec2 KivAbilityAim::shipInAbility() const {
    if (!hero) return orb::Vec2(0, orbitRadius());
    return hero->getPosition() - getPositionBoss();
}

void KivAbilityAim::run() {
    stopAllActions();
    for (Aim* aim : aims)
        aim->reset();

    mode = static_cast<int>(lrand48() % 3);
    if (mode == 2)
        runRings();
    else
        runSeries();
}

void KivAbilityAim::runSeries() {
    const int n = static_cast<int>(lrand48() % 4) + 9;
    for (int j = 0; j < n; ++j)
        runAction(seriesMarks[size_t(j)].get());
    orb::setDuration(seriesEndWait, n * kSeriesStepSec + kSeriesEndSec);
    runAction(seriesEnd.get());
}

void KivAbilityAim::showSeriesMark(int j) {
    KivGameSounds::getInstance()->play("aim");
    orb::Vec2 target = shipInAbility();
    if (mode == 1 && lrand48() % 2 == 0) {
        const long x = lrand48();
        const long y = lrand48();
        // Never (0, 0): (k / 29 - 0.5) is zero for no whole k.
        const orb::Vec2 v(static_cast<float>(x % 30) / 29.0f - 0.5f,
                          static_cast<float>(y % 30) / 29.0f - 0.5f);
        target = v.normalized() * orbitRadius();
    }
    aims[j]->showAim(target, aimSize, kSeriesMarkSec, kTailSec);
}

void KivAbilityAim::runRings() {
    const int w = static_cast<int>(lrand48() % 2) + 3;
    runAction(rings[w - 3].get());
}

void KivAbilityAim::showRing() {
    KivGameSounds::getInstance()->play("aim");
    const float psi = (static_cast<float>(lrand48() % 10) / 9.0f) * kPiF;
    const float r = orbitRadius();
    for (int i = 0; i < kRingMarks; ++i) {
        const float theta = static_cast<float>(i) * 2.0f * kPiF / kRingMarks + psi;
        aims[i]->showAim(orb::Vec2(r * std::cos(theta), r * std::sin(theta)), aimSize, kRingMarkSec,
                         kTailSec);
    }
    runAction(ringBoom.get());
}

bool KivAbilityAim::isHit() {
    if (!hero) return false;
    const orb::Vec2 s = shipInAbility();
    const float reach = aimSize + hero->getCollisionRadius();
    for (const Aim* aim : aims) {
        if (aim->isArmed() && s.distance(aim->getPosition()) <= reach) return true;
    }
    return false;
}

KivAbility::Touch KivAbilityAim::touchAt(orb::Vec2 shipPos) const {
    if (!hero) return Touch::None;
    const orb::Vec2 s = shipPos - getPositionBoss();
    const float reach = aimSize + hero->getCollisionRadius();
    Touch touch = Touch::None;
    for (const Aim* aim : aims) {
        if (s.distance(aim->getPosition()) > reach) continue;
        if (aim->isArmed()) return Touch::Now;
        if (aim->isVisible()) touch = Touch::Warned;
    }
    return touch;
}
