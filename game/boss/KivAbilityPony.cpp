// KivAbilityPony: target choice, the launch and burst sequences, the debris star and its hit
// test.
//
// Random draws, in order: the target directions at the start of a run (until enough distinct
// points are held), then for every piece of a burst its start rotation, its number of turns and
// its turning direction. Points are computed in single precision on purpose: the sine of 2 pi is
// then not exactly 0, so directions 0 and 8 are two different points on the positive x axis.
#include "boss/KivAbilityPony.h"

#include "core/KivHero.h"
#include "data/Design.h"
#include "data/Func.h"
#include "data/GD.h"
#include "data/Textures.h"

#include "base/Log.h"
#include "platform/KivSkeleton.h"
#include "render/Sprite.h"
#include "scene/Action.h"
#include "skeleton/SkeletonFactory.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

namespace {
using Kiv::kH; // how far a piece flies
using Kiv::kW;
constexpr float kPiF = std::numbers::pi_v<float>;
constexpr float kPonyWidthW = 0.11f; // a pony's body is this many W wide
constexpr float kPieceRadiusW = 0.035f;
constexpr float kGrowShare = 0.3f;    // the pony grows in during this share of its run
constexpr float kFlyCycles = 2.0f;    // "fly" cycles during the run
constexpr float kBurstShare = 0.3f;   // of the boom: explosion to debris
constexpr float kHideShare = 0.6f;    // of the boom: debris to hiding the pony
constexpr float kFadeInShare = 0.08f; // of the flight: a piece fades in
constexpr int kDirections = 9;        // j = 0 .. 8, 45 degrees apart (0 and 8 coincide)
constexpr long kMinTurns = 3;         // a piece turns 3 to 9 times in flight
constexpr long kTurnChoices = 7;

// Fades in `name` with the usual arguments and makes `passes` passes last `sec` in all.
void playFor(orb::skeleton::ArmatureDisplay* display, const char* name, int passes, float sec) {
    if (!display) return;
    orb::skeleton::AnimationState* state = Kiv::Skeleton::fadeIn(*display, name);
    if (!state) return;
    state->setPlayTimes(passes);
    state->setTimeScale(state->getTotalTime() / (sec / static_cast<float>(passes)));
}
} // namespace

KivAbilityPony::KivAbilityPony() : factory(std::make_unique<orb::skeleton::SkeletonFactory>()) {}
KivAbilityPony::~KivAbilityPony() = default;

int KivAbilityPony::ponyCountForLevel(int level) {
    return level >= kManyPoniesLevel ? kPonyCount : kPonyCount - 1;
}

bool KivAbilityPony::init(KivHero* h) {
    if (!orb::Node::init()) return false;
    hero = h;
    const bool haveArt =
        Kiv::Skeleton::loadArt(*factory, "pony/Pony_ske.json", "pony/Pony_tex.json");
    pieceRadius = kPieceRadiusW * kW;

    orb::Texture* drel = Kiv::Textures::get(Kiv::Textures::ID::Drel);
    for (Pony& pony : ponies) {
        const Kiv::Skeleton::Display built = Kiv::Skeleton::buildOrStandIn(
            *factory, haveArt, "PONY", "pony skeleton", "ponies are plain nodes");
        orb::Node* display = built.node.get();
        if (built.armature) {
            const float w = Kiv::Skeleton::slotSpriteSize(*built.armature, "body").width;
            if (w > 0) ponyScale = kPonyWidthW * kW / w;
            display->setScale(ponyScale);
        }
        display->setVisible(false);
        addChild(display);
        pony.display = display;
        pony.armature = built.armature;

        for (orb::Sprite*& piece : pony.debris) {
            orb::RefPtr<orb::Sprite> sprite =
                drel ? orb::Sprite::createWithTexture(drel) : orb::Sprite::create();
            if (drel && drel->getPixelsWide() > 0)
                sprite->setScale(2.0f * pieceRadius / static_cast<float>(drel->getPixelsWide()));
            sprite->setVisible(false);
            addChild(sprite.get());
            piece = sprite.get();
        }
        buildActions(static_cast<int>(&pony - ponies.data()));
    }
    for (int n = 1; n <= kPonyCount; ++n) {
        std::vector<orb::ActionPtr> steps;
        for (int i = 0; i < n; ++i) {
            steps.push_back(orb::callFunc([this, i] { startPony(i, targets[size_t(i)]); }));
            steps.push_back(orb::delayTime(kLaunchGapSec));
        }
        steps.push_back(orb::delayTime(kTailSec));
        steps.push_back(orb::callFunc([this] { endAbility(); }));
        launches[size_t(n - 1)] = orb::sequence(std::move(steps));
    }
    return true;
}

void KivAbilityPony::buildActions(int index) {
    Pony& pony = ponies[index];
    pony.run = orb::moveTo(kRunSec, orb::Vec2());
    orb::IntervalPtr growScale = orb::scaleTo(kRunSec * kGrowShare, ponyScale, ponyScale);
    pony.growScale = growScale.get();
    pony.grow = orb::eased(growScale, orb::Ease::BounceOut);
    pony.steps = orb::sequence({
        orb::delayTime(kRunSec),
        orb::callFunc([this, index] { playFor(ponies[index].armature, "boom", 1, kBoomSec); }),
        orb::delayTime(kBoomSec),
        orb::callFunc(
            [this, index] { makeBoom(ponies[index].display->getPosition(), kBoomSize, true); }),
        orb::delayTime(kBoomSec * kBurstShare),
        orb::callFunc([this, index] { throwDebris(ponies[index]); }),
        orb::delayTime(kBoomSec * kHideShare),
        orb::callFunc([this, index] { ponies[index].display->setVisible(false); }),
        orb::delayTime(kDebrisFlightSec),
        orb::callFunc([this, index] {
            for (orb::Sprite* piece : ponies[index].debris)
                piece->setVisible(false);
        }),
    });
    for (int k = 0; k < kDebrisCount; ++k) {
        orb::IntervalPtr move = orb::moveTo(kDebrisFlightSec, orb::Vec2());
        orb::IntervalPtr spin = orb::rotateBy(kDebrisFlightSec, 0.0f);
        pony.flightMoves[k] = move.get();
        pony.flightSpins[k] = spin.get();
        pony.flights[k] = orb::spawn({orb::fadeTo(kDebrisFlightSec * kFadeInShare, 255),
                                      orb::eased(move, orb::Ease::SineIn), spin});
    }
}

void KivAbilityPony::run() {
    // Back to the starting state: nothing pending, every display and piece hidden at the centre.
    stopAllActions();
    for (Pony& pony : ponies) {
        pony.display->stopAllActions();
        pony.display->setVisible(false);
        pony.display->setPosition(orb::Vec2());
        for (orb::Sprite* piece : pony.debris) {
            piece->stopAllActions();
            piece->setVisible(false);
            piece->setPosition(orb::Vec2());
        }
    }

    const int n = ponyCountForLevel(Kiv::GD::Shared::getInstance()->getStatic().level);
    const float radius = hero ? hero->getOrbitRadius() : 0.0f;
    targets.fill(orb::Vec2());
    int held = 0;
    while (held < n) {
        const long j = lrand48() % kDirections;
        const float angle = static_cast<float>(j) * kPiF / 4.0f;
        const orb::Vec2 p(radius * std::cos(angle), radius * std::sin(angle));
        bool taken = false;
        for (int i = 0; i < held; ++i)
            taken = taken || (targets[i].x == p.x && targets[i].y == p.y);
        if (!taken) targets[held++] = p;
    }

    runAction(launches[size_t(std::clamp(n, 1, kPonyCount) - 1)].get());
}

void KivAbilityPony::startPony(int index, orb::Vec2 target) {
    Pony& pony = ponies[index];
    orb::Node* display = pony.display;
    display->setPosition(orb::Vec2());
    display->setVisible(true);
    display->stopAllActions();
    orb::setMoveTarget(pony.run.get(), target);
    display->runAction(pony.run.get());

    // The art faces left; mirrored vertically when heading into the left half so it stays upright.
    const float thetaDeg = std::atan2(target.y, target.x) * 180.0f / kPiF;
    const float r = Kiv::Func::getNormalizedDegreeAngle_0_360(180.0f - thetaDeg);
    display->setRotation(r);
    const float s = (r > 270.0f || r < 90.0f) ? 1.0f : -1.0f;
    display->setScale(0.0f);
    orb::setScaleTarget(pony.growScale, ponyScale, s * ponyScale);
    display->runAction(pony.grow.get());
    playFor(pony.armature, "fly", static_cast<int>(kFlyCycles), kRunSec);

    runAction(pony.steps.get());
}

void KivAbilityPony::throwDebris(Pony& pony) {
    const orb::Vec2 q = pony.display->getPosition();
    for (int k = 0; k < kDebrisCount; ++k) {
        orb::Sprite* piece = pony.debris[k];
        piece->setPosition(q);
        piece->setVisible(true);
        piece->setOpacity(0);
        piece->setRotation(static_cast<float>(lrand48() % 360));
        const float a = 2.0f * kPiF * static_cast<float>(k) / static_cast<float>(kDebrisCount);
        const orb::Vec2 target = q + orb::Vec2(kH * std::cos(a), kH * std::sin(a));
        const long turns = lrand48() % kTurnChoices + kMinTurns;
        const float direction = (lrand48() & 1) ? -1.0f : 1.0f;
        piece->stopAllActions();
        orb::setMoveTarget(pony.flightMoves[k], target);
        orb::setRotateTarget(pony.flightSpins[k], static_cast<float>(turns) * 360.0f * direction);
        piece->runAction(pony.flights[k].get());
    }
}

bool KivAbilityPony::isHit() {
    if (!hero) return false;
    const orb::Vec2 boss = getPositionBoss();
    const orb::Vec2 ship = hero->getPosition();
    const float reach = hero->getCollisionRadius() + pieceRadius;
    // Every piece of every pony, hidden or not: resting pieces lie at the boss centre or far
    // beyond the orbit, so only flying ones can touch the ship.
    for (const Pony& pony : ponies) {
        for (const orb::Sprite* piece : pony.debris) {
            if ((piece->getPosition() + boss).distance(ship) <= reach) return true;
        }
    }
    return false;
}

KivAbility::Touch KivAbilityPony::touchAt(orb::Vec2 shipPos) const {
    if (!hero) return Touch::None;
    const orb::Vec2 boss = getPositionBoss();
    const float reach = hero->getCollisionRadius() + pieceRadius;
    for (const Pony& pony : ponies) {
        for (const orb::Sprite* piece : pony.debris) {
            if ((piece->getPosition() + boss).distance(shipPos) <= reach) return Touch::Now;
        }
    }
    return Touch::None;
}
