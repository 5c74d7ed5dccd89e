// KivAbilityRockets: the four-rocket run and the rocket steps the rocket attacks share.
//
// Random draws, in order: at the start of a run one per rocket for its launch delay; then at
// each launch one for its top speed. The heading used to move in a frame is the one from before
// that frame's turn, so a rocket's path lags its nose by one frame, as intended. A rocket flying
// exactly away from the ship turns counter-clockwise, so that it does curve back.
#include "boss/KivAbilityRockets.h"

#include "core/KivHero.h"
#include "data/KivGameSounds.h"
#include "data/Textures.h"

#include "base/Log.h"
#include "platform/KivSkeleton.h"
#include "render/MotionStreak.h"
#include "render/Sprite.h"
#include "scene/Action.h"
#include "skeleton/SkeletonFactory.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {
constexpr float kW = 360.0f; // design width, the unit of every size
constexpr float kPiF = std::numbers::pi_v<float>;
constexpr long kJitterChoices = 5; // launch delay and top speed: 0 .. 4 steps

orb::Vec2 unit(orb::Vec2 v) {
    const float len = std::sqrt(v.x * v.x + v.y * v.y);
    return len > 0 ? orb::Vec2(v.x / len, v.y / len) : orb::Vec2();
}

} // namespace

KivAbilityRockets::KivAbilityRockets()
    : factory(std::make_unique<orb::skeleton::SkeletonFactory>()) {}
KivAbilityRockets::~KivAbilityRockets() = default;

// --- shared rocket steps -----------------------------------------------------------------------

bool KivAbilityRockets::loadArt(orb::skeleton::SkeletonFactory& f, const Look& look) {
    return Kiv::Skeleton::loadArt(f, look.skeleton, look.atlas);
}

KivAbilityRockets::Rocket KivAbilityRockets::buildRocket(KivAbility& owner,
                                                         orb::skeleton::SkeletonFactory& f,
                                                         bool haveArt, const Look& look,
                                                         float radius) {
    Rocket r;
    const Kiv::Skeleton::Display built = Kiv::Skeleton::buildOrStandIn(
        f, haveArt, "ROCKETS", look.skeleton, "rockets are plain nodes");
    orb::Node* display = built.node.get();
    float scale = 1.0f, bodyWidth = 2.0f * radius * 0.25f;
    if (built.armature) {
        const orb::Size size = Kiv::Skeleton::slotSpriteSize(*built.armature, "body_1");
        if (size.height > 0) {
            scale = 2.0f * radius / size.height;
            bodyWidth = size.width;
        }
    } else {
        display->setContentSize(orb::Size(bodyWidth, 2.0f * radius));
    }
    if (look.anchor) display->setAnchorPoint(*look.anchor);
    display->setScale(scale);
    display->setVisible(false);
    owner.addChild(display);
    r.display = display;
    r.armature = built.armature;

    orb::StreakDef def;
    def.fadeSec = look.trailFadeSec;
    def.minSegment = look.trailMinSegmentW * kW;
    def.strokeWidth = scale * bodyWidth * look.trailWidthShare;
    def.color = orb::Color3B(255, 255, 255);
    def.fastMode = look.trailFastMode;
    // Kept in the attack's space, where the rockets fly: a screen shake carries the whole trail.
    def.space = orb::StreakSpace::Parent;
    auto trail = orb::MotionStreak::create(def, Kiv::Textures::get(Kiv::Textures::ID::Egg));
    if (trail) {
        trail->setVisible(false);
        owner.addChild(trail.get(), -1);
        r.trail = trail.get();
    }
    return r;
}

void KivAbilityRockets::resetRocket(Rocket& r) {
    r.state = Done;
    r.dir = orb::Vec2();
    r.speed = 0;
    r.display->stopAllActions();
    r.display->setVisible(false);
    r.display->setPosition(orb::Vec2());
    if (r.trail) {
        r.trail->setVisible(false);
        r.trail->setPosition(orb::Vec2());
    }
}

void KivAbilityRockets::launchRocket(KivAbility& owner, Rocket& r, float loopSec) {
    KivGameSounds::getInstance()->play("rocket");
    r.state = Flying;
    r.display->setVisible(true);
    r.display->setPosition(orb::Vec2());
    if (r.trail) {
        r.trail->setPosition(orb::Vec2());
        r.trail->reset(); // no segment from where the last flight ended
        r.trail->setVisible(true);
    }
    if (r.armature) {
        orb::skeleton::AnimationState* loop = Kiv::Skeleton::fadeIn(*r.armature, "loop");
        if (loop) loop->setTimeScale(loop->getTotalTime() / loopSec);
    }
    const KivHero* hero = owner.getHero();
    r.dir = hero ? unit(hero->getPosition() - owner.getPositionBoss()) : orb::Vec2();
    r.speed = 0;
}

void KivAbilityRockets::buildSpeedUp(Rocket& r, float sec) {
    orb::IntervalPtr tween = orb::valueTween(sec, 0, 0, [&r](float value) { r.speed = value; });
    r.speedTween = tween.get();
    r.speedUp = orb::eased(tween, orb::Ease::ExponentialIn);
}

void KivAbilityRockets::speedUp(KivAbility& owner, Rocket& r, float from, float to) {
    if (!r.speedUp) return;
    orb::setTweenRange(r.speedTween, from, to);
    owner.runAction(r.speedUp.get());
}

void KivAbilityRockets::steerRocket(const KivAbility& owner, Rocket& r, float turnRate, float dt) {
    const orb::Vec2 p = r.display->getPosition();
    const orb::Vec2 boss = owner.getPositionBoss();
    const KivHero* hero = owner.getHero();
    orb::Vec2 t = hero ? unit(hero->getPosition() - (p + boss)) : orb::Vec2();
    // Heading exactly away from the ship, the turn has no side (the cross term is exactly zero)
    // and the rocket would fly off for ever, as after passing through a ship parked straight
    // above, below or beside the boss: it then turns counter-clockwise.
    if (r.dir.x * t.y - r.dir.y * t.x == 0.0f && r.dir.x * t.x + r.dir.y * t.y < 0.0f)
        t = orb::Vec2(-r.dir.y, r.dir.x);
    const orb::Vec2 newDir = unit(r.dir + t * (turnRate * dt));
    const orb::Vec2 next = p + r.dir * (r.speed * dt);
    r.display->setPosition(next);
    if (r.trail) r.trail->setPosition(next);
    r.display->setRotation(90.0f - std::atan2(newDir.y, newDir.x) * 180.0f / kPiF);
    r.dir = newDir;
}

void KivAbilityRockets::finishRocket(KivAbility& owner, Rocket& r) {
    if (r.state != Done) {
        const orb::Vec2 at = r.display->getPosition();
        putOut(r);
        owner.makeBoom(at, kBoomSize, true);
        owner.shakeGame(kFinishShake, 0.4f);
    }
    r.state = Done;
}

void KivAbilityRockets::putOut(Rocket& r) {
    r.state = Done;
    r.display->setVisible(false);
    if (r.armature) r.armature->getAnimation()->stop("loop");
    if (r.trail) {
        r.trail->setVisible(false);
        r.trail->setPosition(orb::Vec2());
    }
}

bool KivAbilityRockets::touchesShip(const KivAbility& owner, const Rocket& r, float radius) {
    const KivHero* hero = owner.getHero();
    return hero && touchesAt(owner, r, radius, hero->getPosition());
}

bool KivAbilityRockets::touchesAt(const KivAbility& owner, const Rocket& r, float radius,
                                  orb::Vec2 shipPos) {
    const KivHero* hero = owner.getHero();
    if (!hero) return false;
    const orb::Vec2 s = shipPos - owner.getPositionBoss();
    const orb::Vec2 d = r.display->getPosition() - s;
    const float reach = radius + hero->getCollisionRadius();
    return d.x * d.x + d.y * d.y <= reach * reach;
}

// --- the four-rocket attack --------------------------------------------------------------------

bool KivAbilityRockets::init(KivHero* h) {
    if (!orb::Node::init()) return false;
    hero = h;
    rocketRadius = kRocketRadiusW * kW;
    const Look look;
    const bool haveArt = loadArt(*factory, look);
    for (Rocket& r : rockets) {
        r = buildRocket(*this, *factory, haveArt, look, rocketRadius);
        buildSpeedUp(r, kSpeedUpSec);
    }
    return true;
}

void KivAbilityRockets::run() {
    stopAllActions(); // nothing of an earlier run is still pending
    for (Rocket& r : rockets)
        resetRocket(r);
    for (int i = 0; i < kRocketCount; ++i) {
        rockets[static_cast<size_t>(i)].state = Waiting;
        const long k = lrand48() % kJitterChoices;
        const double wait = i * double(kLaunchGapSec) + double(k) * 0.25 * 0.104;
        runAction(orb::sequence({orb::delayTime(wait), orb::callFunc([this, i] { launch(i); }),
                                 orb::delayTime(kFlightSec), orb::callFunc([this, i] {
                                     finishRocket(*this, rockets[static_cast<size_t>(i)]);
                                 })})
                      .get());
    }
    scheduleUpdate();
}

void KivAbilityRockets::launch(int index) {
    Rocket& r = rockets[static_cast<size_t>(index)];
    launchRocket(*this, r, kLoopSec);
    const long k = lrand48() % kJitterChoices;
    const float m = kTopSpeedW * kW;
    const float v = m + m * 0.08f * (static_cast<float>(k) * 0.25f);
    speedUp(*this, r, 0.3f * v, v);
}

void KivAbilityRockets::update(float dt) {
    if (allDone<Rocket>(rockets)) {
        unscheduleUpdate();
        endAbility();
        return;
    }
    for (Rocket& r : rockets)
        if (r.state == Flying) steerRocket(*this, r, kTurnRate, dt);
}

bool KivAbilityRockets::isHit() { return hitFirst<Rocket>(*this, rockets, rocketRadius); }

KivAbility::Touch KivAbilityRockets::touchAt(orb::Vec2 shipPos) const {
    return anyTouchesAt<Rocket>(*this, rockets, rocketRadius, shipPos);
}
