// The popcorn attack under a stand-in boss: the grid a span gives (6 x 31 x 1 on the game's
// orbit, 7 x 24 x 2 on a wider one, nothing where no row fits), where each popcorn starts and how
// long it falls (with the draws in order), the slaps, the paw's way in and out, the end, the
// strict reach of a popcorn, and the idle ship's fate in a game.
#include "boss/KivAbilityPopcorn.h"
#include "game/boss/AbilityStage.h"
#include "game/boss/Scenario.h"

#include "render/Sprite.h"
#include "scene/Director.h"

#include <cmath>
#include <set>
#include <vector>

namespace gametest {
namespace {

constexpr float kW = 360.0f;
// 0.15 W worked out in double: in single precision it comes out a hair over 54, and the game's
// 6-cell span would then hold only 5 columns.
constexpr float kCell = static_cast<float>(0.15 * 360.0);
constexpr float kPopRadius = 0.15f * kCell;
constexpr float kA = 320.0f;     // half the visible height at 360 x 640
constexpr int kLaunchFrame = 72; // 1.2 s

// What one planned slot draws, in the order of the launch: all columns first, then per slot the
// shortening, the turns and the direction.
struct Draws {
    std::vector<int> columns;
    std::vector<long> shorten, turns;
    std::vector<float> direction;
};
Draws drawLaunch(const KivAbilityPopcorn::Grid& g) {
    Draws d;
    for (int i = 0; i < g.count(); ++i) {
        const int rowStart = i / g.perRow * g.perRow;
        int c = 0;
        bool taken = true;
        while (taken) {
            c = static_cast<int>(lrand48() % g.columns);
            taken = false;
            for (int j = rowStart; j < i; ++j)
                taken = taken || d.columns[j] == c;
        }
        d.columns.push_back(c);
    }
    for (int i = 0; i < g.count(); ++i) {
        d.shorten.push_back(lrand48() % 5);
        d.turns.push_back(lrand48() % 10);
        d.direction.push_back((lrand48() % 2) ? -1.0f : 1.0f);
    }
    return d;
}

class PopcornTest : public AbilityStage<KivAbilityPopcorn> {
protected:
    const orb::Sprite* popcorn(int i) const { return ability->getPopcorns()[i]; }
    int visiblePopcorns() const {
        int n = 0;
        for (const orb::Sprite* p : ability->getPopcorns())
            n += p->isVisible() ? 1 : 0;
        return n;
    }
};

TEST_F(PopcornTest, GridColumnsRowsAndPopcornsPerRow) {
    struct Row {
        float spanCells;
        int columns, rows, perRow;
    };
    // The game's orbit (2 x 0.45 W = 6 cells), a wider one, a span short of one cell, and spans
    // so wide that 55 popcorns cannot fill a row of distinct columns or give any row at all.
    for (Row r : {Row{6, 6, 31, 1}, Row{7, 7, 24, 2}, Row{7.9f, 7, 24, 2}, Row{10, 10, 17, 3},
                  Row{0.5f, 0, 0, 0}, Row{2, 2, 94, 0}, Row{56, 0, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << r.spanCells << " cells");
        const auto g = KivAbilityPopcorn::gridFor(r.spanCells * kCell, kCell);
        EXPECT_EQ(g.columns, r.columns);
        EXPECT_EQ(g.rows, r.rows);
        EXPECT_EQ(g.perRow, r.perRow);
        EXPECT_LE(g.count(), KivAbilityPopcorn::kPopcornCount);
    }
    EXPECT_FLOAT_EQ(ability->getSpan(), 2.0f * kOrbitRadius);
    EXPECT_FLOAT_EQ(ability->getCellSize(), kCell);
    EXPECT_FLOAT_EQ(ability->getPopRadius(), 0.0225f * kW);
}

TEST_F(PopcornTest, ThirtyOnePopcornsFallOnePerRowFromTheirCellsAtOneSpeed) {
    parkShipAtDeg(-90); // below the boss, where this seed's popcorn never passes
    srand48(21);
    const auto grid = KivAbilityPopcorn::gridFor(2 * kOrbitRadius, kCell);
    const Draws draws = drawLaunch(grid);
    srand48(21);
    runAbility();
    step(kLaunchFrame - 1);
    EXPECT_EQ(visiblePopcorns(), 0) << "before the launch";
    step();
    ASSERT_EQ(visiblePopcorns(), 31);
    EXPECT_EQ(ability->getGrid().count(), 31);

    const float yEnd = -1.2f * kA;
    std::set<float> rowsSeen;
    for (int i = 0; i < 31; ++i) {
        SCOPED_TRACE(testing::Message() << "popcorn " << i);
        // Anchored at the layer's left edge; even rows a quarter cell right, odd ones left.
        const float stagger = (i % 2 == 0 ? 0.25f : -0.25f) * kCell;
        const float x = draws.columns[i] * kCell + 0.5f * kCell + stagger + 2 * kPopRadius;
        const float yStart = kA + 1.2f * kCell * i;
        EXPECT_NEAR(popcorn(i)->getPosition().x, x - bossAt.x, 1e-3);
        EXPECT_FLOAT_EQ(popcorn(i)->getPosition().y, yStart);
        rowsSeen.insert(yStart);
    }
    EXPECT_EQ(rowsSeen.size(), 31u);
    for (int i = 31; i < KivAbilityPopcorn::kPopcornCount; ++i) {
        EXPECT_FALSE(popcorn(i)->isVisible());
        EXPECT_EQ(popcorn(i)->getPosition(), orb::Vec2()) << "popcorn " << i;
    }

    // The first row starts at a and falls 2.2 a in 16 x 2.2 a / (2.2 a + 1.2 cell r) seconds,
    // shortened by its draw; it turns (m + 5) x 60 degrees on the way.
    const float t0 =
        16.0f * 2.2f * kA / (2.2f * kA + 1.2f * kCell * 31) * (1 - 0.076f * draws.shorten[0]);
    const int arrival = kLaunchFrame + static_cast<int>(std::ceil(t0 * 60.0f - 1e-3f));
    // The fall starts in the frame after the launch.
    step(arrival - kLaunchFrame - 1);
    EXPECT_GT(popcorn(0)->getPosition().y, yEnd);
    step();
    EXPECT_FLOAT_EQ(popcorn(0)->getPosition().y, yEnd);
    EXPECT_NEAR(popcorn(0)->getRotation(), draws.direction[0] * (draws.turns[0] + 5) * 60.0f, 1e-2);
    EXPECT_TRUE(popcorn(0)->isVisible()) << "shown until the end of the run";
}

TEST_F(PopcornTest, AWiderOrbitDropsFortyEightTwoPerRowInDistinctColumns) {
    // 7 cells of span: an orbit of 3.5 cells.
    auto wideShip = KivHero::create(bossAt, 3.5f * kCell);
    ASSERT_TRUE(wideShip);
    scene->addChild(wideShip.get());
    wideShip->setPosition(bossAt + orb::Vec2(0, -3.5f * kCell));
    auto wide = KivAbilityPopcorn::createAbility(wideShip.get());
    ASSERT_TRUE(wide);
    ability->getParent()->addChild(wide.get());
    srand48(3);
    wide->run();
    step(kLaunchFrame + 1);
    ASSERT_EQ(wide->getGrid().count(), 48);
    int shown = 0;
    for (int q = 0; q < 24; ++q) {
        const orb::Sprite* a = wide->getPopcorns()[2 * q];
        const orb::Sprite* b = wide->getPopcorns()[2 * q + 1];
        shown += (a->isVisible() ? 1 : 0) + (b->isVisible() ? 1 : 0);
        EXPECT_NE(a->getPosition().x, b->getPosition().x) << "row " << q;
        EXPECT_FLOAT_EQ(a->getPosition().y, kA + 1.2f * kCell * q) << "row " << q;
        EXPECT_FLOAT_EQ(b->getPosition().y, kA + 1.2f * kCell * q) << "row " << q;
    }
    EXPECT_EQ(shown, 48);
    for (int i = 48; i < KivAbilityPopcorn::kPopcornCount; ++i)
        EXPECT_FALSE(wide->getPopcorns()[i]->isVisible());
}

TEST_F(PopcornTest, NineteenSlapsThePawsWayInAndOutAndOneEndAfter17_2s) {
    parkShipAtDeg(-90);
    srand48(21);
    runAbility();
    const orb::Node* paw = ability->getPaw();
    const float pawLength = ability->getPawLength();
    EXPECT_FLOAT_EQ(pawLength, 0.45f * kW);
    EXPECT_TRUE(paw->isVisible());
    EXPECT_FLOAT_EQ(paw->getRotation(), 180.0f);
    const orb::Vec2 start(0, kA + pawLength + 0.1f * kW), rest(0, kA + 0.1f * kW);
    EXPECT_EQ(paw->getPosition(), start);
    step(35);
    EXPECT_GT(paw->getPosition().y, rest.y);
    step(); // 0.6 s: at rest
    EXPECT_NEAR(paw->getPosition().y, rest.y, 1e-3);
    step(768 - 36); // 12.8 s: withdrawing starts
    EXPECT_NEAR(paw->getPosition().y, rest.y, 1e-3);
    step(48); // 0.8 s later it is back above the screen
    EXPECT_NEAR(paw->getPosition().y, start.y, 1e-3);

    step(1032 - 768 - 48 - 1);
    EXPECT_EQ(spy.count(GameEvent::AbilityEnd), 0);
    step(); // 17.2 s
    EXPECT_EQ(spy.count(GameEvent::AbilityEnd), 1);
    EXPECT_FALSE(paw->isVisible());
    EXPECT_EQ(visiblePopcorns(), 0);
    step(120);
    EXPECT_EQ(spy.count(GameEvent::AbilityEnd), 1);

    const auto shakes = timed.of(GameEvent::Shake);
    ASSERT_EQ(shakes.size(), 19u);
    for (size_t k = 0; k < shakes.size(); ++k) {
        SCOPED_TRACE(testing::Message() << "slap " << k);
        EXPECT_FLOAT_EQ(shakes[k]->payload["force"].float_value(), 2.2f);
        EXPECT_FLOAT_EQ(shakes[k]->payload["dt"].float_value(), 0.52f);
        // 0.39 s into each 0.65 s slap.
        EXPECT_NEAR(shakes[k]->frame, (0.39 + 0.65 * k) * 60.0, 1.0);
    }
    EXPECT_EQ(spy.count(GameEvent::Boom), 0);
    EXPECT_EQ(playsOf("sounds/big_cat.ogg"), 19);
}

TEST_F(PopcornTest, ReachIsStrictAndNothingHitsBeforeARun) {
    for (int deg = 0; deg < 360; deg += 5) {
        parkShipAtDeg(deg);
        EXPECT_FALSE(ability->isHit()) << deg << " degrees";
    }
    // Unlaunched popcorns rest at the boss centre: a ship exactly popcorn radius + ship radius
    // away does not touch them, one a float step nearer does.
    boss->setPosition(orb::Vec2());
    const float reach = ability->getPopRadius() + hero->getCollisionRadius();
    hero->setPosition(orb::Vec2(0.0f, reach));
    EXPECT_FALSE(ability->isHit());
    hero->setPosition(orb::Vec2(0.0f, std::nextafter(reach, 0.0f)));
    EXPECT_TRUE(ability->isHit());
}

TEST_F(PopcornTest, APopcornPassingThroughTheShipHitsIt) {
    // The ship parked in the path of the first row's popcorn, below the boss (away from the
    // resting popcorns at its centre).
    srand48(21);
    const auto grid = KivAbilityPopcorn::gridFor(2 * kOrbitRadius, kCell);
    const Draws draws = drawLaunch(grid);
    const float x = draws.columns[0] * kCell + 0.75f * kCell + 2 * kPopRadius - bossAt.x;
    parkShip(orb::Vec2(x, -100.0f));
    srand48(21);
    runAbility();
    ASSERT_TRUE(playUntil([&] { return firstHitFrame > 0; }, 1032));
    EXPECT_GT(firstHitFrame, kLaunchFrame);
    EXPECT_LT(popcorn(0)->getPosition().distance(shipInAbility()),
              kPopRadius + hero->getCollisionRadius());
}

TEST_F(PopcornTest, InAGameTheIdleShipIsHitByFallingPopcorn) {
    const nlohmann::json report = runScenario(Kiv::Abilities::Id::Popcorn, 5, 60, dataDir);
    ASSERT_FALSE(report.is_null());
    const auto hits = eventsNamed(report, "HeroHit");
    ASSERT_GE(hits.size(), 1u);
    // Only the popcorn hits: never before it starts falling 1.2 s into a performance.
    const auto& starts = report["abilities"];
    for (const auto& hit : hits) {
        const int frame = hit["frame"].get<int>();
        int since = -1;
        for (const auto& s : starts)
            if (s["frame"].get<int>() <= frame) since = frame - s["frame"].get<int>();
        EXPECT_GT(since, kLaunchFrame) << "hit at frame " << frame;
    }
}

} // namespace
} // namespace gametest
