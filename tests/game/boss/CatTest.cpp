// The cat attack under a stand-in boss: columns and rows (length, "fly" cycles, lanes, sound),
// the lane directions and crossing times the draws give, the body box a quarter turn further
// than the display, and hits (first cat in list order, one explosion, a cat that hit is out).
#include "boss/KivAbilityCat.h"
#include "game/boss/AbilityStage.h"
#include "game/boss/Scenario.h"

#include "skeleton/ArmatureDisplay.h"

#include <array>
#include <cmath>
#include <vector>

namespace gametest {
namespace {

constexpr int kCats = KivAbilityCat::kCatCount;
using Directions = std::array<int, kCats>;

// The draws of one run whose lanes go in `directions`, as the attack takes them: orientation,
// head-start direction, then per lane the flip draw, the head start (only when the lane runs in
// the head-start direction), the sprint shortening and the hop time.
struct Draws {
    bool columns = false;
    long headStartDirection = 0;
    std::array<long, kCats> flip{}, headStart{}, shorten{}, hop{};
};
Draws takeDraws(const Directions& directions) {
    Draws d;
    d.columns = lrand48() % 2 == 0;
    d.headStartDirection = lrand48() & 1;
    for (int i = 0; i < kCats; ++i) {
        d.flip[i] = lrand48() % 9;
        d.headStart[i] = directions[i] == d.headStartDirection ? lrand48() % 10 : 0;
        d.shorten[i] = lrand48();
        d.hop[i] = lrand48() % 15;
    }
    return d;
}

class CatTest : public AbilityStage<KivAbilityCat> {
protected:
    orb::Node* cat(int i) const { return ability->getCats()[i]; }
    // A seed whose first run, if its lanes go in `directions`, has draws satisfying `want`.
    template <class Want> long seedWhere(const Directions& directions, Want want) {
        for (long seed = 1; seed < 200000; ++seed) {
            srand48(seed);
            if (want(takeDraws(directions))) return seed;
        }
        ADD_FAILURE() << "no seed found";
        return 1;
    }
    // Lane directions read from the cats (1: up or leftwards, 0: down or rightwards).
    Directions directionsOnScreen() const {
        Directions out{};
        for (int i = 0; i < kCats; ++i) {
            const float r = cat(i)->getRotation();
            out[i] = (r == 0.0f || r == -90.0f) ? 1 : 0;
        }
        return out;
    }
};

TEST_F(CatTest, ColumnsAndRowsTakeTheirTimeAndFillTheLanes) {
    parkShipAtDeg(45);
    struct Row {
        bool columns;
        float lengthSec;
        int flyPasses;
    };
    const float g = 360.0f / 7.0f;
    for (Row row : {Row{true, 4.4f, 4}, Row{false, 3.3f, 3}}) {
        SCOPED_TRACE(row.columns ? "columns" : "rows");
        spy.events.clear();
        srand48(seedWhere({}, [&](const Draws& d) { return d.columns == row.columns; }));
        const int meows = playsOf("sounds/meow.ogg");
        runAbility();
        EXPECT_EQ(playsOf("sounds/meow.ogg"), meows + 1);

        for (int i = 0; i < kCats; ++i) {
            SCOPED_TRACE(testing::Message() << "lane " << i);
            EXPECT_TRUE(cat(i)->isVisible());
            const orb::Vec2 at = cat(i)->getPosition() + bossAt;
            const float r = cat(i)->getRotation();
            if (row.columns) {
                EXPECT_NEAR(at.x, g * i + g / 2, 1e-3);
                EXPECT_TRUE(r == 0.0f || r == 180.0f) << r;
            } else {
                EXPECT_NEAR(at.y, g * i + g / 2 + (640.0f - 360.0f) / 2, 1e-3);
                EXPECT_TRUE(r == 90.0f || r == -90.0f) << r;
            }
            auto* display = dynamic_cast<orb::skeleton::ArmatureDisplay*>(cat(i));
            ASSERT_NE(display, nullptr);
            const orb::skeleton::AnimationState* fly = display->getAnimation()->getState("fly");
            ASSERT_NE(fly, nullptr);
            EXPECT_EQ(fly->getPlayTimes(), row.flyPasses);
            EXPECT_NEAR(fly->getTotalTime() / fly->getTimeScale(), 1.4f, 1e-5);
        }
        const int frames = static_cast<int>(std::lround(row.lengthSec * 60.0));
        step(frames - 1);
        EXPECT_EQ(spy.count(GameEvent::AbilityEnd), 0);
        step(2);
        EXPECT_EQ(spy.count(GameEvent::AbilityEnd), 1);
        step(120); // the slowest cats finish after the end; nothing else is pending
        EXPECT_EQ(spy.count(GameEvent::AbilityEnd), 1);
        for (int i = 0; i < kCats; ++i)
            EXPECT_FALSE(cat(i)->isVisible()) << "lane " << i;
    }
}

TEST_F(CatTest, FlipDrawsBreakTheAlternationAtMostTwiceAndSetEachCrossing) {
    parkShipAtDeg(45);
    struct Row {
        const char* name;
        bool zeroOnLaneZero;
        Directions directions;
    };
    const Row rows[] = {
        {"every flip draw non-zero", false, {0, 0, 1, 0, 1, 0, 1}},
        {"a zero flip draw on lane 0 only", true, {1, 1, 1, 0, 1, 0, 1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const long seed = seedWhere(row.directions, [&](const Draws& d) {
            if (!d.columns) return false;
            for (int i = 0; i < kCats; ++i)
                if ((d.flip[i] == 0) != (row.zeroOnLaneZero && i == 0)) return false;
            return true;
        });
        srand48(seed);
        const Draws draws = takeDraws(row.directions);
        srand48(seed);
        ability->run();
        EXPECT_EQ(directionsOnScreen(), row.directions);
        step();

        // Each cat peeks in by 0.4 body lengths over its hop time, then sprints for T less its
        // head start and shortening, and hides on arrival.
        const double t = 4.4;
        std::array<orb::Vec2, kCats> start{};
        std::array<int, kCats> hopFrame{}, endFrame{};
        for (int i = 0; i < kCats; ++i) {
            start[i] = cat(i)->getPosition();
            const double hopSec = 0.8 * (0.2 + 0.5 * draws.hop[i] / 14.0);
            const double headStart = draws.headStart[i] / 9.0 * t * 0.12;
            const double sprintSec = t - headStart - (draws.shorten[i] % 10) / 9.0 * t * 0.2;
            hopFrame[i] = static_cast<int>(std::ceil(hopSec * 60.0 - 1e-3));
            endFrame[i] = static_cast<int>(std::ceil((0.8 + sprintSec) * 60.0 - 1e-3));
        }
        const float hopLength = 0.4f * ability->getBodySize().height;
        for (int frame = 1; frame <= 330; ++frame) {
            step();
            for (int i = 0; i < kCats; ++i) {
                const float moved = cat(i)->getPosition().distance(start[i]);
                if (frame >= hopFrame[i] && frame < 48) { // hopped in, waiting until 0.8 s
                    EXPECT_NEAR(moved, hopLength, 1e-3) << "lane " << i << " frame " << frame;
                }
                if (frame == endFrame[i] - 2) {
                    EXPECT_TRUE(cat(i)->isVisible()) << "lane " << i;
                }
                if (frame == endFrame[i] + 2) {
                    EXPECT_FALSE(cat(i)->isVisible()) << "lane " << i;
                }
            }
        }
    }
}

TEST_F(CatTest, TheHitBoxLiesAQuarterTurnFurtherThanTheCat) {
    // Before any run every cat rests at the boss centre, clear of the orbit.
    for (int deg = 0; deg < 360; deg += 5) {
        parkShipAtDeg(deg);
        ASSERT_FALSE(ability->isHit()) << deg << " degrees";
    }
    const orb::Size body = ability->getBodySize();
    ASSERT_GT(body.height, body.width + 2 * hero->getCollisionRadius());
    // The ship sits half a body length plus a little off the cat's centre: along the cat's own
    // axis (inside what is drawn, outside the box) or across it (the other way round).
    const float off = body.height / 2 - 2.0f;
    struct Row {
        int cat;
        float rotationDeg;
        orb::Vec2 alongCat; // the cat's heading, in the layer (y up)
    };
    const orb::Vec2 catAt(0.0f, -100.0f);
    for (Row row :
         {Row{0, 0, {0, 1}}, Row{1, 180, {0, -1}}, Row{2, 90, {1, 0}}, Row{3, -90, {-1, 0}}}) {
        SCOPED_TRACE(testing::Message() << "rotation " << row.rotationDeg);
        cat(row.cat)->setPosition(catAt);
        cat(row.cat)->setRotation(row.rotationDeg);
        const orb::Vec2 across(row.alongCat.y, -row.alongCat.x);
        parkShip(catAt + row.alongCat * off);
        EXPECT_FALSE(ability->isHit());
        parkShip(catAt + across * off);
        EXPECT_TRUE(ability->isHit());
        cat(row.cat)->setPosition(orb::Vec2()); // out of the way of the next row
    }
}

TEST_F(CatTest, OnlyTheFirstCatInListOrderExplodesAndACatThatHitIsOut) {
    const orb::Vec2 ship(40.0f, -120.0f);
    parkShip(ship);
    for (int i : {5, 2}) {
        cat(i)->setVisible(true);
        cat(i)->setPosition(ship + orb::Vec2(3.0f * i, 0.0f));
    }
    EXPECT_TRUE(ability->isHit());
    const auto booms = eventsOf(GameEvent::Boom);
    ASSERT_EQ(booms.size(), 1u);
    EXPECT_NEAR(booms[0].payload["x"].float_value(), bossAt.x + ship.x + 6.0f, 1e-3);
    EXPECT_NEAR(booms[0].payload["y"].float_value(), bossAt.y + ship.y, 1e-3);
    EXPECT_FLOAT_EQ(booms[0].payload["size"].float_value(), 1.9f);
    EXPECT_TRUE(booms[0].payload["soundOn"].bool_value());
    EXPECT_FALSE(cat(2)->isVisible());
    EXPECT_TRUE(cat(5)->isVisible());
    // Asked again (a revived ship in the same place): cat 2 is out, cat 5 still counts.
    EXPECT_TRUE(ability->isHit());
    EXPECT_EQ(spy.count(GameEvent::Boom), 2);
    EXPECT_FALSE(cat(5)->isVisible());
    EXPECT_FALSE(ability->isHit());
    EXPECT_EQ(spy.count(GameEvent::Boom), 2);
}

TEST_F(CatTest, ACatThatHitRunsOnHiddenAndHarmlessUntilTheNextRun) {
    // The top of the orbit is on the middle column's centre line; only that lane's cat crosses.
    parkShipAtDeg(90);
    const long seed = seedWhere({}, [](const Draws& d) { return d.columns; });
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(testing::Message() << "run " << run);
        spy.events.clear();
        srand48(seed);
        runAbility();
        int hits = 0, firstHit = 0;
        for (int frame = 1; frame <= 330; ++frame) {
            step();
            if (!ability->isHit()) continue; // polled every frame, as if revived at once
            ++hits;
            if (!firstHit) firstHit = frame;
        }
        EXPECT_EQ(hits, 1);
        EXPECT_GT(firstHit, 48); // not while peeking in
        EXPECT_EQ(spy.count(GameEvent::Boom), 1);
        EXPECT_FALSE(cat(3)->isVisible());
    }
}

TEST_F(CatTest, InAGameTheIdleShipIsKnockedOutByACatThatExplodes) {
    const nlohmann::json report = runScenario(Kiv::Abilities::Id::Cat, 5, 60, dataDir);
    ASSERT_FALSE(report.is_null());
    // The hit comes with the cat's explosion, in the same frame.
    const auto hits = eventsNamed(report, "HeroHit");
    ASSERT_GE(hits.size(), 1u) << "the idle ship was never hit";
    for (const auto& hit : hits) {
        int catBooms = 0;
        for (const auto& boom : eventsNamed(report, "Boom")) {
            if (boom["frame"] != hit["frame"]) continue;
            EXPECT_NEAR(boom["payload"]["size"].get<double>(), 1.9, 1e-6);
            EXPECT_EQ(boom["payload"]["soundOn"], true);
            ++catBooms;
        }
        EXPECT_EQ(catBooms, 1) << "frame " << hit["frame"];
    }
}

} // namespace
} // namespace gametest
