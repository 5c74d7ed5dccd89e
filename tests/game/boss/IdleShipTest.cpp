// Attacks that reach a ship nobody flies, through the run driver (--ability NAME, a seed): the
// ship is hit once, after it has blinked in; with no star to revive it the game ends in that
// frame and the boss starts nothing more; each performance before it lasts as long as it
// promises. With stars to spend, the ship outlives a performance.
#include "app/RunDriver.h"
#include "boss/AbilityNames.h"
#include "game/GameFixture.h"
#include "game/boss/Scenario.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>

namespace gametest {
namespace {

using Kiv::Abilities::Id;

class IdleShipTest : public GameTest {};

TEST_F(IdleShipTest, TheAttackHitsTheStandingShipOnce) {
    struct Case {
        Id attack;
        long seed;
        int performanceFrames; // from a start to its end; 0 where the pattern sets it
    };
    for (Case c : {Case{Id::Aim, 5, 0}, Case{Id::Aim, 9, 0}, Case{Id::Boomerang, 5, 408},
                   Case{Id::Boomerang, 9, 408}, Case{Id::Pony, 5, 520}, Case{Id::Pony, 9, 520},
                   Case{Id::Cat, 5, 0}, Case{Id::Cat, 9, 0}, Case{Id::PortalRockets, 5, 0},
                   Case{Id::PortalRockets, 9, 0}, Case{Id::Popcorn, 5, 1032},
                   Case{Id::Popcorn, 9, 1032}, Case{Id::SuperExplosionWithShield, 5, 822},
                   Case{Id::SuperExplosionWithShield, 9, 822}, Case{Id::Spiral, 5, 0},
                   Case{Id::Spiral, 9, 0}, Case{Id::Lasers, 5, 0}, Case{Id::Lasers, 9, 0}}) {
        SCOPED_TRACE(std::string(Kiv::Abilities::name(c.attack)) + " seed " +
                     std::to_string(c.seed));
        const nlohmann::json report = runScenario(c.attack, c.seed, 40, dataDir);
        ASSERT_FALSE(report.is_null());

        const auto& starts = report["abilities"];
        ASSERT_FALSE(starts.empty());
        for (const auto& s : starts)
            EXPECT_EQ(s["name"], Kiv::Abilities::name(c.attack));
        std::vector<int> hits, ends, gameEnds;
        for (const auto& e : report["events"]) {
            if (e["event"] == "HeroHit") hits.push_back(e["frame"].get<int>());
            if (e["event"] == "AbilityEnd") ends.push_back(e["frame"].get<int>());
            if (e["event"] == "GameEnd") gameEnds.push_back(e["frame"].get<int>());
        }
        ASSERT_EQ(hits.size(), 1u);
        EXPECT_GT(hits[0], 90) << "hit while blinking in";
        EXPECT_EQ(gameEnds, std::vector<int>{hits[0]});
        EXPECT_LE(starts.back()["frame"].get<int>(), hits[0]) << "an attack after the end";
        if (c.performanceFrames > 0) {
            for (size_t k = 0; k < ends.size(); ++k)
                EXPECT_EQ(ends[k] - starts[k]["frame"].get<int>(), c.performanceFrames) << k;
        }
    }
}

// With two stars the standing ship is revived after each hit and outlives portal rockets
// performances. A rocket that hits is put out; a performance whose two rockets both hit is over in
// the frame of the second hit, with no explosion; otherwise the rockets left explode 6 s after
// their launch and it lasts 7.1 s to 7.2 s. The next one starts 0.4 s after each end. In the
// first performance both rockets reach the ship: the one that flies through it while it blinks
// back in, straight above the boss, curves back and finds it.
TEST_F(IdleShipTest, TwoStarsOutlivePortalRocketsPerformances) {
    for (const long seed : {5L, 9L}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const std::string dir = dataDir + "stars" + std::to_string(seed) + "/";
        std::filesystem::create_directories(dir);
        orb::FileUtils::getInstance()->setWritablePath(dir);
        Kiv::GD::Shared::getInstance()->getSaved().initGDFile();
        Kiv::GD::Shared::getInstance()->getSaved().set("CNT_STARS", orb::Value(2));
        const nlohmann::json report = runScenario(Id::PortalRockets, seed, 20, dir);
        ASSERT_FALSE(report.is_null());

        std::vector<int> hits, ends, booms, revives, gameEnds;
        for (const auto& e : report["events"]) {
            const int frame = e["frame"].get<int>();
            if (e["event"] == "HeroHit") hits.push_back(frame);
            if (e["event"] == "AbilityEnd") ends.push_back(frame);
            if (e["event"] == "Boom") booms.push_back(frame);
            if (e["event"] == "HeroRevive") revives.push_back(frame);
            if (e["event"] == "GameEnd") gameEnds.push_back(frame);
        }
        ASSERT_EQ(revives.size(), 2u);
        ASSERT_EQ(gameEnds.size(), 1u) << "the third hit ends the game";
        ASSERT_EQ(hits.size(), 3u);
        EXPECT_EQ(gameEnds[0], hits[2]);
        const auto& starts = report["abilities"];
        ASSERT_EQ(starts.size(), ends.size() + 1) << "the last one runs when the game ends";
        const auto within = [](const std::vector<int>& frames, int from, int to) {
            return std::count_if(frames.begin(), frames.end(),
                                 [&](int f) { return f >= from && f <= to; });
        };
        for (size_t k = 0; k < ends.size(); ++k) {
            SCOPED_TRACE("performance " + std::to_string(k));
            const int start = starts[k]["frame"].get<int>();
            const auto hit = within(hits, start, ends[k]);
            if (hit == 2) {
                EXPECT_EQ(within(hits, ends[k], ends[k]), 1) << "over with the second hit";
                EXPECT_EQ(within(booms, start, ends[k]), 0);
            } else {
                EXPECT_GE(ends[k] - start, 426);
                EXPECT_LE(ends[k] - start, 433);
                EXPECT_EQ(within(booms, start, ends[k]), 2 - hit);
            }
            if (k == 0) {
                EXPECT_EQ(hit, 2);
            }
            EXPECT_EQ(starts[k + 1]["frame"].get<int>(), ends[k] + 24);
        }
    }
}

} // namespace
} // namespace gametest
