// Kiv::RocketVolley: the rocket steps and the schedule the rocket attacks share.
//
// The heading used to move in a frame is the one from before that frame's turn, so a rocket's
// path lags its nose by one frame, as intended. A rocket flying exactly away from the ship turns
// counter-clockwise, so that it does curve back.
#include "boss/RocketVolley.h"

#include "core/KivHero.h"
#include "data/Design.h"
#include "data/KivGameSounds.h"
#include "data/Textures.h"

#include "platform/KivSkeleton.h"
#include "render/MotionStreak.h"
#include "scene/Action.h"
#include "skeleton/ArmatureDisplay.h"
#include "skeleton/SkeletonFactory.h"

#include <cmath>
#include <numbers>

namespace Kiv::RocketVolley {
namespace {
constexpr float kPiF = std::numbers::pi_v<float>;

orb::Vec2 unit(orb::Vec2 v) {
    const float len = std::sqrt(v.x * v.x + v.y * v.y);
    return len > 0 ? orb::Vec2(v.x / len, v.y / len) : orb::Vec2();
}

// One hidden rocket and its hidden trail as children of `owner`, sized so the body is
// 2 x `radius` long.
void buildRocket(Rocket& r, KivAbility& owner, orb::skeleton::SkeletonFactory& f, bool haveArt,
                 const Look& look, float radius) {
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
}

// r's speed-up (its `speed` eased exponentially in over `sec`), built once where r lives.
void buildSpeedUp(Rocket& r, float sec) {
    orb::IntervalPtr tween = orb::valueTween(sec, 0, 0, [&r](float value) { r.speed = value; });
    r.speedTween = tween.get();
    r.speedUp = orb::eased(tween, orb::Ease::ExponentialIn);
}

// The end of a flight: unless already done, hidden with an explosion at the rocket and a shake;
// done in every case.
void finishRocket(KivAbility& owner, Rocket& r) {
    if (r.state != Done) {
        const orb::Vec2 at = r.display->getPosition();
        Detail::putOut(r);
        owner.makeBoom(at, kBoomSize, true);
        owner.shakeGame(kFinishShake, 0.4f);
    }
    r.state = Done;
}

// r's schedule on `owner`, built once where r lives; each run sets its times and launch.
void buildSchedule(Rocket& r, KivAbility& owner) {
    orb::IntervalPtr wait = orb::delayTime(0);
    orb::IntervalPtr flight = orb::delayTime(0);
    r.launchWait = wait.get();
    r.flightWait = flight.get();
    r.schedule = orb::sequence({wait, orb::callFunc([&r] {
                                    if (r.onLaunch) r.onLaunch(r.index);
                                }),
                                flight, orb::callFunc([&owner, &r] { finishRocket(owner, r); })});
}
} // namespace

// --- one rocket --------------------------------------------------------------------------------

void launchRocket(KivAbility& owner, Rocket& r, float loopSec) {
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

void launchHoming(KivAbility& owner, Rocket& r, const Def& def, const Homing& homing) {
    launchRocket(owner, r, def.loopSec);
    const long k = lrand48() % kJitterChoices;
    const float m = homing.topSpeedW * kW;
    const float v = m + m * 0.08f * (static_cast<float>(k) * 0.25f);
    speedUp(owner, r, 0.3f * v, v);
}

void speedUp(KivAbility& owner, Rocket& r, float from, float to) {
    if (!r.speedUp) return;
    orb::setTweenRange(r.speedTween, from, to);
    owner.runAction(r.speedUp.get());
}

void steerRocket(const KivAbility& owner, Rocket& r, float turnRate, float dt) {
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

bool touchesAt(const KivAbility& owner, const Rocket& r, float radius, orb::Vec2 shipPos) {
    const KivHero* hero = owner.getHero();
    if (!hero) return false;
    const orb::Vec2 s = shipPos - owner.getPositionBoss();
    const orb::Vec2 d = r.display->getPosition() - s;
    const float reach = radius + hero->getCollisionRadius();
    return d.x * d.x + d.y * d.y <= reach * reach;
}

bool touchesShip(const KivAbility& owner, const Rocket& r, float radius) {
    const KivHero* hero = owner.getHero();
    return hero && touchesAt(owner, r, radius, hero->getPosition());
}

// --- the volley --------------------------------------------------------------------------------

namespace Detail {

void reset(Rocket& r) {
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

void scheduleOne(KivAbility& owner, Rocket& r, double wait, float flightSec, std::size_t index,
                 const std::function<void(std::size_t)>& launch) {
    r.onLaunch = launch;
    r.index = index;
    orb::setDuration(r.launchWait, wait);
    orb::setDuration(r.flightWait, double(flightSec));
    owner.runAction(r.schedule.get());
}

void putOut(Rocket& r) {
    r.state = Done;
    r.display->setVisible(false);
    if (r.armature) r.armature->getAnimation()->stop("loop");
    if (r.trail) {
        r.trail->setVisible(false);
        r.trail->setPosition(orb::Vec2());
    }
}

Art::Art() : factory(std::make_unique<orb::skeleton::SkeletonFactory>()) {}
Art::~Art() = default;

void Art::buildAll(KivAbility& owner, const Def& def, Rocket* const* rockets, std::size_t count) {
    rocketRadius = def.radiusW * kW;
    const bool haveArt = Kiv::Skeleton::loadArt(*factory, def.look.skeleton, def.look.atlas);
    for (std::size_t i = 0; i < count; ++i) {
        buildRocket(*rockets[i], owner, *factory, haveArt, def.look, rocketRadius);
        buildSpeedUp(*rockets[i], def.speedUpSec);
        buildSchedule(*rockets[i], owner);
    }
}

} // namespace Detail
} // namespace Kiv::RocketVolley
