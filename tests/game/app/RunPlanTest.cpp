// The plan of a run: what its command line and the recording it replays make it do, worked out
// without a game, a file or a clock.
#include "app/RunPlan.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace gametest {
namespace {

using namespace Kiv::Run;
using Kiv::Abilities::Id;

// A recording with a setting of its own for everything a recording can say.
InputLog ownRecording() {
    // The numbers differ from those the replay rows pass on their command lines (seed 3, 60
    // frames, level 2), so a plan that took a value from the wrong side fails its row.
    InputLog log;
    log.seed = 41;
    log.frames = 900;
    log.abilities = {Id::Lasers, Id::Cat};
    log.level = 7;
    // Menu is neither the Game that the headless rows start in nor the Intro of the window row, so
    // a plan that starts in the menu can only have it from the recording.
    log.start = Start::Menu;
    return log;
}

// A row names only what differs from these defaults, but the test compares every expectation, so a
// field left out is still checked: no seed named means the plan must hold no seed. The rows use
// designated initializers, which must follow the order of declaration, so moving a field here can
// stop the table from compiling.
struct PlanCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    std::vector<std::string> args = {};
    // Set by hand next to --replay in args: the path there is only parsed and r.txt is never
    // opened, so without this flag makePlan would get no recording.
    bool replays = false; // ownRecording() is the --replay
    // What the plan must say.
    std::optional<long> seed = {};
    // Expected where a run is recorded with no seed given; the plan's seed itself then stays
    // empty.
    bool fixClockSeed = false;
    // Counted at 60 steps a second, so --seconds 2 gives 120. Empty means no end, as for the
    // window.
    std::optional<uint64_t> frames = {};
    Start start = Start::Game;
    std::vector<Id> abilities = {};
    std::optional<int> level = {};
    std::optional<AutoplayStyle> autoplay = {};
    // A shot of the last frame goes to capturePath, one inside the run to screenshotPath with its
    // frame. With --at 1 alone, the run is 61 frames long and frame 60, counted from 0, is its
    // last, so capturePath is set; with --seconds 5 as well, the run has 300 frames and
    // screenshotPath is set with frame 60.
    std::string capturePath = {}, screenshotPath = {};
    uint64_t screenshotFrame = 0;
    // When one of these is true the request is dropped from the plan too: autoplay, or both paths,
    // must stay empty.
    bool autoplayIgnored = false, screenshotIgnored = false;
};

class RunPlanTest : public ::testing::TestWithParam<PlanCase> {};

TEST_P(RunPlanTest, TheCommandLineOverTheRecordingMakesThePlan) {
    const PlanCase& c = GetParam();
    Options options;
    std::string error;
    // Stops the row here, since a plan made from options that did not parse would only add
    // misleading failures.
    ASSERT_EQ(parseCommandLine(c.args, options, error), ParseStatus::Ok) << error;
    const InputLog recording = ownRecording();
    const Plan plan = makePlan(options, c.replays ? &recording : nullptr);
    EXPECT_EQ(plan.seed, c.seed);
    EXPECT_EQ(plan.fixClockSeed, c.fixClockSeed);
    EXPECT_EQ(plan.frames, c.frames);
    EXPECT_EQ(plan.start, c.start);
    EXPECT_EQ(plan.abilities, c.abilities);
    EXPECT_EQ(plan.level, c.level);
    EXPECT_EQ(plan.autoplay, c.autoplay);
    EXPECT_EQ(plan.replay, c.replays);
    EXPECT_EQ(plan.capturePath, c.capturePath);
    EXPECT_EQ(plan.screenshotPath, c.screenshotPath);
    EXPECT_EQ(plan.screenshotFrame, c.screenshotFrame);
    EXPECT_EQ(plan.autoplayIgnored, c.autoplayIgnored);
    EXPECT_EQ(plan.screenshotIgnored, c.screenshotIgnored);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, RunPlanTest,
    ::testing::Values(
        PlanCase{.name = "HeadlessStopsAfterTenSecondsOnTheClock",
                 .args = {"--headless"},
                 .frames = kDefaultHeadlessFrames},
        PlanCase{.name = "WindowRunsFromTheIntroUntilClosed", .args = {}, .start = Start::Intro},
        PlanCase{.name = "SeedLengthAttacksLevel",
                 .args = {"--headless", "--seed", "7", "--seconds", "2", "--ability", "Aim,Pony",
                          "--level", "15"},
                 .seed = 7,
                 .frames = 120,
                 .abilities = {Id::Aim, Id::Pony},
                 .level = 15},
        PlanCase{.name = "ARecordingWithoutASeedFixesTheClocksOne",
                 .args = {"--headless", "--record", "r.txt"},
                 .fixClockSeed = true,
                 .frames = kDefaultHeadlessFrames},
        PlanCase{.name = "AReplayTakesEverythingFromItsRecording",
                 .args = {"--headless", "--replay", "r.txt"},
                 .replays = true,
                 .seed = 41,
                 .frames = 900,
                 .start = Start::Menu,
                 .abilities = {Id::Lasers, Id::Cat},
                 .level = 7},
        PlanCase{.name = "TheCommandLineOverridesTheRecording",
                 .args = {"--headless", "--replay", "r.txt", "--seed", "3", "--frames", "60",
                          "--ability", "Aim", "--level", "2", "--start", "game"},
                 .replays = true,
                 .seed = 3,
                 .frames = 60,
                 .abilities = {Id::Aim},
                 .level = 2},
        PlanCase{.name = "AReplayPlaysItsOwnInputNotTheBuiltInPlayer",
                 .args = {"--headless", "--replay", "r.txt", "--autoplay"},
                 .replays = true,
                 .seed = 41,
                 .frames = 900,
                 .start = Start::Menu,
                 .abilities = {Id::Lasers, Id::Cat},
                 .level = 7,
                 .autoplayIgnored = true},
        PlanCase{.name = "AutoplayDodgesUnlessToldToWander",
                 .args = {"--headless", "--autoplay"},
                 .frames = kDefaultHeadlessFrames,
                 .autoplay = AutoplayStyle::Dodge},
        PlanCase{.name = "AutoplayWanders",
                 .args = {"--headless", "--autoplay", "wander"},
                 .frames = kDefaultHeadlessFrames,
                 .autoplay = AutoplayStyle::Wander},
        PlanCase{.name = "ATimedShotWithNoLengthIsTheLastFrame",
                 .args = {"--offscreen", "--screenshot", "s.png", "--at", "1"},
                 .frames = 61,
                 .capturePath = "s.png"},
        PlanCase{.name = "ATimedShotInsideALongerRun",
                 .args = {"--offscreen", "--seconds", "5", "--screenshot", "s.png", "--at", "1"},
                 .frames = 300,
                 .screenshotPath = "s.png",
                 .screenshotFrame = 60},
        PlanCase{.name = "AShotWithNoTimeIsTheLastFrame",
                 .args = {"--offscreen", "--frames", "30", "--screenshot", "s.png"},
                 .frames = 30,
                 .capturePath = "s.png"},
        PlanCase{.name = "AHeadlessRunTakesNoShot",
                 .args = {"--headless", "--screenshot", "s.png", "--at", "1"},
                 .frames = kDefaultHeadlessFrames,
                 .screenshotIgnored = true}),
    [](const ::testing::TestParamInfo<PlanCase>& info) { return std::string(info.param.name); });

// The report is built in memory for in-process callers and for --report, never otherwise.
TEST(RunPlanOutputs, TheReportIsKeptOnlyWhenSomeoneReadsIt) {
    Options options;
    // Set outright so that the first check does not rest on the default of Options.
    options.wantReport = false;
    EXPECT_FALSE(makePlan(options, nullptr).wantReport);
    // A report path is enough by itself, even with wantReport still false.
    options.reportPath = "-";
    EXPECT_TRUE(makePlan(options, nullptr).wantReport);
    // Cleared so that the last check rests on wantReport alone.
    options.reportPath.clear();
    options.wantReport = true;
    EXPECT_TRUE(makePlan(options, nullptr).wantReport);
}

} // namespace
} // namespace gametest
