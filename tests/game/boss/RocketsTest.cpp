// The rockets attack under a stand-in boss: launch times and top speeds from the draws in their
// order, the homing step (the tie-break of a rocket heading exactly away included), the hit test
// that puts out only the first touching rocket, and a run that restarts an unfinished one (the
// untouched finishes and the end: RocketVolleyTest).
#include "boss/KivAbilityPortalRockets.h"
#include "boss/KivAbilityRockets.h"
#include "game/boss/AbilityStage.h"

#include "render/MotionStreak.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace gametest {
namespace {

constexpr float kW = 360.0f;
constexpr double kPi = std::numbers::pi;
using Rocket = KivAbilityRockets::Rocket;

class RocketsTest : public AbilityStage<KivAbilityRockets> {
protected:
    const Rocket& rocket(int i) const { return ability->getRockets()[static_cast<size_t>(i)]; }
    int flying() const {
        int n = 0;
        for (const Rocket& r : ability->getRockets())
            n += r.state == Kiv::RocketVolley::Flying ? 1 : 0;
        return n;
    }
    // Puts rocket `i` on the ship (ability coordinates).
    void onShip(int i) { rocket(i).display->setPosition(hero->getPosition() - bossAt); }
};

TEST_F(RocketsTest, BuiltOnceHiddenAndDoneWithTheirTrailsBelow) {
    EXPECT_FLOAT_EQ(ability->getRocketRadius(), 0.04f * kW);
    for (const Rocket& r : ability->getRockets()) {
        EXPECT_EQ(r.state, Kiv::RocketVolley::Done);
        EXPECT_FALSE(r.display->isVisible());
        ASSERT_NE(r.armature, nullptr) << "the rocket skeleton is missing from the assets";
        ASSERT_NE(r.trail, nullptr);
        EXPECT_FALSE(r.trail->isVisible());
        EXPECT_EQ(r.trail->getLocalZOrder(), -1);
        EXPECT_EQ(r.display->getParent(), ability.get());
        EXPECT_FLOAT_EQ(r.trail->getFadeTime(), 0.3f);
        EXPECT_FLOAT_EQ(r.trail->getMinSegment(), 0.01f * kW);
    }
    EXPECT_FALSE(ability->isHit()) << "never run: nothing can hit";
}

// Our replay of the draws: one per rocket for its launch delay at run(), then one per launch
// for its top speed, in launch order.
TEST_F(RocketsTest, LaunchTimesAndTopSpeedsFollowTheDrawsInTheirOrder) {
    parkShipAtDeg(30);
    srand48(77);
    long delayDraw[4], speedDraw[4];
    for (long& k : delayDraw)
        k = lrand48() % 5;
    for (long& k : speedDraw)
        k = lrand48() % 5;
    srand48(77);
    runAbility();
    EXPECT_EQ(flying(), 0);
    for (const Rocket& r : ability->getRockets())
        EXPECT_EQ(r.state, Kiv::RocketVolley::Waiting);

    int frame = 0;
    for (int i = 0; i < 4; ++i) {
        frame += stepUntil([&] { return rocket(i).state == Kiv::RocketVolley::Flying; });
        const double want = i * 1.3 + delayDraw[i] * 0.25 * 0.104;
        EXPECT_NEAR(frame / 60.0, want, 1.01 / 60.0) << "rocket " << i;
        EXPECT_TRUE(rocket(i).display->isVisible());
        EXPECT_TRUE(rocket(i).trail->isVisible());
    }
    // Each has reached its top speed 2 s after its launch; the last one launched last.
    step(121);
    for (int i = 0; i < 4; ++i) {
        const float v = 1.3f * kW * (1.0f + 0.08f * 0.25f * static_cast<float>(speedDraw[i]));
        // The eased curve ends a thousandth short of its end value.
        EXPECT_NEAR(rocket(i).speed, v, 1e-3f * v) << "rocket " << i;
    }
}

TEST_F(RocketsTest, SpeedsUpFromThirtyPercentEasedIn) {
    parkShipAtDeg(200);
    runAbility();
    stepUntil([&] { return rocket(0).state == Kiv::RocketVolley::Flying; });
    // Exponential-in: barely faster than the start after half the time.
    step(1);
    const float start = rocket(0).speed;
    step(59);
    const float half = rocket(0).speed;
    step(61);
    const float top = rocket(0).speed;
    EXPECT_NEAR(start / top, 0.3f, 0.01f);
    EXPECT_LT(half, start + 0.1f * (top - start));
    EXPECT_GE(top, 1.3f * kW);
}

// A ship parked straight above, below or beside the boss is flown at along an axis; once a
// rocket has passed through it (a blinking or destroyed ship cannot be hit) it heads exactly
// away, the turn term is exactly zero, and it flew on off the screen. It must curve back
// (gradually, its turn still bounded) and come by the ship again within its flight, with the
// turn rate of each rocket attack (both steer with this step) at its top speed.
TEST_F(RocketsTest, ARocketFlyingExactlyAwayFromTheShipCurvesBack) {
    const struct {
        const char* attack;
        float turnRate, speedW, flightSec;
    } attacks[] = {{"Rockets", KivAbilityRockets::kHoming.turnRate,
                    KivAbilityRockets::kHoming.topSpeedW, KivAbilityRockets::kVolley.flightSec},
                   {"PortalRockets", KivAbilityPortalRockets::kHoming.turnRate,
                    KivAbilityPortalRockets::kHoming.topSpeedW,
                    KivAbilityPortalRockets::kVolley.flightSec}};
    auto node = orb::Node::create(); // the rocket's display, in the attack's space
    ability->addChild(node.get());
    for (const auto& a : attacks) {
        for (const orb::Vec2 at :
             {orb::Vec2(0, 162), orb::Vec2(0, -162), orb::Vec2(162, 0), orb::Vec2(-162, 0)}) {
            SCOPED_TRACE(std::string(a.attack) + ", ship at " + std::to_string(at.x) + ", " +
                         std::to_string(at.y));
            parkShip(at);
            Rocket r;
            r.display = node.get();
            r.state = Kiv::RocketVolley::Flying;
            r.speed = a.speedW * kW;
            r.dir = at * (1.0f / 162.0f);
            node->setPosition(at * 1.1f); // just past the ship, heading on away from it
            float nearestOnReturn = 1e9f;
            bool wentAway = false;
            for (int f = 0; f < int(a.flightSec * 60); ++f) {
                const orb::Vec2 d = r.dir;
                Kiv::RocketVolley::steerRocket(*ability, r, a.turnRate, 1.0f / 60.0f);
                const double turn =
                    std::acos(std::clamp(double(d.x * r.dir.x + d.y * r.dir.y), -1.0, 1.0));
                // At most asin(rate x dt): the term is added before normalising.
                EXPECT_LE(turn, std::asin(a.turnRate / 60.0) + 1e-6) << "frame " << f;
                const orb::Vec2 off = node->getPosition() - at;
                const float away = std::hypot(off.x, off.y);
                wentAway = wentAway || away > 0.3f * kW;
                if (wentAway) nearestOnReturn = std::min(nearestOnReturn, away);
            }
            EXPECT_LT(nearestOnReturn, 0.1f * kW) << "the rocket came back by the ship";
        }
    }
}

// Each frame a rocket moves along the heading it had before the frame and then turns towards
// the ship by at most 4.5 x dt (before normalising), its nose on the new heading.
TEST_F(RocketsTest, HomesWithABoundedTurnMovingAlongTheOldHeading) {
    parkShipAtDeg(-60);
    runAbility();
    stepUntil([&] { return rocket(0).state == Kiv::RocketVolley::Flying; });
    EXPECT_EQ(rocket(0).display->getPosition(), orb::Vec2());
    const orb::Vec2 toShip = hero->getPosition() - bossAt;
    const double startAngle = std::atan2(toShip.y, toShip.x);
    EXPECT_NEAR(std::atan2(rocket(0).dir.y, rocket(0).dir.x), startAngle, 1e-5);

    const double maxTurn = std::atan(4.5 / 60.0);
    float nearest = 1e9f;
    for (int f = 0; f < 180; ++f) {
        const orb::Vec2 p = rocket(0).display->getPosition();
        const orb::Vec2 d = rocket(0).dir;
        const float v = rocket(0).speed;
        step();
        if (rocket(0).state != Kiv::RocketVolley::Flying) break;
        const orb::Vec2 q = rocket(0).display->getPosition();
        EXPECT_NEAR(q.x, p.x + d.x * v / 60.0f, 1e-3f) << "frame " << f;
        EXPECT_NEAR(q.y, p.y + d.y * v / 60.0f, 1e-3f) << "frame " << f;
        const orb::Vec2 n = rocket(0).dir;
        EXPECT_NEAR(std::hypot(n.x, n.y), 1.0, 1e-5);
        const double turn = std::acos(std::clamp(double(d.x * n.x + d.y * n.y), -1.0, 1.0));
        EXPECT_LE(turn, maxTurn + 1e-6) << "frame " << f;
        const double nose = 90.0 - std::atan2(n.y, n.x) * 180.0 / kPi;
        EXPECT_NEAR(rocket(0).display->getRotation(), nose, 1e-3);
        EXPECT_EQ(rocket(0).trail->getPosition(), q) << "the trail follows the rocket";
        nearest = std::min(nearest, std::hypot(q.x - toShip.x, q.y - toShip.y));
    }
    EXPECT_LT(nearest, 0.07f * kW) << "an untouched rocket passes right by the standing ship";
}

TEST_F(RocketsTest, OnlyTheFirstTouchingRocketInListOrderIsPutOut) {
    parkShipAtDeg(90);
    runAbility();
    stepUntil([&] { return flying() == 2; });
    onShip(1);
    onShip(0);
    EXPECT_TRUE(ability->isHit());
    EXPECT_EQ(rocket(0).state, Kiv::RocketVolley::Done);
    EXPECT_FALSE(rocket(0).display->isVisible());
    EXPECT_FALSE(rocket(0).trail->isVisible());
    EXPECT_EQ(rocket(0).trail->getPosition(), orb::Vec2());
    EXPECT_EQ(rocket(1).state, Kiv::RocketVolley::Flying) << "the other keeps flying";
    EXPECT_TRUE(rocket(1).display->isVisible());
    EXPECT_TRUE(ability->isHit());
    EXPECT_EQ(rocket(1).state, Kiv::RocketVolley::Done);
    EXPECT_FALSE(ability->isHit());
    EXPECT_EQ(spy.count(GameEvent::Boom), 0) << "a hit is no explosion";
}

TEST_F(RocketsTest, ReachIsTheTwoRadiiInclusive) {
    parkShipAtDeg(90);
    runAbility();
    stepUntil([&] { return flying() == 1; });
    const float reach = ability->getRocketRadius() + hero->getCollisionRadius();
    const orb::Vec2 ship = hero->getPosition() - bossAt;
    rocket(0).display->setPosition(ship + orb::Vec2(reach * 1.001f, 0));
    EXPECT_FALSE(ability->isHit());
    rocket(0).display->setPosition(ship + orb::Vec2(0, -reach * 0.999f));
    EXPECT_TRUE(ability->isHit());
}

TEST_F(RocketsTest, AHitRocketLeavesNoExplosionWhenItsTimeIsUp) {
    parkShipAtDeg(90);
    runAbility();
    stepUntil([&] { return flying() == 1; });
    onShip(0);
    ASSERT_TRUE(ability->isHit());
    stepUntil([&] { return spy.count(GameEvent::AbilityEnd) == 1; });
    EXPECT_EQ(spy.count(GameEvent::Boom), 3);
    EXPECT_EQ(spy.count(GameEvent::Shake), 6);
}

TEST_F(RocketsTest, RunningAgainRestartsAnUnfinishedRunWithoutItsLeftovers) {
    parkShipAtDeg(10);
    runAbility();
    stepUntil([&] { return flying() == 2; });
    runAbility();
    EXPECT_EQ(flying(), 0);
    for (const Rocket& r : ability->getRockets()) {
        EXPECT_EQ(r.state, Kiv::RocketVolley::Waiting);
        EXPECT_FALSE(r.display->isVisible());
        EXPECT_EQ(r.display->getPosition(), orb::Vec2());
    }
    stepUntil([&] { return spy.count(GameEvent::AbilityEnd) == 1; });
    EXPECT_EQ(spy.count(GameEvent::Boom), 4) << "the first run's finishes were cancelled";
    step(600);
    EXPECT_EQ(spy.count(GameEvent::AbilityEnd), 1);
}

} // namespace
} // namespace gametest
