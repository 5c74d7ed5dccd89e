// KivAbilitySuperExplosionWithShield: the beam's start direction, the warning and rage sequences,
// the ring cadence and the sector hit test.
//
// Random draws, in order: at `run()` the side of the beam's start (60 degrees either way), then
// at the start of the rage the sweep's direction, one draw that is discarded, and how much less
// than 370 degrees the sweep turns. The beam's start mirrors the ship's direction about the
// vertical (its axis starts at -(ship angle) -/+ 60 degrees), so a standing ship is rarely safe.
// The ability node and the beam turn together: the hit test reads the node's rotation.
#include "boss/KivAbilitySuperExplosionWithShield.h"

#include "arena/Pancake.h"
#include "core/KivHero.h"
#include "data/Design.h"
#include "data/Func.h"
#include "data/GD.h"
#include "data/Settings.h"
#include "data/Textures.h"

#include "render/BlendFunc.h"
#include "render/Sprite.h"
#include "scene/Action.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {
using Kiv::kW;
constexpr float kDefaultOrbitW = 0.45f; // the game's orbit, used without a ship
constexpr float kRingWidthW = 0.2f;     // a ring's border at its start
constexpr float kReachShare = 1.25f;    // of the orbit radius: rings and beam end beyond it
constexpr int kRingSegments = 56;
constexpr float kRadToDeg = 180.0f / std::numbers::pi_v<float>;

// The direction of `v` in degrees, normalised into [0, 360].
float directionDeg(orb::Vec2 v) {
    return Kiv::Func::getNormalizedDegreeAngle_0_360(std::atan2(v.y, v.x) * kRadToDeg);
}
} // namespace

KivAbilitySuperExplosionWithShield::KivAbilitySuperExplosionWithShield() = default;
KivAbilitySuperExplosionWithShield::~KivAbilitySuperExplosionWithShield() = default;

bool KivAbilitySuperExplosionWithShield::init(KivHero* h) {
    if (!orb::Node::init()) return false;
    hero = h;
    active = false;
    const float orbit = hero ? hero->getOrbitRadius() : kDefaultOrbitW * kW;
    const float reach = kReachShare * orbit;

    const orb::Color4F red{1.0f, 0.0f, 0.0f, 1.0f};
    const orb::Color4F magenta{230.0f / 255.0f, 0.0f, 200.0f / 255.0f, 1.0f};
    for (Kiv::Other::Pancake*& ring : rings) {
        auto made = Kiv::Other::Pancake::create(kRingWidthW * kW, 0.0f, reach, red, magenta,
                                                kRingSec, kRingSegments, false, true);
        if (!made) return false;
        addChild(made.get());
        ring = made.get();
    }

    orb::Texture* texture = Kiv::Textures::get(Kiv::Textures::ID::Explosion);
    shieldBeam = texture ? orb::Sprite::createWithTexture(texture) : orb::Sprite::create();
    shieldBeam->setAnchorPoint(orb::Vec2(0.5f, 0.0f));
    const float height = shieldBeam->getContentSize().height;
    if (height > 0) shieldBeam->setScale(reach / height);
    shieldBeam->setVisible(false);
    // Inverts what lies beneath: the stripe reads on any background.
    shieldBeam->setBlendFunc({orb::blend::kOneMinusDstColor, orb::blend::kOneMinusSrcColor});

    timeline = orb::sequence({orb::callFunc([this] { warn(); }), orb::delayTime(kWarningSec),
                              orb::callFunc([this] { rage(); }), orb::delayTime(kRageSec),
                              orb::callFunc([this] {
                                  active = false;
                                  shieldBeam->setVisible(false);
                                  endAbility();
                              }),
                              orb::delayTime(kTailSec)});
    beamBlink = orb::eased(orb::blink(kWarningSec, kWarningBlinks), orb::Ease::ExponentialOut);
    Kiv::Other::Pancake* last = rings[kRingCount - 1];
    orb::IntervalPtr lastWait = orb::delayTime(0);
    lastRingWait = lastWait.get();
    lastRing = orb::sequence({lastWait, orb::callFunc([last] { last->run(); })});
    orb::IntervalPtr turn = orb::rotateBy(kRageSec, 0);
    orb::IntervalPtr beamTurn = orb::rotateBy(kRageSec, 0);
    sweepTurn = turn.get();
    beamSweepTurn = beamTurn.get();
    sectorSweep = orb::eased(turn, orb::Ease::QuadraticInOut);
    beamSweep = orb::eased(beamTurn, orb::Ease::QuadraticInOut);
    beamRise = orb::fadeTo(kBeamRiseSec, 255);
    // The rings' lengths are set once, above: their rolls are too.
    const float interval = rings[0]->duration / static_cast<float>(kRingCount);
    for (int i = 0; i < kRingCount; ++i) {
        Kiv::Other::Pancake* ring = rings[i];
        ringRolls[size_t(i)] = orb::sequence(
            {orb::delayTime(interval * static_cast<float>(i)),
             orb::repeat(orb::sequence({orb::callFunc([ring] { ring->run(); }),
                                        orb::delayTime(kRingGapShare * ring->duration)}),
                         static_cast<unsigned>(ringRepeats(i)))});
    }
    return true;
}

void KivAbilitySuperExplosionWithShield::run() {
    // The game layer: abilities node, boss, then the layer the boss lives in.
    orb::Node* abilities = getParent();
    orb::Node* boss = abilities ? abilities->getParent() : nullptr;
    orb::Node* layer = boss ? boss->getParent() : nullptr;
    if (layer && shieldBeam->getParent() != layer) {
        shieldBeam->removeFromParent();
        layer->addChild(shieldBeam.get(), kBeamZ);
        shieldBeam->setPosition(getPositionBoss());
    }

    const orb::Vec2 ship = hero ? hero->getPosition() - getPositionBoss() : orb::Vec2();
    const float theta = directionDeg(ship);
    const float rot = theta + 90.0f + ((lrand48() & 1) ? -kStartOffsetDeg : kStartOffsetDeg);

    stopAllActions();
    shieldBeam->stopAllActions();
    active = false;
    warning = false;
    setRotation(rot);
    shieldBeam->setRotation(rot);

    runAction(timeline.get());
}

void KivAbilitySuperExplosionWithShield::warn() {
    warning = true;
    // The warning's blinks are the attack's flashes: dimmed with reduced flashing.
    shieldBeam->setOpacity(Kiv::GD::Shared::getInstance()->getSettings().flashOpacity());
    shieldBeam->setVisible(true);
    shieldBeam->runAction(beamBlink.get());
    // The last ring rolls out so that it finishes exactly as the warning ends.
    orb::setDuration(lastRingWait, kWarningSec - rings[kRingCount - 1]->duration);
    runAction(lastRing.get());
}

void KivAbilitySuperExplosionWithShield::rage() {
    warning = false;
    active = true;
    const float s = (lrand48() & 1) ? -1.0f : 1.0f;
    lrand48(); // drawn and discarded: every later draw (the next attack's too) counts on it
    const long m = lrand48() % kSweepChoices;
    const float sweep = s * (kSweepDeg - static_cast<float>(m));
    orb::setRotateTarget(sweepTurn, sweep);
    orb::setRotateTarget(beamSweepTurn, sweep);
    runAction(sectorSweep.get());
    shieldBeam->runAction(beamSweep.get());
    // The standing beam is the danger and shows in full; a dimmed warning grows into it rather
    // than switching on at once.
    if (shieldBeam->getOpacity() < 255) shieldBeam->runAction(beamRise.get());

    for (const orb::ActionPtr& roll : ringRolls)
        runAction(roll.get());
}

int KivAbilitySuperExplosionWithShield::ringRepeats(int index) const {
    const float duration = rings[index]->duration;
    const float interval = rings[0]->duration / static_cast<float>(kRingCount);
    if (!(duration > 0)) return 0;
    const float n = (kRageSec - duration - interval * static_cast<float>(index)) / duration;
    return n > 0 ? static_cast<int>(n) : 0;
}

float KivAbilitySuperExplosionWithShield::beamAxisDeg() const {
    return Kiv::Func::getNormalizedDegreeAngle_0_360(-(getRotation() - 90.0f));
}

bool KivAbilitySuperExplosionWithShield::isInsideSector(float axisDeg, float shipDeg) {
    const float lo = std::min(axisDeg, shipDeg), hi = std::max(axisDeg, shipDeg);
    return std::fabs(axisDeg - shipDeg) <= kSafeHalfDeg ||
           std::fabs(lo + 360.0f - hi) <= kSafeHalfDeg;
}

bool KivAbilitySuperExplosionWithShield::isHit() {
    if (!active || !hero) return false;
    return !isInsideSector(beamAxisDeg(), directionDeg(hero->getPosition() - getPositionBoss()));
}

KivAbility::Touch KivAbilitySuperExplosionWithShield::touchAt(orb::Vec2 shipPos) const {
    if (!hero || !(active || warning)) return Touch::None;
    if (isInsideSector(beamAxisDeg(), directionDeg(shipPos - getPositionBoss())))
        return Touch::None;
    return active ? Touch::Now : Touch::Warned;
}
