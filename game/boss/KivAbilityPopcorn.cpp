// KivAbilityPopcorn: the paw's entrance, slaps and withdrawal, the popcorn grid and its fall, and
// the popcorn hit test.
//
// Random draws, in order, all at the launch 1.2 s into a run: first the column of every planned
// slot (drawn again while an earlier slot of its row holds that column), then for every slot its
// fall shortening, its number of turns and its turning direction. The grid is anchored at the
// game layer's left edge, not at the boss, and every row falls at the same speed: the fall time
// of a row is its share of the distance the virtual row r covers in 16 s.
#include "boss/KivAbilityPopcorn.h"

#include "core/KivHero.h"
#include "data/Design.h"
#include "data/KivGameSounds.h"
#include "data/Textures.h"

#include "base/Log.h"
#include "platform/KivSkeleton.h"
#include "render/Sprite.h"
#include "scene/Action.h"
#include "scene/Director.h"
#include "skeleton/SkeletonFactory.h"

#include <cmath>
#include <cstdlib>

namespace {
using Kiv::kWd;
constexpr double kPawLengthW = 0.45;     // the paw's "paw" slot is drawn this tall
constexpr double kCellW = 0.15;          // column width of the grid
constexpr float kPopRadiusShare = 0.15f; // of a cell: a popcorn's collision radius
constexpr float kPawClearanceW = 0.1f;   // the paw rests this far above the visible top
constexpr float kRowsPerColumnFill = 3.5f;
constexpr float kStaggerShare = 0.25f; // of a cell: even rows shift right, odd rows left
constexpr long kShortenChoices = 5;    // a fall is shortened by 0 to 4 steps ...
constexpr float kShortenStep = 0.076f; // ... of 7.6 % each
constexpr long kTurnChoices = 10;      // a popcorn turns (m + 5) x 60 degrees, m in 0 .. 9
constexpr long kMinTurnSteps = 5;
constexpr float kTurnStepDeg = 60.0f;

} // namespace

KivAbilityPopcorn::KivAbilityPopcorn()
    : factory(std::make_unique<orb::skeleton::SkeletonFactory>()) {}
KivAbilityPopcorn::~KivAbilityPopcorn() = default;

KivAbilityPopcorn::Grid KivAbilityPopcorn::gridFor(float spanLength, float cell) {
    Grid g;
    if (!(cell > 0) || !(spanLength >= cell)) return g;
    g.columns = static_cast<int>(spanLength / cell);
    g.rows = static_cast<int>(static_cast<float>(kPopcornCount / g.columns) * kRowsPerColumnFill);
    // More columns than popcorns leaves no row; the popcorn of a row needs distinct columns.
    if (g.rows < 1) return Grid{};
    g.perRow = kPopcornCount / g.rows;
    if (g.perRow > g.columns) g.perRow = g.columns;
    return g;
}

bool KivAbilityPopcorn::init(KivHero* h) {
    if (!orb::Node::init()) return false;
    hero = h;
    const bool haveArt = Kiv::Skeleton::loadArt(*factory, "paw/Paw_ske.json", "paw/Paw_tex.json");

    pawLength = static_cast<float>(kPawLengthW * kWd);
    const Kiv::Skeleton::Display built = Kiv::Skeleton::buildOrStandIn(
        *factory, haveArt, "PAW", "paw skeleton", "the paw is a plain node");
    if (built.armature) {
        const float height = Kiv::Skeleton::slotSpriteSize(*built.armature, "paw").height;
        if (height > 0) built.armature->setScale(pawLength / height);
    }
    built.node->setVisible(false);
    built.node->setRotation(180.0f); // the art reaches up; the paw comes down from the top
    addChild(built.node.get());
    paw = built.node.get();
    armature = built.armature;

    cellSize = static_cast<float>(kCellW * kWd);
    popRadius = kPopRadiusShare * cellSize;
    span = 2.0f * (hero ? hero->getOrbitRadius() : 0.0f);

    orb::Texture* texture = Kiv::Textures::get(Kiv::Textures::ID::Popcorn);
    for (orb::Sprite*& popcorn : popcorns) {
        orb::RefPtr<orb::Sprite> sprite =
            texture ? orb::Sprite::createWithTexture(texture) : orb::Sprite::create();
        // The collision circle passes through the corners of the square image.
        const float width = sprite->getContentSize().width;
        if (width > 0) sprite->setScale(2.0f * popRadius / std::sqrt(2.0f) / width);
        sprite->setVisible(false);
        addChild(sprite.get());
        popcorn = sprite.get();
    }
    pawIn = orb::moveTo(kPawInSec, orb::Vec2(0, 0));
    orb::IntervalPtr outTo = orb::moveTo(kPawOutSec, orb::Vec2(0, 0));
    pawOutTo = outTo.get();
    pawOut = orb::eased(outTo, orb::Ease::SineIn);
    slaps = orb::repeat(orb::sequence({orb::delayTime(kSlapHitSec), orb::callFunc([this] {
                                           shakeGame(kSlapForce, kSlapShakeSec);
                                           KivGameSounds::getInstance()->play("bit_cat");
                                       }),
                                       orb::delayTime(kSlapSec - kSlapHitSec)}),
                        kSlapCount);
    launchAndEnd =
        orb::sequence({orb::delayTime(kLaunchSec), orb::callFunc([this] { launch(halfHeight); }),
                       orb::delayTime(kFallSec), orb::callFunc([this] {
                           for (orb::Sprite* popcorn : popcorns)
                               popcorn->setVisible(false);
                           paw->setVisible(false);
                           endAbility();
                       })});
    withdraw = orb::sequence({orb::delayTime(kPawOutAtSec), orb::callFunc([this] {
                                  if (armature) armature->getAnimation()->stop("hit");
                                  paw->runAction(pawOut.get());
                              })});
    for (size_t i = 0; i < falls.size(); ++i) {
        orb::IntervalPtr move = orb::moveTo(0, orb::Vec2(0, 0));
        orb::IntervalPtr turn = orb::rotateBy(0, 0);
        fallMoves[i] = move.get();
        fallTurns[i] = turn.get();
        falls[i] = orb::spawn({move, turn});
    }
    return true;
}

void KivAbilityPopcorn::run() {
    stopAllActions();
    for (orb::Sprite* popcorn : popcorns) {
        popcorn->stopAllActions();
        popcorn->setVisible(false);
    }

    const float a = orb::Director::getInstance()->getVisibleSize().height * 0.5f;
    const orb::Vec2 start(0.0f, a + pawLength + kPawClearanceW * static_cast<float>(kWd));
    const orb::Vec2 rest(0.0f, a + kPawClearanceW * static_cast<float>(kWd));
    grid = gridFor(span, cellSize);

    paw->stopAllActions();
    paw->setPosition(start);
    paw->setVisible(true);
    if (armature) {
        orb::skeleton::AnimationState* state = Kiv::Skeleton::fadeIn(*armature, "hit");
        if (state) state->setTimeScale(state->getTotalTime() / kSlapSec);
    }
    orb::setMoveTarget(pawIn.get(), rest);
    paw->runAction(pawIn.get());

    halfHeight = a;
    orb::setMoveTarget(pawOutTo, start);
    runAction(slaps.get());
    runAction(launchAndEnd.get());
    runAction(withdraw.get());
}

void KivAbilityPopcorn::launch(float a) {
    const int k = grid.perRow;
    const int count = grid.count();
    if (count <= 0) return;

    std::array<int, kPopcornCount> column{};
    for (int i = 0; i < count; ++i) {
        const int rowStart = (i / k) * k;
        bool taken = true;
        while (taken) {
            column[i] = static_cast<int>(lrand48() % grid.columns);
            taken = false;
            for (int j = rowStart; j < i; ++j)
                taken = taken || column[j] == column[i];
        }
    }

    const float yEnd = -kEndLineShare * a;
    const float yTop = a + kRowGapShare * cellSize * static_cast<float>(grid.rows);
    const float bossX = getPositionBoss().x;
    for (int i = 0; i < count; ++i) {
        const int q = i / k;
        const float stagger = (q % 2 == 0 ? kStaggerShare : -kStaggerShare) * cellSize;
        const float x = static_cast<float>(column[i]) * cellSize + 0.5f * cellSize + stagger +
                        2.0f * popRadius - bossX;
        const float yStart = a + kRowGapShare * cellSize * static_cast<float>(q);
        float t = kFallSec * std::fabs(yStart - yEnd) / std::fabs(yEnd - yTop);
        t = t - static_cast<float>(lrand48() % kShortenChoices) * kShortenStep * t;
        const long m = lrand48() % kTurnChoices;
        const float s = (lrand48() & 1) ? -1.0f : 1.0f;

        orb::Sprite* popcorn = popcorns[i];
        popcorn->setPosition(orb::Vec2(x, yStart));
        popcorn->setRotation(0.0f);
        popcorn->setVisible(true);
        orb::setDuration(fallMoves[size_t(i)], t);
        orb::setMoveTarget(fallMoves[size_t(i)], orb::Vec2(x, yEnd));
        orb::setDuration(fallTurns[size_t(i)], t);
        orb::setRotateTarget(fallTurns[size_t(i)],
                             s * static_cast<float>(m + kMinTurnSteps) * kTurnStepDeg);
        popcorn->runAction(falls[size_t(i)].get());
    }
}

bool KivAbilityPopcorn::isHit() {
    if (!hero) return false;
    const orb::Vec2 boss = getPositionBoss();
    const orb::Vec2 ship = hero->getPosition();
    const float reach = popRadius + hero->getCollisionRadius();
    // Every popcorn, shown or not: unlaunched ones rest at the boss centre and finished ones
    // below the screen, both out of the ship's reach.
    for (const orb::Sprite* popcorn : popcorns) {
        if ((popcorn->getPosition() + boss).distance(ship) < reach) return true;
    }
    return false;
}

KivAbility::Touch KivAbilityPopcorn::touchAt(orb::Vec2 shipPos) const {
    if (!hero) return Touch::None;
    const orb::Vec2 boss = getPositionBoss();
    const float reach = popRadius + hero->getCollisionRadius();
    for (const orb::Sprite* popcorn : popcorns) {
        if ((popcorn->getPosition() + boss).distance(shipPos) < reach) return Touch::Now;
    }
    return Touch::None;
}
