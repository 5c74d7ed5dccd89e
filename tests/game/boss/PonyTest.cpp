// The pony attack under a stand-in boss: how many ponies a level gets and how long the attack
// lasts, where they burst (distinct directions, 0 and 8 both allowed), how they face, the debris
// star and its draws, and which part hits the ship.
#include "boss/KivAbilityPony.h"
#include "game/boss/AbilityStage.h"
#include "game/boss/Scenario.h"

#include "render/Sprite.h"

#include <cmath>
#include <limits>
#include <vector>

namespace gametest {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr float kH = 640.0f;

// The directions (0 .. 8, 45 degrees apart) a run at `count` ponies picks from the generator's
// current state, consuming the same draws: a direction already held is drawn again. `draws`
// counts the draws taken.
std::vector<long> drawDirections(int count, int* draws = nullptr) {
    std::vector<long> held;
    while (static_cast<int>(held.size()) < count) {
        const long j = lrand48() % 9;
        if (draws) ++*draws;
        bool taken = false;
        for (long h : held)
            taken = taken || h == j;
        if (!taken) held.push_back(j);
    }
    return held;
}

// A seed whose first run at `count` ponies satisfies `want(directions, draws)`.
template <class Want> long seedWhere(int count, Want want) {
    for (long seed = 1; seed < 100000; ++seed) {
        srand48(seed);
        int draws = 0;
        const std::vector<long> held = drawDirections(count, &draws);
        if (want(held, draws)) return seed;
    }
    ADD_FAILURE() << "no seed found";
    return 1;
}

class PonyTest : public AbilityStage<KivAbilityPony> {
protected:
    const KivAbilityPony::Pony& pony(int i) const { return ability->getPonies()[i]; }
    orb::Vec2 orbitPoint(long j) const {
        return orb::Vec2(static_cast<float>(kOrbitRadius * std::cos(j * kPi / 4)),
                         static_cast<float>(kOrbitRadius * std::sin(j * kPi / 4)));
    }
};

TEST_F(PonyTest, LevelSetsPonyCountAndAttackLength) {
    parkShipAtDeg(22.5); // between two directions: no piece ever reaches it
    struct Row {
        int level, ponies;
    };
    for (Row row : {Row{0, 3}, Row{3, 3}, Row{4, 4}, Row{9, 4}, Row{3, 3}}) {
        SCOPED_TRACE(testing::Message() << "level " << row.level);
        spy.events.clear();
        Kiv::GD::Shared::getInstance()->getStatic().level = row.level;
        srand48(row.level + 7);
        runAbility();
        const double lengthSec = 1.368 * row.ponies + 4.56;
        const int endFrame = static_cast<int>(std::ceil(lengthSec * 60.0 - 1e-3));
        step(endFrame - 1);
        EXPECT_EQ(spy.count(GameEvent::AbilityEnd), 0);
        step();
        EXPECT_EQ(spy.count(GameEvent::AbilityEnd), 1);
        EXPECT_EQ(spy.count(GameEvent::Boom), row.ponies);
        step(120); // nothing of the run is left pending
        EXPECT_EQ(spy.count(GameEvent::AbilityEnd), 1);
        EXPECT_EQ(spy.count(GameEvent::Boom), row.ponies);
        for (int i = 0; i < KivAbilityPony::kPonyCount; ++i) {
            EXPECT_FALSE(pony(i).display->isVisible());
            for (const orb::Sprite* piece : pony(i).debris)
                EXPECT_FALSE(piece->isVisible());
        }
    }
}

TEST_F(PonyTest, PoniesBurstAtDistinctOrbitPointsFacingUpright) {
    parkShipAtDeg(22.5);
    Kiv::GD::Shared::getInstance()->getStatic().level = 4;
    // A seed that draws both directions on the positive x axis and also draws some direction
    // twice, so the repeat is rejected while 0 and 8 both stand.
    const long seed = seedWhere(4, [](const std::vector<long>& held, int draws) {
        bool zero = false, eight = false;
        for (long j : held) {
            zero = zero || j == 0;
            eight = eight || j == 8;
        }
        return zero && eight && draws > 4;
    });
    srand48(seed);
    const std::vector<long> directions = drawDirections(4);
    srand48(seed);
    runAbility();

    // Heading: the art faces left, turned by 180 - direction and mirrored vertically when that
    // would leave it upside down.
    auto expectedRotation = [](long j) {
        const double r = 180.0 - 45.0 * static_cast<double>(j % 8);
        return r < 0 ? r + 360.0 : r;
    };
    int frame = 0;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(testing::Message() << "pony " << i << " direction " << directions[i]);
        // Launched at 1.368 s x i; fully grown 0.72 s later.
        const int grown = static_cast<int>(std::ceil((1.368 * i + 0.72) * 60.0)) + 2;
        step(grown - frame);
        frame = grown;
        const orb::Node* display = pony(i).display;
        EXPECT_TRUE(display->isVisible());
        EXPECT_NEAR(display->getRotation(), expectedRotation(directions[i]), 1e-3);
        const double r = display->getRotation();
        const bool upright = r > 270.0 || r < 90.0;
        EXPECT_FLOAT_EQ(display->getScaleX(), ability->getPonyScale());
        EXPECT_FLOAT_EQ(display->getScaleY(),
                        upright ? ability->getPonyScale() : -ability->getPonyScale());
    }
    step(600);
    const auto booms = eventsOf(GameEvent::Boom);
    ASSERT_EQ(booms.size(), 4u);
    int onPositiveX = 0;
    for (size_t i = 0; i < booms.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "boom " << i);
        const orb::Vec2 at = bossAt + orbitPoint(directions[i]);
        EXPECT_NEAR(booms[i].payload["x"].float_value(), at.x, 1e-3);
        EXPECT_NEAR(booms[i].payload["y"].float_value(), at.y, 1e-3);
        EXPECT_FLOAT_EQ(booms[i].payload["size"].float_value(), 1.0f);
        EXPECT_TRUE(booms[i].payload["soundOn"].bool_value());
        onPositiveX += directions[i] % 8 == 0 ? 1 : 0;
    }
    EXPECT_EQ(onPositiveX, 2);
}

TEST_F(PonyTest, DebrisFliesAStarReachingHAfter1_8sFastAtTheEnd) {
    parkShipAtDeg(22.5);
    Kiv::GD::Shared::getInstance()->getStatic().level = 3;
    const long seed = 11;
    srand48(seed);
    drawDirections(3);
    // Each piece of the first burst draws its start rotation, its turns, then its direction.
    struct Spin {
        float startDeg, turnDeg;
    };
    std::vector<Spin> spins;
    for (int k = 0; k < KivAbilityPony::kDebrisCount; ++k) {
        const float start = static_cast<float>(lrand48() % 360);
        const long turns = lrand48() % 7 + 3;
        const float direction = (lrand48() % 2) ? -1.0f : 1.0f;
        spins.push_back({start, static_cast<float>(turns) * 360.0f * direction});
    }
    srand48(seed);
    runAbility();

    const auto& debris = pony(0).debris;
    const int burstFrame = stepUntil([&] { return debris[0]->isVisible(); });
    // The burst sequence starts in the frame after the launch, so it lags the launch by one frame.
    EXPECT_NEAR(burstFrame, (2.4 + 0.36 + 0.108) * 60.0 + 1.0, 1.0);
    const orb::Vec2 q = pony(0).display->getPosition();
    for (int k = 0; k < KivAbilityPony::kDebrisCount; ++k) {
        EXPECT_TRUE(debris[k]->isVisible());
        EXPECT_EQ(debris[k]->getPosition(), q);
        EXPECT_EQ(debris[k]->getOpacity(), 0);
        EXPECT_FLOAT_EQ(debris[k]->getRotation(), spins[k].startDeg) << "piece " << k;
    }
    auto reached = [&](int k) { return debris[k]->getPosition().distance(q); };

    step(54); // half the flight: sine-in has covered 1 - cos(45 degrees) of the way
    for (int k = 0; k < KivAbilityPony::kDebrisCount; ++k)
        EXPECT_NEAR(reached(k), kH * (1.0 - std::cos(kPi / 4)), 0.01 * kH) << "piece " << k;
    step(53);
    for (int k = 0; k < KivAbilityPony::kDebrisCount; ++k) {
        EXPECT_LT(reached(k), kH) << "piece " << k;
        EXPECT_GT(reached(k), 0.96f * kH) << "piece " << k; // the last frame covers the most
    }
    step();
    for (int k = 0; k < KivAbilityPony::kDebrisCount; ++k) {
        SCOPED_TRACE(testing::Message() << "piece " << k);
        EXPECT_NEAR(reached(k), kH, 1e-3);
        const orb::Vec2 dir = (debris[k]->getPosition() - q) * (1.0f / kH);
        EXPECT_NEAR(dir.x, std::cos(2 * kPi * k / 12), 1e-5);
        EXPECT_NEAR(dir.y, std::sin(2 * kPi * k / 12), 1e-5);
        EXPECT_EQ(debris[k]->getOpacity(), 255);
        EXPECT_NEAR(debris[k]->getRotation(), spins[k].startDeg + spins[k].turnDeg, 1e-2);
        EXPECT_TRUE(debris[k]->isVisible());
    }
    stepUntil([&] { return !debris[0]->isVisible(); });
    for (const orb::Sprite* piece : debris) {
        EXPECT_FALSE(piece->isVisible());
        EXPECT_NEAR(piece->getPosition().distance(q), kH, 1e-3); // rests where it landed
    }
}

TEST_F(PonyTest, AShipAtATargetIsHitByTheDebrisNotByThePony) {
    Kiv::GD::Shared::getInstance()->getStatic().level = 3;
    const long seed = 5;
    srand48(seed);
    const long first = drawDirections(3)[0];
    parkShip(orbitPoint(first));
    srand48(seed);
    runAbility();
    const auto& debris = pony(0).debris;
    for (int frame = 1; frame < 400; ++frame) {
        step();
        const bool hit = ability->isHit();
        if (!debris[0]->isVisible()) {
            ASSERT_FALSE(hit) << "frame " << frame;
            continue;
        }
        // The pony stood on the ship since it arrived; the hit comes with the debris.
        EXPECT_TRUE(hit) << "frame " << frame;
        EXPECT_NEAR(pony(0).display->getPosition().distance(orbitPoint(first)), 0.0f, 1e-3);
        EXPECT_GE(frame / 60.0, 2.4 + 0.36);
        return;
    }
    ADD_FAILURE() << "the debris never came";
}

TEST_F(PonyTest, NothingHitsBeforeARunAndTheReachIsInclusive) {
    for (int deg = 0; deg < 360; deg += 5) {
        parkShipAtDeg(deg);
        EXPECT_FALSE(ability->isHit()) << deg << " degrees";
    }
    // Pieces never thrown rest at the boss centre: a ship exactly ship radius + piece radius
    // away touches them, one float step further does not. (The boss sits at the layer origin
    // here so that the distance can equal the reach exactly.)
    const float reach = hero->getCollisionRadius() + ability->getPieceRadius();
    EXPECT_FLOAT_EQ(reach, 0.065f * 360.0f);
    boss->setPosition(orb::Vec2());
    hero->setPosition(orb::Vec2(0.0f, -reach));
    EXPECT_TRUE(ability->isHit());
    hero->setPosition(orb::Vec2(0.0f, -std::nextafter(reach, 1e9f)));
    EXPECT_FALSE(ability->isHit());
}

TEST_F(PonyTest, InAGameTheIdleShipIsHitByFlyingDebris) {
    const nlohmann::json report = runScenario(Kiv::Abilities::Id::Pony, 5, 60, dataDir);
    ASSERT_FALSE(report.is_null());
    const auto hits = eventsNamed(report, "HeroHit");
    ASSERT_GE(hits.size(), 1u);
    // Only flying pieces reach the orbit: each hit falls within the flight (1.8 s, starting
    // 0.108 s after the explosion) of some burst, not necessarily the nearest one: a piece
    // thrown at the bottom of the orbit crosses the boss and reaches the top.
    const auto booms = eventsNamed(report, "Boom");
    for (const auto& hit : hits) {
        const int frame = hit["frame"].get<int>();
        bool inFlight = false;
        for (const auto& boom : booms) {
            const int burst = boom["frame"].get<int>();
            inFlight = inFlight || (frame > burst + 6 && frame <= burst + 7 + 108);
        }
        EXPECT_TRUE(inFlight) << "hit at frame " << frame;
    }
}

} // namespace
} // namespace gametest
