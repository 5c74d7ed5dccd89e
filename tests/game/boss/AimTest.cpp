// The aim attack under a stand-in boss with a real ship: the three patterns' explosions, sounds
// and end, each mark's deadly window after its explosion, marks that follow the ship's position
// when shown (so a moving ship escapes them), the draw order of the random orbit points, the
// rings' phase, and the inclusive reach of the hit test.
#include "boss/KivAbilityAim.h"
#include "game/boss/AbilityStage.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace gametest {
namespace {

using Aim = KivAbilityAim;

class AimTest : public AbilityStage<KivAbilityAim> {
protected:
    // Seeds lrand48 so that the next run plays `mode`; returns the seed.
    static long seedForMode(int mode) {
        return seedFirst([mode] { return lrand48() % 3 == mode; });
    }
    // The mark positions (ability coordinates) of the Boom events, in order.
    std::vector<orb::Vec2> boomPoints() const {
        std::vector<orb::Vec2> out;
        for (const TimedEvent* e : timed.of(GameEvent::Boom))
            out.push_back(orb::Vec2(e->payload["x"].float_value(), e->payload["y"].float_value()) -
                          boss->getPosition());
        return out;
    }
    int boomSounds() const { return playsOf("sounds/boom.ogg") + playsOf("sounds/boom_2.ogg"); }
    // Runs of consecutive hit frames as [first, last].
    std::vector<std::pair<int, int>> hitWindows() const {
        std::vector<std::pair<int, int>> out;
        for (int f : hitFrames()) {
            if (!out.empty() && out.back().second == f - 1)
                out.back().second = f;
            else
                out.push_back({f, f});
        }
        return out;
    }
};

int frameOf(double sec) { return static_cast<int>(std::lround(sec * 60.0)); }

TEST_F(AimTest, EachPatternExplodesSoundsAndEndsOnceOnTime) {
    EXPECT_FALSE(ability->isHit()); // never run
    parkShipAtDeg(200);
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        // Twice in a row, as the boss may choose it: the second performance starts clean.
        for (int pass = 0; pass < 2; ++pass) {
            ASSERT_NE(seedForMode(mode), 0);
            orb::clearRecordedRequests(*orb::getAudioEngine());
            runAbility();
            EXPECT_EQ(ability->getMode(), mode);
            play(frameOf(9.0));
            const auto ends = timed.of(GameEvent::AbilityEnd);
            ASSERT_EQ(ends.size(), 1u);
            const auto booms = timed.of(GameEvent::Boom);
            const auto shakes = timed.of(GameEvent::Shake);
            ASSERT_EQ(shakes.size(), booms.size());
            for (size_t i = 0; i < booms.size(); ++i) {
                EXPECT_FLOAT_EQ(shakes[i]->payload["force"].float_value(),
                                booms[i]->payload["size"].float_value());
                EXPECT_EQ(booms[i]->payload["soundOn"].bool_value(), mode != 2);
                EXPECT_FLOAT_EQ(booms[i]->payload["size"].float_value(),
                                mode == 2 ? Aim::kRingBoomSize : Aim::kSeriesBoomSize);
            }
            if (mode == 2) {
                ASSERT_EQ(booms.size() % 8, 0u);
                const int w = static_cast<int>(booms.size() / 8);
                EXPECT_TRUE(w == 3 || w == 4) << w;
                for (int k = 0; k < w; ++k) {
                    // A ring's eight explosions share a frame, 0.8 s into its 2 s.
                    EXPECT_NEAR(booms[8 * k]->frame, frameOf(2.0 * k + 0.8), 1);
                    EXPECT_EQ(booms[8 * k + 7]->frame, booms[8 * k]->frame);
                }
                EXPECT_NEAR(ends[0]->frame, frameOf(2.0 * w), 1);
                EXPECT_EQ(playsOf("sounds/aim.ogg"), w);
                EXPECT_EQ(boomSounds(), w); // one for eight explosions
            } else {
                const int n = static_cast<int>(booms.size());
                EXPECT_GE(n, 9);
                EXPECT_LE(n, 12);
                for (int j = 0; j < n; ++j)
                    EXPECT_NEAR(booms[j]->frame, frameOf(j * 0.536 + 0.67), 1) << j;
                EXPECT_NEAR(ends[0]->frame, frameOf(n * 0.536 + 0.97), 1);
                EXPECT_EQ(playsOf("sounds/aim.ogg"), n);
                EXPECT_EQ(boomSounds(), 0); // the explosions sound them
            }
            // Over and quiet: every mark hidden and disarmed.
            for (const Aim::Aim* a : ability->getAims()) {
                EXPECT_FALSE(a->isVisible());
                EXPECT_FALSE(a->isArmed());
            }
            EXPECT_FALSE(ability->isHit());
        }
    }
}

TEST_F(AimTest, AStandingShipIsHitOnlyInEachMarksWindowAfterItsExplosion) {
    parkShipAtDeg(90);
    ASSERT_NE(seedForMode(0), 0);
    runAbility();
    play(frameOf(8.0));
    const auto booms = timed.of(GameEvent::Boom);
    const auto windows = hitWindows();
    ASSERT_EQ(windows.size(), booms.size());
    // The window is [0.45, 1] of the 0.3 s tail after the explosion: about 8 to 18 frames.
    for (size_t j = 0; j < booms.size(); ++j) {
        SCOPED_TRACE("mark " + std::to_string(j));
        const int b = booms[j]->frame;
        EXPECT_GT(windows[j].first, b);
        EXPECT_NEAR(windows[j].first - b, 0.45 * 0.3 * 60, 1.5);
        EXPECT_NEAR(windows[j].second + 1 - b, 0.3 * 60, 1.5);
    }
}

TEST_F(AimTest, MarksAreLaidWhereTheShipIsWhenShownSoAMovingShipEscapes) {
    struct Case {
        KivHero::State state;
        bool hit;
    };
    for (Case c : {Case{KivHero::State::Stop, true}, Case{KivHero::State::Left, false},
                   Case{KivHero::State::Right, false}}) {
        SCOPED_TRACE(static_cast<int>(c.state));
        parkShipAtDeg(45);
        hero->setState(c.state);
        ASSERT_NE(seedForMode(0), 0);
        runAbility();
        std::vector<orb::Vec2> shipAt{shipInAbility()}; // shipAt[f]: after frame f
        for (int f = 1; f <= frameOf(8.0); ++f) {
            play(1);
            shipAt.push_back(shipInAbility());
        }
        ASSERT_EQ(timed.of(GameEvent::AbilityEnd).size(), 1u);
        const auto booms = timed.of(GameEvent::Boom);
        const auto points = boomPoints();
        for (size_t j = 0; j < points.size(); ++j) {
            // Shown 0.67 s before its explosion, at the ship's place of that moment.
            const int shown = booms[j]->frame - frameOf(0.67);
            float best = 1e9f;
            for (int f = std::max(0, shown - 2); f <= shown + 2; ++f)
                best = std::min(best, points[j].distance(shipAt[static_cast<size_t>(f)]));
            EXPECT_LT(best, 0.01f) << "mark " << j;
        }
        EXPECT_EQ(firstHitFrame >= 0, c.hit);
    }
}

TEST_F(AimTest, OrbitPointsAndShipMarksFollowTheDrawsInTheirOrder) {
    parkShipAtDeg(30);
    const orb::Vec2 ship = shipInAbility();
    // A seed whose series mixes both kinds of marks.
    const long seed = seedFirst([] {
        if (lrand48() % 3 != 1) return false;
        const long n = lrand48() % 4 + 9;
        int random = 0;
        for (long j = 0; j < n; ++j) {
            if (lrand48() % 2 == 0) {
                ++random;
                lrand48();
                lrand48();
            }
        }
        return random >= 2 && random <= n - 2;
    });
    ASSERT_NE(seed, 0);
    runAbility();
    play(frameOf(8.0));
    const std::vector<orb::Vec2> points = boomPoints();

    // The same draws in their promised order: mode, count, then per mark r (and x, y).
    srand48(seed);
    ASSERT_EQ(lrand48() % 3, 1);
    const long n = lrand48() % 4 + 9;
    ASSERT_EQ(points.size(), static_cast<size_t>(n));
    for (long j = 0; j < n; ++j) {
        SCOPED_TRACE("mark " + std::to_string(j));
        orb::Vec2 want = ship;
        if (lrand48() % 2 == 0) {
            const double x = static_cast<double>(lrand48() % 30) / 29.0 - 0.5;
            const double y = static_cast<double>(lrand48() % 30) / 29.0 - 0.5;
            const double len = std::hypot(x, y);
            want = orb::Vec2(static_cast<float>(x / len * kOrbitRadius),
                             static_cast<float>(y / len * kOrbitRadius));
        }
        EXPECT_NEAR(points[static_cast<size_t>(j)].x, want.x, 1e-3);
        EXPECT_NEAR(points[static_cast<size_t>(j)].y, want.y, 1e-3);
    }
}

TEST_F(AimTest, RingsCircleTheOrbitAndPhasesZeroAndPiLayTheSameRing) {
    // The seed whose first ring draws phase index `k` (of 0..9, phase k/9 of a half turn).
    auto ringOf = [this](long k) {
        const long seed = seedFirst([k] {
            if (lrand48() % 3 != 2) return false;
            lrand48();
            return lrand48() % 10 == k;
        });
        EXPECT_NE(seed, 0);
        runAbility();
        play(frameOf(1.0));
        std::vector<orb::Vec2> ring = boomPoints();
        EXPECT_EQ(ring.size(), 8u);
        return ring;
    };
    auto sortedAngles = [](const std::vector<orb::Vec2>& ring) {
        std::vector<double> a;
        for (orb::Vec2 p : ring)
            a.push_back(
                std::fmod(std::atan2(p.y, p.x) + 2 * std::numbers::pi, 2 * std::numbers::pi));
        std::sort(a.begin(), a.end());
        return a;
    };
    for (long k : {0, 4}) {
        SCOPED_TRACE("phase index " + std::to_string(k));
        const auto ring = ringOf(k);
        ASSERT_EQ(ring.size(), 8u);
        for (size_t i = 0; i < ring.size(); ++i) {
            EXPECT_NEAR(ring[i].length(), kOrbitRadius, 1e-3);
            const double want = static_cast<double>(i) * std::numbers::pi / 4 +
                                static_cast<double>(k) / 9.0 * std::numbers::pi;
            EXPECT_NEAR(std::atan2(ring[i].y, ring[i].x),
                        std::atan2(std::sin(want), std::cos(want)), 1e-5);
        }
    }
    const auto zero = sortedAngles(ringOf(0));
    const auto pi = sortedAngles(ringOf(9));
    ASSERT_EQ(zero.size(), pi.size());
    for (size_t i = 0; i < zero.size(); ++i) {
        const double d = std::remainder(zero[i] - pi[i], 2 * std::numbers::pi);
        EXPECT_NEAR(d, 0.0, 1e-5) << i;
    }
}

TEST_F(AimTest, TheReachIsInclusive) {
    // The boss at x = 0 keeps the ship's offset from the mark exact in floats.
    boss->setPosition(orb::Vec2(0, 384));
    parkShip(orb::Vec2(0, kOrbitRadius));
    ASSERT_NE(seedForMode(0), 0);
    runAbility();
    ASSERT_TRUE(playUntil([this] { return ability->getAims()[0]->isArmed(); }, 120));
    const orb::Vec2 mark = ability->getAims()[0]->getPosition();
    ASSERT_EQ(mark, orb::Vec2(0, kOrbitRadius));
    const float reach = ability->getAimSize() + hero->getCollisionRadius();
    EXPECT_NEAR(reach, 0.1f * 360.0f, 1e-4f); // 0.07 W + 0.03 W
    struct Case {
        float dx;
        bool hit;
    };
    for (Case c : {Case{0, true}, Case{reach, true}, Case{std::nextafter(reach, 100.0f), false},
                   Case{-reach, true}}) {
        SCOPED_TRACE(c.dx);
        parkShip(mark + orb::Vec2(c.dx, 0));
        EXPECT_EQ(ability->isHit(), c.hit);
    }
}

} // namespace
} // namespace gametest
