// The spiral attack under a stand-in boss: the start angles of the eight rockets from the base
// draw (pairs i and n - 1 - i flying the same path 1.3 s apart), the distance from the centre as
// a function of flight time alone, the angular speed doubling, the finishes with their
// explosions, the single end, and the rockets attack's hit test on spiral rockets.
#include "boss/KivAbilitySpiral.h"
#include "game/boss/AbilityStage.h"

#include "render/MotionStreak.h"

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace gametest {
namespace {

constexpr float kW = 360.0f;
constexpr double kPi = std::numbers::pi;
constexpr int kN = KivAbilitySpiral::kRocketCount;
using Rocket = KivAbilitySpiral::Rocket;

// The angle between two directions, in [0, pi].
double angleBetween(orb::Vec2 a, orb::Vec2 b) {
    const double d = std::atan2(b.y, b.x) - std::atan2(a.y, a.x);
    return std::abs(std::remainder(d, 2 * kPi));
}

class SpiralTest : public AbilityStage<KivAbilitySpiral> {
protected:
    const Rocket& rocket(int i) const { return ability->getRockets()[static_cast<size_t>(i)]; }

    // Steps from runAbility() to the end (at most `limit` frames), noting every rocket's launch
    // frame and its position after each of its moves (path[i][0]: after its first).
    struct Flights {
        std::array<std::vector<orb::Vec2>, kN> path;
        std::array<std::vector<float>, kN> speed;
        std::array<int, kN> launchFrame{};
        int endFrame = -1;
    };
    Flights fly(int limit = 960) {
        Flights f;
        f.launchFrame.fill(-1);
        for (int frame = 1; frame <= limit && f.endFrame < 0; ++frame) {
            std::array<bool, kN> wasFlying{};
            for (int i = 0; i < kN; ++i)
                wasFlying[i] = rocket(i).state == Kiv::RocketVolley::Flying;
            step();
            for (int i = 0; i < kN; ++i) {
                // A rocket moves from the frame after its launch, and once more in the frame
                // of its finish.
                if (wasFlying[i]) {
                    f.path[i].push_back(rocket(i).display->getPosition());
                    f.speed[i].push_back(rocket(i).speed);
                } else if (rocket(i).state == Kiv::RocketVolley::Flying) {
                    f.launchFrame[i] = frame;
                }
            }
            if (spy.count(GameEvent::AbilityEnd) > 0) f.endFrame = frame;
        }
        return f;
    }
};

TEST_F(SpiralTest, BuiltOnceHiddenAndDoneWithFastTrailsBelow) {
    EXPECT_FLOAT_EQ(ability->getRocketRadius(), 0.04f * kW);
    for (const Rocket& r : ability->getRockets()) {
        EXPECT_EQ(r.state, Kiv::RocketVolley::Done);
        EXPECT_FALSE(r.display->isVisible());
        ASSERT_NE(r.armature, nullptr) << "the rocket_2 skeleton is missing from the assets";
        EXPECT_EQ(r.display->getAnchorPoint(), orb::Vec2(0.5f, 0.0f));
        ASSERT_NE(r.trail, nullptr);
        EXPECT_FALSE(r.trail->isVisible());
        EXPECT_EQ(r.trail->getLocalZOrder(), -1);
        EXPECT_FLOAT_EQ(r.trail->getFadeTime(), 0.6f);
        EXPECT_FLOAT_EQ(r.trail->getMinSegment(), 0.01f * kW);
        EXPECT_TRUE(r.trail->isFastMode());
    }
    EXPECT_FALSE(ability->isHit()) << "never run: nothing can hit";
}

// Launch times from the delay draws that follow the base draw, one per rocket in list order;
// each rocket finishes 5.7 s after its launch, and the attack ends in the first frame all eight
// are done (the explosions and the single end: RocketVolleyTest).
TEST_F(SpiralTest, LaunchesFollowTheDrawsAndEachRocketFliesFiveSevenSeconds) {
    parkShipAtDeg(-90); // never polled here: no rocket is put out
    srand48(31);
    lrand48(); // the base angle
    std::array<long, kN> delayDraw{};
    for (long& k : delayDraw)
        k = lrand48() % 5;
    srand48(31);
    runAbility();
    for (const Rocket& r : ability->getRockets())
        EXPECT_EQ(r.state, Kiv::RocketVolley::Waiting);
    const Flights f = fly();

    for (int i = 0; i < kN; ++i) {
        const double want = i * 1.3 + delayDraw[i] * 0.25 * 0.104;
        EXPECT_NEAR(f.launchFrame[i] / 60.0, want, 1.01 / 60.0) << "rocket " << i;
        EXPECT_NEAR(f.path[i].size() / 60.0, 5.7, 1.01 / 60.0) << "rocket " << i;
    }
    const int lastFinish = f.launchFrame[kN - 1] + static_cast<int>(f.path[kN - 1].size());
    EXPECT_GE(f.endFrame, lastFinish);
    EXPECT_LE(f.endFrame, lastFinish + 1);
    EXPECT_GE(f.endFrame / 60.0, 14.8 - 1.0 / 60.0);
    EXPECT_LE(f.endFrame / 60.0, 14.9 + 1.0 / 60.0);
}

// Every rocket gains 0.114 W of distance per second whatever its angular speed, so distance is
// a function of age alone: through the orbit (0.45 W) at about 3.95 s, 0.65 W at the end. The
// angular speed doubles from 0.725 pi to 1.45 pi rad/s, eased in; the nose faces the tangent.
TEST_F(SpiralTest, DistanceFromTheCentreDependsOnlyOnFlightTime) {
    parkShipAtDeg(-90);
    runAbility();
    const Flights f = fly();
    const float perFrame = 0.114f * kW / 60.0f;
    for (int i = 0; i < kN; ++i) {
        SCOPED_TRACE("rocket " + std::to_string(i));
        ASSERT_GE(f.path[i].size(), 340u);
        for (size_t age = 0; age < f.path[i].size(); ++age)
            ASSERT_NEAR(f.path[i][age].length(), perFrame * static_cast<float>(age + 1), 0.05f)
                << "age " << age + 1;
        size_t crossing = 0;
        while (f.path[i][crossing].length() < 0.45f * kW)
            ++crossing;
        EXPECT_NEAR(static_cast<double>(crossing + 1) / 60.0, 3.95, 0.01);
        EXPECT_NEAR(f.path[i].back().length(), 0.65f * kW, 0.01f * kW);
        EXPECT_NEAR(f.speed[i].front(), 0.725 * kPi, 0.01);
        EXPECT_NEAR(f.speed[i].back(), 1.45 * kPi, 0.01);
        EXPECT_LT(f.speed[i][f.speed[i].size() / 2], 0.725 * kPi * 1.1) << "eased in";
    }
    // Mid-flight the display faces along the spiral: its rotation is minus its polar angle.
    ability->run();
    step(150);
    const orb::Vec2 p = rocket(1).display->getPosition();
    ASSERT_GT(p.length(), 1.0f);
    const double rot = -std::atan2(p.y, p.x) * 180.0 / kPi;
    EXPECT_NEAR(std::remainder(rocket(1).display->getRotation() - rot, 360.0), 0.0, 1e-3);
}

// The base draw a sets the pattern: rocket i leaves at base + (0, pi/2, 3pi/2, pi, pi, 3pi/2,
// pi/2, 0)[i] with base = ((a mod 10) / 9) x 2 pi, so 9 and 0 give the same pattern. Rockets of
// the same start angle fly the same path, (n - 1 - 2i) x 1.3 s apart (plus their jitter).
TEST_F(SpiralTest, StartAnglesFollowTheBaseDrawAndPairsFlyTheSamePath) {
    parkShipAtDeg(-90);
    const std::array<double, kN> offset{0, kPi / 2, 3 * kPi / 2, kPi, kPi, 3 * kPi / 2, kPi / 2, 0};
    struct Case {
        long baseMod10;
        double base;
    };
    std::vector<orb::Vec2> pathOfRocket0[2];
    for (Case c : {Case{0, 0.0}, Case{9, 2 * kPi}, Case{3, 2 * kPi / 3}}) {
        SCOPED_TRACE("a mod 10 = " + std::to_string(c.baseMod10));
        ASSERT_NE(seedFirst([&] { return lrand48() % 10 == c.baseMod10; }), 0);
        spy.events.clear();
        runAbility();
        const Flights f = fly();
        for (int i = 0; i < kN; ++i) {
            // Its speed is set at launch to 0 and the speed-up starts with the next frame, so the
            // first step only moves out.
            const double want = c.base + offset[i];
            const orb::Vec2 first = f.path[i].front();
            const orb::Vec2 dir(static_cast<float>(std::cos(want)),
                                static_cast<float>(std::sin(want)));
            EXPECT_LT(angleBetween(first, dir), 1e-3) << "rocket " << i;
        }
        for (int i = 0; i < kN / 2; ++i) {
            const int twin = kN - 1 - i;
            const double gap = (f.launchFrame[twin] - f.launchFrame[i]) / 60.0;
            EXPECT_NEAR(gap, (kN - 1 - 2 * i) * 1.3, 4 * 0.026 + 1.01 / 60.0);
            for (size_t age = 0; age < f.path[i].size(); age += 30) {
                EXPECT_NEAR(f.path[i][age].x, f.path[twin][age].x, 0.01f) << i << " age " << age;
                EXPECT_NEAR(f.path[i][age].y, f.path[twin][age].y, 0.01f) << i << " age " << age;
            }
        }
        if (c.baseMod10 != 3) pathOfRocket0[c.base > 0 ? 1 : 0] = f.path[0];
    }
    ASSERT_EQ(pathOfRocket0[0].size(), pathOfRocket0[1].size());
    for (size_t age = 0; age < pathOfRocket0[0].size(); ++age) {
        EXPECT_NEAR(pathOfRocket0[0][age].x, pathOfRocket0[1][age].x, 0.01f) << age;
        EXPECT_NEAR(pathOfRocket0[0][age].y, pathOfRocket0[1][age].y, 0.01f) << age;
    }
}

// The rockets attack's hit test: reach inclusive, only the first touching rocket in list order
// is put out (hidden, its trail hidden at the centre) and it leaves no explosion later.
TEST_F(SpiralTest, OnlyTheFirstTouchingRocketIsPutOutAndItNeverExplodes) {
    parkShipAtDeg(90);
    runAbility();
    ASSERT_TRUE(playUntil([&] { return rocket(1).state == Kiv::RocketVolley::Flying; }, 200));
    const orb::Vec2 ship = shipInAbility();
    const float reach = ability->getRocketRadius() + hero->getCollisionRadius();
    rocket(1).display->setPosition(ship + orb::Vec2(0, reach * 0.999f));
    rocket(0).display->setPosition(ship + orb::Vec2(reach * 1.001f, 0));
    EXPECT_TRUE(ability->isHit());
    EXPECT_EQ(rocket(1).state, Kiv::RocketVolley::Done);
    EXPECT_FALSE(rocket(1).display->isVisible());
    EXPECT_FALSE(rocket(1).trail->isVisible());
    EXPECT_EQ(rocket(1).trail->getPosition(), orb::Vec2());
    EXPECT_EQ(rocket(0).state, Kiv::RocketVolley::Flying) << "just out of reach";
    rocket(0).display->setPosition(ship);
    rocket(2).display->setPosition(ship); // still waiting: not in play
    EXPECT_TRUE(ability->isHit());
    EXPECT_EQ(rocket(0).state, Kiv::RocketVolley::Done);
    EXPECT_FALSE(ability->isHit());
    EXPECT_GT(fly().endFrame, 0);
    EXPECT_EQ(spy.count(GameEvent::Boom), kN - 2);
}

// Nobody at the controls: the spiral sweeps through the ship's place on the orbit, never before
// a rocket's age brings it within reach, (0.45 - 0.07) W / 0.114 W per second = 3.33 s.
TEST_F(SpiralTest, StandingShipIsHitSomewhereOnTheOrbit) {
    int hitRuns = 0;
    for (double deg : {90.0, 0.0, 200.0, -45.0}) {
        parkShipAtDeg(deg);
        runAbility();
        ASSERT_TRUE(playUntil([&] { return spy.count(GameEvent::AbilityEnd) > 0; }, 960));
        spy.events.clear();
        hitRuns += firstHitFrame >= 0 ? 1 : 0;
        if (firstHitFrame >= 0) {
            EXPECT_GE(firstHitFrame, 199) << deg;
        }
    }
    EXPECT_GE(hitRuns, 3) << "eight rockets, four directions, each sweeping half the orbit";
}

TEST_F(SpiralTest, RunningAgainRestartsAnUnfinishedRunWithoutItsLeftovers) {
    parkShipAtDeg(-90);
    runAbility();
    step(200);
    runAbility();
    for (const Rocket& r : ability->getRockets()) {
        EXPECT_EQ(r.state, Kiv::RocketVolley::Waiting);
        EXPECT_FALSE(r.display->isVisible());
        EXPECT_EQ(r.display->getPosition(), orb::Vec2());
    }
    const Flights f = fly();
    EXPECT_GT(f.endFrame, 0);
    EXPECT_EQ(spy.count(GameEvent::Boom), kN) << "the first run's finishes were cancelled";
    for (int i = 0; i < kN; ++i)
        EXPECT_NEAR(f.path[i].front().length(), 0.114f * kW / 60.0f, 0.05f) << "from the centre";
    step(900);
    EXPECT_EQ(spy.count(GameEvent::AbilityEnd), 1);
}

} // namespace
} // namespace gametest
