// KivAbilityCat: lanes, directions, the peek-and-sprint sequences and the body-box hit test.
//
// Random draws, in order: the orientation, the head-start direction, then per lane its flip
// draw, its head start (only in lanes running the head-start direction), its sprint shortening
// and its hop time. Lanes alternate in direction, except that up to two lanes (usually the first
// ones) break the alternation. Lane and edge positions are worked out in the game layer and
// moved into the ability's coordinates (origin at the boss centre).
#include "boss/KivAbilityCat.h"

#include "core/KivHero.h"
#include "data/Design.h"
#include "data/Func.h"
#include "data/KivGameSounds.h"

#include "base/Log.h"
#include "platform/KivSkeleton.h"
#include "render/Sprite.h"
#include "scene/Action.h"
#include "scene/Director.h"
#include "skeleton/SkeletonFactory.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {
using Kiv::kW;
constexpr double kPiD = std::numbers::pi;
constexpr float kHeadStartShare = 0.12f; // of T: the most a head start can be
constexpr float kShortenShare = 0.2f;    // of T: the most a sprint can be shortened
constexpr float kHopShare = 0.4f;        // of the body length: how far a cat peeks in
constexpr int kFlipOdds = 9;             // a flip draw of 0 keeps the alternation
constexpr int kMostFlips = 2;            // lanes that may break the alternation per run

} // namespace

KivAbilityCat::KivAbilityCat() : factory(std::make_unique<orb::skeleton::SkeletonFactory>()) {}
KivAbilityCat::~KivAbilityCat() = default;

bool KivAbilityCat::init(KivHero* h) {
    if (!orb::Node::init()) return false;
    hero = h;
    const bool haveArt = Kiv::Skeleton::loadArt(*factory, "cat/Cat_ske.json", "cat/Cat_tex.json");

    for (int i = 0; i < kCatCount; ++i) {
        const Kiv::Skeleton::Display cat = Kiv::Skeleton::buildOrStandIn(
            *factory, haveArt, "CAT", "cat skeleton", "cats are plain nodes");
        addChild(cat.node.get());
        cats[i] = cat.node.get();
        armatures[i] = cat.armature;
    }

    // The body art sets the lane width (W / 7) and, at the same scale, the cat's length.
    orb::Size body;
    if (armatures[0]) body = Kiv::Skeleton::slotSpriteSize(*armatures[0], "cat_body");
    if (body.width <= 0 || body.height <= 0) body = orb::Size(1.0f, 2.0f); // no art: 1 x 2 lanes
    const float k = (kW / static_cast<float>(kCatCount)) / body.width;
    laneSize = orb::Size(body.width * k, body.height * k);
    bodySize = orb::Size(kBodyShare * laneSize.width, kBodyShare * laneSize.height);
    for (orb::Node* cat : cats) {
        cat->setScale(kBodyShare * k);
        cat->setVisible(false);
    }
    for (Run& r : runs) {
        orb::IntervalPtr hopTo = orb::moveTo(0, orb::Vec2(0, 0));
        orb::IntervalPtr hop = orb::eased(hopTo, orb::Ease::BounceOut);
        orb::IntervalPtr peek = orb::delayTime(0);
        orb::IntervalPtr sprintTo = orb::moveTo(0, orb::Vec2(0, 0));
        orb::IntervalPtr sprint = orb::eased(sprintTo, orb::Ease::SineInOut);
        r.hop = hop.get();
        r.hopTo = hopTo.get();
        r.peek = peek.get();
        r.sprint = sprint.get();
        r.sprintTo = sprintTo.get();
        r.all = orb::sequence({hop, peek, sprint, orb::hide()});
    }
    orb::IntervalPtr wait = orb::delayTime(0);
    endWait = wait.get();
    finish = orb::sequence({wait, orb::callFunc([this] { endAbility(); })});
    return true;
}

void KivAbilityCat::run() {
    stopAllActions();
    spent.fill(false);

    const orb::Director* director = orb::Director::getInstance();
    const orb::Vec2 origin = director->getVisibleOrigin();
    const orb::Size visible = director->getVisibleSize();
    const float designHeight = director->getDesignResolutionSize().height;
    const orb::Vec2 boss = getPositionBoss();

    const bool columns = lrand48() % 2 == 0;
    const float t = columns ? kColumnsSec : kRowsSec;
    const float length = laneSize.height;
    const float bottom = origin.y - length / 2, top = origin.y + visible.height + length / 2;
    const float left = origin.x - length / 2, right = origin.x + visible.width + length / 2;
    // Rows are centred on the design height as if the screen were as tall as it is wide.
    const float rowOffset = (designHeight - visible.width) / 2;
    const long headStartDirection = lrand48() & 1;
    const int passes = static_cast<int>(t / kFlyCycleSec + 1);

    int alternation = 0, flips = 0;
    for (int i = 0; i < kCatCount; ++i) {
        orb::Node* cat = cats[i];
        cat->setVisible(true);

        const long base = alternation % 2 == 0 ? 1 : 0;
        long direction = base;
        if (lrand48() % kFlipOdds != 0 && flips < kMostFlips) {
            direction = 1 - base;
            ++flips;
        } else {
            ++alternation;
        }

        const float g = laneSize.width;
        const float lane = g * static_cast<float>(i) + g * 0.5f;
        orb::Vec2 start, end;
        float rotation = 0;
        if (columns) {
            start = direction == 1 ? orb::Vec2(lane, bottom) : orb::Vec2(lane, top);
            end = direction == 1 ? orb::Vec2(lane, top) : orb::Vec2(lane, bottom);
            rotation = direction == 1 ? 0.0f : 180.0f;
        } else {
            const float y = lane + rowOffset;
            start = direction == 1 ? orb::Vec2(right, y) : orb::Vec2(left, y);
            end = direction == 1 ? orb::Vec2(left, y) : orb::Vec2(right, y);
            rotation = direction == 1 ? -90.0f : 90.0f;
        }
        start = start - boss;
        end = end - boss;
        cat->stopAllActions();
        cat->setPosition(start);
        cat->setRotation(rotation);

        if (orb::skeleton::ArmatureDisplay* armature = armatures[i]) {
            orb::skeleton::AnimationState* state = Kiv::Skeleton::fadeIn(*armature, "fly");
            if (state) {
                state->setTimeScale(state->getTotalTime() / kFlyCycleSec);
                state->setPlayTimes(passes);
            }
        }

        float headStart = 0;
        if (direction == headStartDirection)
            headStart = static_cast<float>(lrand48() % 10) / 9.0f * t * kHeadStartShare;
        const long shorten = lrand48();
        const float hopSec = kPeekSec * (0.2f + 0.5f * static_cast<float>(lrand48() % 15) / 14.0f);
        const orb::Vec2 hop = start + (end - start).normalized() * (kHopShare * bodySize.height);
        const float sprintSec =
            t - headStart - static_cast<float>(shorten % 10) / 9.0f * t * kShortenShare;
        Run& r = runs[size_t(i)];
        orb::setDuration(r.hop, hopSec);
        orb::setMoveTarget(r.hopTo, hop);
        orb::setDuration(r.peek, kPeekSec - hopSec);
        orb::setDuration(r.sprint, sprintSec);
        orb::setMoveTarget(r.sprintTo, end);
        cat->runAction(r.all.get());
    }

    orb::setDuration(endWait, t);
    runAction(finish.get());
    KivGameSounds::getInstance()->play("meow");
}

std::array<orb::Vec2, 4> KivAbilityCat::hitBox(int index) const {
    const orb::Node* cat = cats[index];
    const orb::Vec2 p = cat->getPosition() + getPositionBoss();
    const double bw = bodySize.width, bh = bodySize.height;
    const double corners[4][2] = {
        {-bw / 2, -bh / 2}, {-bw / 2, bh / 2}, {bw / 2, bh / 2}, {bw / 2, -bh / 2}};
    // A quarter turn further than the display: the box lies across the cat's path.
    const double a = (static_cast<double>(cat->getRotation()) + 90.0) * kPiD / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    std::array<orb::Vec2, 4> box;
    for (int k = 0; k < 4; ++k) {
        const double x = corners[k][0], y = corners[k][1];
        box[k] = orb::Vec2(static_cast<float>(x * c + y * s + p.x),
                           static_cast<float>(y * c - x * s + p.y));
    }
    return box;
}

bool KivAbilityCat::isHit() {
    if (!hero) return false;
    // Visible or not (a cat runs on hidden past the end of the attack), in list order; a cat
    // that already hit is out until the next run.
    for (int i = 0; i < kCatCount; ++i) {
        if (spent[i]) continue;
        const std::array<orb::Vec2, 4> box = hitBox(i);
        if (!Kiv::Func::isIntersectCirclePolygon(hero->getPosition(), hero->getCollisionRadius(),
                                                 box.data(), 4))
            continue;
        spent[i] = true;
        cats[i]->setVisible(false);
        makeBoom(cats[i]->getPosition(), kBoomSize, true);
        return true;
    }
    return false;
}

KivAbility::Touch KivAbilityCat::touchAt(orb::Vec2 shipPos) const {
    if (!hero) return Touch::None;
    for (int i = 0; i < kCatCount; ++i) {
        if (spent[i]) continue;
        const std::array<orb::Vec2, 4> box = hitBox(i);
        if (Kiv::Func::isIntersectCirclePolygon(shipPos, hero->getCollisionRadius(), box.data(), 4))
            return Touch::Now;
    }
    return Touch::None;
}
