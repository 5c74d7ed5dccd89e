// The boomerang attack under a stand-in boss with a real ship: its 6.8 s time line with the hive
// and bee explosions, where the phase sends the hives, the order of its sixteen draws, the bees'
// loops and speed, the strict reach of the hit test, and hidden bees that never hit.
#include "boss/KivAbilityBoomerang.h"
#include "game/boss/AbilityStage.h"

#include <cmath>
#include <numbers>

namespace gametest {
namespace {

using Boomerang = KivAbilityBoomerang;
constexpr double kPi = std::numbers::pi;

class BoomerangTest : public AbilityStage<KivAbilityBoomerang> {
protected:
    const Boomerang::Boomerang& bee(int hive, int i) const {
        return ability->getHives()[static_cast<size_t>(hive)].bees[static_cast<size_t>(i)];
    }
    orb::Vec2 boomPoint(const TimedEvent* e) const {
        return orb::Vec2(e->payload["x"].float_value(), e->payload["y"].float_value()) -
               boss->getPosition();
    }
    // Plays to the frame right after the hives burst (bees shown, not moved yet).
    void playToBurst() {
        ASSERT_TRUE(playUntil([this] { return !timed.of(GameEvent::Boom).empty(); }, 200));
    }
};

TEST_F(BoomerangTest, LastsExactly6_8sWithThreeHiveAndNineBeeExplosions) {
    EXPECT_FALSE(ability->isHit()); // never run
    parkShipAtDeg(10);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE("run " + std::to_string(pass + 1));
        runAbility();
        play(408 + 60);
        const auto ends = timed.of(GameEvent::AbilityEnd);
        ASSERT_EQ(ends.size(), 1u);
        EXPECT_EQ(ends[0]->frame, 408); // 1.2 + 1.6 + 4 s
        const auto booms = timed.of(GameEvent::Boom);
        const auto shakes = timed.of(GameEvent::Shake);
        ASSERT_EQ(booms.size(), 12u);
        ASSERT_EQ(shakes.size(), 12u);
        for (size_t i = 0; i < booms.size(); ++i) {
            SCOPED_TRACE(i);
            const bool hiveBoom = i < 3;
            EXPECT_EQ(booms[i]->frame, hiveBoom ? 72 : 408);
            EXPECT_FLOAT_EQ(booms[i]->payload["size"].float_value(),
                            hiveBoom ? Boomerang::kHiveBoomSize : Boomerang::kBeeBoomSize);
            EXPECT_TRUE(booms[i]->payload["soundOn"].bool_value());
            EXPECT_FLOAT_EQ(shakes[i]->payload["force"].float_value(),
                            booms[i]->payload["size"].float_value());
            const orb::Vec2 at = boomPoint(booms[i]);
            if (hiveBoom) {
                EXPECT_NEAR(at.length(), ability->getLoopRadius(), 1e-3);
            } else {
                // Each bee bursts where it is, on its loop.
                const Boomerang::Boomerang& b = bee(static_cast<int>(i - 3) / 3, (i - 3) % 3);
                EXPECT_NEAR(at.distance(b.display->getPosition()), 0.0f, 1e-3f);
                EXPECT_NEAR(at.distance(b.center), ability->getLoopRadius(), 1e-3);
            }
        }
        for (const auto& cont : ability->getHives()) {
            EXPECT_FALSE(cont.hive->isVisible());
            for (const auto& b : cont.bees)
                EXPECT_FALSE(b.display->isVisible());
        }
        // The loop is off: nothing moves after the end.
        const orb::Vec2 before = bee(0, 0).display->getPosition();
        play(30);
        EXPECT_EQ(bee(0, 0).display->getPosition(), before);
    }
}

TEST_F(BoomerangTest, ThePhaseSendsTheHivesAThirdOfATurnApart) {
    struct Case {
        long draw; // the phase draw mod 10: phase draw / 9 of a half turn
        double firstDeg;
    };
    for (Case c : {Case{0, 0}, Case{9, 180}, Case{3, 60}}) {
        SCOPED_TRACE(c.draw);
        ASSERT_NE(seedFirst([&] { return lrand48() % 10 == c.draw; }), 0);
        runAbility();
        playToBurst();
        const auto booms = timed.of(GameEvent::Boom);
        ASSERT_EQ(booms.size(), 3u);
        for (int a = 0; a < 3; ++a) {
            const double deg = (c.firstDeg + 120.0 * a) * kPi / 180.0;
            const orb::Vec2 at = boomPoint(booms[static_cast<size_t>(a)]);
            EXPECT_NEAR(at.x, 81.0 * std::cos(deg), 1e-3) << a;
            EXPECT_NEAR(at.y, 81.0 * std::sin(deg), 1e-3) << a;
        }
        play(400);
    }
}

TEST_F(BoomerangTest, SixteenDrawsTurnTheHivesAndTimeTheFlyCyclesInOrder) {
    // A seed whose first bee draws the shortest cycle and a later one the longest.
    const long seed = seedFirst([] {
        lrand48();
        bool first = true, shortest = false, longest = false;
        for (int a = 0; a < 3; ++a) {
            lrand48();
            lrand48();
            for (int i = 0; i < 3; ++i) {
                const long k = lrand48() % 20;
                if (first)
                    shortest = k == 0;
                else
                    longest = longest || k == 19;
                first = false;
            }
        }
        return shortest && longest;
    });
    ASSERT_NE(seed, 0);
    runAbility();

    srand48(seed);
    lrand48(); // the phase
    std::vector<float> turns;
    for (int a = 0; a < 3; ++a) {
        SCOPED_TRACE("hive " + std::to_string(a));
        const orb::Sprite* hive = ability->getHives()[static_cast<size_t>(a)].hive;
        EXPECT_FLOAT_EQ(hive->getRotation(), static_cast<float>(lrand48() % 10) * 36.0f);
        turns.push_back(hive->getRotation() + static_cast<float>(lrand48() % 10) * 18.0f);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE("bee " + std::to_string(i));
            const long k = lrand48() % 20;
            const orb::skeleton::AnimationState* fly =
                bee(a, i).armature->getAnimation()->getState("fly");
            ASSERT_NE(fly, nullptr);
            const float d = 0.2f + 0.04f * static_cast<float>(k) / 19.0f;
            EXPECT_NEAR(fly->getTimeScale(), fly->getTotalTime() / d, 1e-3);
            // 10.4 s of cycles, counted in floats: 51 (not 52) at 0.2 s, 43 at 0.24 s.
            if (k == 0) {
                EXPECT_EQ(fly->getPlayTimes(), 51);
            }
            if (k == 19) {
                EXPECT_EQ(fly->getPlayTimes(), 43);
            }
        }
    }
    const long next = lrand48(); // the 17th: none of the run's
    srand48(seed);
    for (int i = 0; i < 16; ++i)
        lrand48();
    EXPECT_EQ(lrand48(), next);

    play(72); // the hives arrive turned
    for (int a = 0; a < 3; ++a)
        EXPECT_NEAR(ability->getHives()[static_cast<size_t>(a)].hive->getRotation(),
                    turns[static_cast<size_t>(a)], 1e-3);
}

TEST_F(BoomerangTest, BeesLoopCounterClockwiseThroughTheirHiveSpeedingUpToTopSpeed) {
    parkShipAtDeg(-90);
    runAbility();
    const float r = ability->getLoopRadius();
    EXPECT_FLOAT_EQ(r, kOrbitRadius / 2);
    playToBurst();
    EXPECT_NEAR(ability->getSpeed(), 0.2f * ability->getTopSpeed(), 1e-5);
    for (int a = 0; a < 3; ++a) {
        const orb::Vec2 hiveAt = ability->getHives()[static_cast<size_t>(a)].hive->getPosition();
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(bee(a, i).display->getPosition(), hiveAt); // every loop starts at its hive
            EXPECT_NEAR(bee(a, i).center.distance(hiveAt), r, 1e-3);
        }
    }

    auto angleOf = [this](int a, int i) {
        const orb::Vec2 d = bee(a, i).display->getPosition() - bee(a, i).center;
        return std::atan2(static_cast<double>(d.y), static_cast<double>(d.x));
    };
    float farthest = 0;
    double previous = angleOf(0, 0);
    double last = 0;
    for (int f = 73; f <= 407; ++f) {
        const float speedBefore = ability->getSpeed();
        play(1);
        for (int a = 0; a < 3; ++a)
            for (int i = 0; i < 3; ++i) {
                EXPECT_NEAR(bee(a, i).display->getPosition().distance(bee(a, i).center), r, 1e-3);
                farthest = std::max(farthest, bee(a, i).display->getPosition().length());
            }
        const double now = angleOf(0, 0);
        const double turned = std::remainder(now - previous, 2 * kPi);
        EXPECT_NEAR(turned, speedBefore / 60.0, 1e-4) << "frame " << f; // counter-clockwise
        previous = now;
        if (f == 168) {
            EXPECT_FLOAT_EQ(ability->getSpeed(), ability->getTopSpeed());
        }
        last = turned;
    }
    EXPECT_NEAR(last * 60.0, 0.0064 * 360.0, 1e-3); // a loop in 2 pi / (0.0064 W) s
    EXPECT_LE(farthest, 1.5f * kOrbitRadius + 1e-3f);
    EXPECT_GT(farthest, kOrbitRadius); // the loops cross the orbit

    // The speed is kept into the next run until its tween starts again.
    play(10);
    runAbility();
    EXPECT_FLOAT_EQ(ability->getSpeed(), ability->getTopSpeed());
}

TEST_F(BoomerangTest, TheReachIsStrict) {
    // The boss at the origin keeps the ship's offset from the bee exact in floats.
    boss->setPosition(orb::Vec2(0, 0));
    ASSERT_NE(seedFirst([] { return lrand48() % 10 == 0; }), 0);
    runAbility();
    playToBurst();
    const orb::Vec2 at = bee(0, 0).display->getPosition();
    ASSERT_EQ(at, orb::Vec2(ability->getLoopRadius(), 0));
    const float reach = hero->getCollisionRadius() + ability->getBeeRadius();
    EXPECT_NEAR(reach, 0.07f * 360.0f, 1e-4f); // 0.03 W + 0.04 W
    struct Case {
        float dy;
        bool hit;
    };
    for (Case c : {Case{0, true}, Case{std::nextafter(reach, 0.0f), true}, Case{reach, false},
                   Case{-reach, false}}) {
        SCOPED_TRACE(c.dy);
        parkShip(at + orb::Vec2(0, c.dy));
        EXPECT_EQ(ability->isHit(), c.hit);
    }
}

TEST_F(BoomerangTest, HiddenBeesNeverHitNotBeforeTheBurstNorAfterTheEnd) {
    runAbility();
    // Waiting hidden at the hive point.
    for (int f = 1; f < 72; ++f) {
        parkShip(bee(1, 2).display->getPosition());
        play(1);
        EXPECT_FALSE(ability->isHit()) << "frame " << f;
    }
    playToBurst();
    parkShip(bee(1, 2).display->getPosition());
    EXPECT_TRUE(ability->isHit()); // shown: the same place hits
    play(408 - playFrame);
    ASSERT_EQ(timed.of(GameEvent::AbilityEnd).size(), 1u);
    // Lying hidden where they burst, across the orbit, through the pause before the next run
    // and that run's flight out.
    for (int a = 0; a < 3; ++a)
        for (int i = 0; i < 3; ++i) {
            parkShip(bee(a, i).display->getPosition());
            EXPECT_FALSE(ability->isHit()) << a << " " << i;
        }
    parkShip(bee(2, 0).display->getPosition());
    play(24);
    runAbility();
    parkShip(bee(2, 0).display->getPosition());
    EXPECT_FALSE(ability->isHit());
}

} // namespace
} // namespace gametest
