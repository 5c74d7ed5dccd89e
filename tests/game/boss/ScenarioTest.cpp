// One seeded scenario per attack through the run driver (--ability NAME), nobody at the
// controls: the attack starts 0.4 s into the game and again 0.4 s after each of its ends, and
// the report lists every start; plus the unforced game's pace and the boss's stage.
#include "game/boss/Scenario.h"

#include "app/Autoplay.h"
#include "app/RunDriver.h"
#include "boss/AbilityNames.h"
#include "boss/KivBoss.h"
#include "game/GameFixture.h"

#include "platform/FileUtils.h"

#include <nlohmann/json.hpp>

namespace gametest {
namespace {

using Kiv::Abilities::Id;

class ScenarioTest : public GameTest {
protected:
    nlohmann::json run(std::vector<Id> abilities, double seconds, long seed, bool autoplay) {
        return runScenario(std::move(abilities), seed, seconds, dataDir, autoplay);
    }

    static std::vector<int> framesOf(const nlohmann::json& report, const std::string& event) {
        return framesNamed(report, event);
    }
};

class EveryAttack : public ScenarioTest, public ::testing::WithParamInterface<Id> {};

TEST_P(EveryAttack, StartsAgain0_4sAfterEachOfItsEnds) {
    const Id id = GetParam();
    const nlohmann::json report = run({id}, 40, 11, false);
    const auto& starts = report["abilities"];
    ASSERT_FALSE(starts.empty());
    EXPECT_EQ(starts[0]["frame"], 24);
    for (const auto& s : starts)
        EXPECT_EQ(s["name"], Kiv::Abilities::name(id));
    const std::vector<int> ends = framesOf(report, "AbilityEnd");
    // Each performance ends once (the last may still be running when the run stops).
    ASSERT_GE(ends.size() + 1, starts.size());
    ASSERT_LE(ends.size(), starts.size());
    for (size_t k = 0; k + 1 < starts.size(); ++k) {
        EXPECT_GT(ends[k], starts[k]["frame"].get<int>()) << "run " << k;
        EXPECT_EQ(starts[k + 1]["frame"].get<int>(), ends[k] + 24) << "run " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Attacks, EveryAttack, ::testing::ValuesIn(Kiv::Abilities::all()),
                         [](const auto& info) {
                             return std::string(Kiv::Abilities::name(info.param));
                         });

// Nobody at the controls: a homing rocket finds the standing ship once it has blinked in.
TEST_F(ScenarioTest, RocketsHitTheIdleShip) {
    const nlohmann::json report = run({Id::Rockets}, 30, 11, false);
    const std::vector<int> hits = framesOf(report, "HeroHit");
    ASSERT_FALSE(hits.empty());
    EXPECT_GE(hits[0], 90) << "not before the ship is active";
    EXPECT_EQ(framesOf(report, "HeroKilled").front(), hits[0]);
    EXPECT_FALSE(framesOf(report, "Boom").empty()) << "the other rockets explode";
}

// A standing ship is in a beam within a second and a ship flying on without a stop runs into
// the next beam, a quarter turn ahead; with seed 5, one that flies half a second and stands half
// a second slips between the dots of the first performance, which ends 13.8 s after its start.
TEST_F(ScenarioTest, LasersSpareAShipThatStopsAndGoes) {
    std::string input = "veltranix-input 2\nseed 5\nframes 900\nabilities Lasers\n";
    for (int frame = 0; frame < 900; frame += 60) {
        input += std::to_string(frame) + " touch-began 0 90 300\n";
        input += std::to_string(frame + 30) + " touch-ended 0 90 300\n";
    }
    input += "end\n";
    const std::string path = dataDir + "stop-and-go.txt";
    ASSERT_TRUE(orb::FileUtils::getInstance()->writeStringToFile(input, path));
    Kiv::Run::Options o;
    o.mode = Kiv::Run::Mode::Headless;
    o.replayPath = path;
    o.dataDir = dataDir;
    o.assetsDir = ORB_TEST_ASSETS;
    o.quiet = true;
    const Kiv::Run::RunResult r = Kiv::Run::runGame(o);
    ASSERT_EQ(r.exitCode, 0) << r.error;
    const nlohmann::json report = nlohmann::json::parse(r.report);
    EXPECT_TRUE(framesOf(report, "HeroHit").empty());
    const auto& starts = report["abilities"];
    const std::vector<int> ends = framesOf(report, "AbilityEnd");
    ASSERT_EQ(ends.size(), 1u);
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0]["name"], "Lasers");
    EXPECT_EQ(ends[0] - starts[0]["frame"].get<int>(), 828);
    EXPECT_EQ(starts[1]["frame"].get<int>(), ends[0] + 24);
}

// Seed 19 shuffles a first attack the standing ship outlives (the boomerang, then the cat).
TEST_F(ScenarioTest, UnforcedGameStartsTheNextAttackEvery0_4sAfterAnEnd) {
    const nlohmann::json report = run({}, 60, 19, false);
    const auto& starts = report["abilities"];
    ASSERT_GE(starts.size(), 2u);
    EXPECT_EQ(starts[0]["frame"], 24);
    const std::vector<int> ends = framesOf(report, "AbilityEnd");
    for (size_t k = 0; k + 1 < starts.size() && k < ends.size(); ++k)
        EXPECT_EQ(starts[k + 1]["frame"].get<int>(), ends[k] + 24) << "run " << k;
    EXPECT_EQ(report["stage"], 0) << "nobody moved, nothing scored";
}

// The stage follows the score. A destroyed ship now ends the game long before 50 points, so
// the boss's attacks are held off here and the built-in player moves the ship for 60 s.
TEST_F(ScenarioTest, AutoplayScoringPastFiftyReachesStageOne) {
    KivGameScene* scene = startGame();
    ASSERT_NE(scene, nullptr);
    KivGame* game = scene->getGame();
    EventSpy spy;
    game->attach(&spy);
    orb::stepFrames(1);
    game->getBoss()->pause();
    Kiv::Run::Autoplay player(11);
    for (uint64_t frame = 0; frame < 60 * 60; ++frame) {
        player.step(frame);
        orb::stepFrames(1);
    }
    const int score = static_cast<int>(scene->getUI()->score.total);
    ASSERT_GT(score, 50);
    const int stage = game->getBoss()->getStage();
    EXPECT_GE(stage, 1);
    // Each new stage after the first is an explosion at the boss, with the boss's colours.
    int stageBooms = 0;
    for (const auto& e : spy.events)
        if (e.event == GameEvent::Boom && e.payload["psDetailColor.g"].int_value() == 213)
            ++stageBooms;
    EXPECT_EQ(stageBooms, stage);
}

} // namespace
} // namespace gametest
