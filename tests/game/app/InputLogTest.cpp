// Recordings: the text form round trips every event and setting, and anything malformed, cut
// short or crowded is refused with its line.
#include "app/InputLog.h"

#include "scene/Event.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace gametest {
namespace {

using namespace Kiv::Run;

// --- recordings --------------------------------------------------------------------------

TEST(InputLogText, RoundTripsEveryKindAndEveryFloat) {
    InputLog log;
    log.seed = -77;
    log.frames = 1234;
    using K = InputEvent::Kind;
    log.events = {{0, K::TouchBegan, 0, {0.1f, 423.679993f}},
                  {3, K::TouchMoved, 1, {359.99997f, 1e-7f}},
                  {3, K::TouchEnded, 1, {-12.5f, 640}},
                  {9, K::TouchCancelled, 0, {1, 2}},
                  {10, K::KeyDown, int(orb::KeyCode::LeftArrow), {}},
                  {11, K::KeyUp, int(orb::KeyCode::LeftArrow), {}},
                  {11, K::FocusLost, 0, {}},
                  {40, K::FocusGained, 0, {}},
                  {41, K::KeyDown, int(orb::KeyCode::Pause), {}}};
    InputLog back;
    std::string error;
    ASSERT_TRUE(readInputLog(writeInputLog(log), back, error)) << error;
    EXPECT_EQ(back.seed, log.seed);
    EXPECT_EQ(back.frames, log.frames);
    EXPECT_EQ(back.events, log.events);
    EXPECT_TRUE(back.abilities.empty());

    using Kiv::Abilities::Id;
    log.abilities = {Id::Rockets, Id::Aim};
    ASSERT_TRUE(readInputLog(writeInputLog(log), back, error)) << error;
    EXPECT_EQ(back.abilities, log.abilities);
    EXPECT_EQ(back.start, Start::Game);
    EXPECT_EQ(writeInputLog(log).find("start"), std::string::npos) << "a game start is implied";

    for (Start start : {Start::Intro, Start::Menu}) {
        log.start = start;
        ASSERT_TRUE(readInputLog(writeInputLog(log), back, error)) << error;
        EXPECT_EQ(back.start, start);
    }

    // Recordings made before focus events existed still replay.
    ASSERT_TRUE(
        readInputLog("veltranix-input 2\nseed 3\nframes 5\n1 key-down 3\nend\n", back, error))
        << error;
    EXPECT_EQ(back.events, (std::vector<InputEvent>{{1, K::KeyDown, 3, {}}}));
}

TEST(InputLogText, RejectsMalformedRecordings) {
    const std::string head = "veltranix-input 2\nseed 1\nframes 9\n";
    const std::string bad[] = {
        "",
        "something else 2\nseed 1\nframes 2\nend\n",
        "veltranix-input 1\nseed 1\nframes 2\nend\n", // the old version
        "veltranix-input 2\nframes 2\nend\n",
        head + "5 touch-began 0 1\nend\n",
        head + "5 swipe 0 1 2\nend\n",
        head + "5 key-down 3\n4 key-up 3\nend\n",
        "veltranix-input 2\nseed x\nframes 2\nend\n",
        "veltranix-input 2\nseed 7x\nframes 2\nend\n",
        "veltranix-input 2\nseed 1\nframes 0\nend\n", // 0 steps would mean no end
        "veltranix-input 2\nseed 1\nframes 99999999999\nend\n",
        "veltranix-input 2\nseed 1\nframes 6 0\nend\n",
        "veltranix-input 2\nseed 1\nframes -6\nend\n",
        head + "5 key-down 3 9\nend\n",
        head + "5 touch-began 0 1 2 3\nend\n",
        head + "5 touch-began 0 1 nan\nend\n",
        head + "end\n5 key-down 3\n",
        head + "end 1\n",
        head + "abilities Rocket\nend\n",
        head + "abilities Aim Cat\nend\n",
        head + "abilities\nend\n",
        head + "start title\nend\n",
        head + "start\nend\n",
        head + "start menu game\nend\n",
        head + "5 focus-lost 0\nend\n",               // version 2 has no focus events
        "veltranix-input 4\nseed 1\nframes 2\nend\n", // a newer version
        "veltranix-input 3\nseed 1\nframes 9\n5 focus-lost\nend\n",
        head,
    };
    for (const std::string& text : bad) {
        InputLog out;
        std::string error;
        EXPECT_FALSE(readInputLog(text, out, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

// A step holds at most 64 input events, so no recording can make one step of its replay cost
// without bound; the reader stops at the 65th, and the recorder writes nothing it would refuse.
TEST(InputLogText, AStepHoldsAtMostSixtyFourEvents) {
    using K = InputEvent::Kind;
    for (const size_t inStep : {kMaxInputsPerStep, kMaxInputsPerStep + 1}) {
        SCOPED_TRACE(std::to_string(inStep) + " events in step 5");
        InputLog log;
        log.seed = 1;
        log.frames = 9;
        log.events.push_back({4, K::KeyDown, 3, {}});
        for (size_t i = 0; i < inStep; ++i)
            log.events.push_back({5, i % 2 ? K::KeyUp : K::KeyDown, 3, {}});
        log.events.push_back({6, K::KeyUp, 3, {}});
        InputLog out;
        std::string error;
        const std::optional<CrowdedStep> crowded = crowdedStep(log.events);
        if (inStep <= kMaxInputsPerStep) {
            EXPECT_TRUE(readInputLog(writeInputLog(log), out, error)) << error;
            EXPECT_EQ(out.events, log.events);
            EXPECT_FALSE(crowded);
        } else {
            EXPECT_FALSE(readInputLog(writeInputLog(log), out, error));
            EXPECT_NE(error.find("more than 64 input events in step 5"), std::string::npos)
                << error;
            ASSERT_TRUE(crowded);
            EXPECT_EQ(crowded->frame, 5u);
            EXPECT_EQ(crowded->count, inStep);
        }
    }
}

// A recording cut anywhere before its end line, at a line end or inside a number ("frames 600"
// cut to "frames 6"), is refused, never replayed short.
TEST(InputLogText, EveryTruncationIsRefused) {
    InputLog log;
    log.seed = 42;
    log.frames = 600;
    using K = InputEvent::Kind;
    log.events = {{12, K::TouchBegan, 0, {10.5f, 300}}, {340, K::TouchEnded, 0, {12.25f, 301}}};
    const std::string text = writeInputLog(log);
    ASSERT_EQ(text.substr(text.size() - 4), "end\n");
    for (size_t cut = 0; cut + 1 < text.size(); ++cut) {
        InputLog out;
        std::string error;
        EXPECT_FALSE(readInputLog(text.substr(0, cut), out, error)) << "cut at " << cut;
    }
    InputLog out;
    std::string error;
    EXPECT_TRUE(readInputLog(text.substr(0, text.size() - 1), out, error)) << error;
    EXPECT_EQ(out.frames, 600u);
}

// The level a run's games started at comes back from its recording; a recording without the line
// has none, and a level out of range is refused.
TEST(InputLogText, TheStartLevelRoundTripsAndIsOptional) {
    InputLog log;
    log.seed = 3;
    log.frames = 10;
    log.level = 15;
    const std::string text = writeInputLog(log);
    EXPECT_NE(text.find("\nlevel 15\n"), std::string::npos) << text;
    InputLog back;
    std::string error;
    ASSERT_TRUE(readInputLog(text, back, error)) << error;
    EXPECT_EQ(back.level, std::optional<int>(15));

    log.level.reset();
    ASSERT_TRUE(readInputLog(writeInputLog(log), back, error)) << error;
    EXPECT_EQ(back.level, std::nullopt);
    EXPECT_EQ(writeInputLog(log).find("level"), std::string::npos);

    for (const char* bad : {"level -1", "level 1001", "level x", "level 2 3"}) {
        const std::string t =
            "veltranix-input 3\nseed 1\nframes 5\n" + std::string(bad) + "\nend\n";
        EXPECT_FALSE(readInputLog(t, back, error)) << bad;
        EXPECT_NE(error.find("line 4: bad level"), std::string::npos) << bad << ": " << error;
    }
}

} // namespace
} // namespace gametest
