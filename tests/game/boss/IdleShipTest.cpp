// Attacks that reach a ship nobody flies, through the run driver (--ability NAME, a seed): the
// ship is hit once, after it has blinked in; with no star to revive it the game ends in that
// frame and the boss starts nothing more; each performance before it lasts as long as it
// promises.
#include "app/RunDriver.h"
#include "boss/AbilityNames.h"
#include "game/GameFixture.h"

#include <nlohmann/json.hpp>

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
                   Case{Id::PortalRockets, 9, 0}}) {
        SCOPED_TRACE(std::string(Kiv::Abilities::name(c.attack)) + " seed " +
                     std::to_string(c.seed));
        Kiv::Run::Options o;
        o.mode = Kiv::Run::Mode::Headless;
        o.frames = Kiv::Run::framesForSeconds(40);
        o.seed = c.seed;
        o.abilities = {c.attack};
        o.dataDir = dataDir;
        o.assetsDir = ORB_TEST_ASSETS;
        o.quiet = true;
        const Kiv::Run::RunResult r = Kiv::Run::runGame(o);
        ASSERT_EQ(r.exitCode, 0) << r.error;
        const nlohmann::json report = nlohmann::json::parse(r.report);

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

} // namespace
} // namespace gametest
