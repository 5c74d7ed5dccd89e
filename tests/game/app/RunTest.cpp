// The run driver: command line, input recordings, content scale, headless runs and their
// reports, and the record → replay round trip (in this process and through the executable).
#include "app/InputLog.h"
#include "app/KivApplication.h"
#include "app/RunDriver.h"
#include "app/RunOptions.h"
#include "data/KivGameSounds.h"
#include "game/GameFixture.h"

#include "render/Image.h"
#include "render/Label.h"
#include "render/Texture.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <sys/wait.h>

namespace gametest {
namespace {

using namespace Kiv::Run;

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// --- command line ------------------------------------------------------------------------

struct ParseCase {
    const char* name;
    std::vector<std::string> args;
    ParseStatus status;
};

class CommandLine : public ::testing::TestWithParam<ParseCase> {};

TEST_P(CommandLine, AcceptsWhatHelpListsAndRejectsTheRest) {
    Options o;
    std::string error;
    EXPECT_EQ(parseCommandLine(GetParam().args, o, error), GetParam().status) << error;
    if (GetParam().status == ParseStatus::Error) {
        EXPECT_FALSE(error.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Args, CommandLine,
    ::testing::Values(
        ParseCase{"Nothing", {}, ParseStatus::Ok},
        ParseCase{"Help", {"--headless", "--help"}, ParseStatus::Help},
        ParseCase{"Everything",
                  {"--headless", "--seed", "-5", "--data-dir", "d", "--assets", "a", "--frames",
                   "30", "--record", "r", "--report", "p", "--autoplay", "--quiet"},
                  ParseStatus::Ok},
        ParseCase{
            "Screenshot", {"--offscreen", "--screenshot", "s.png", "--at", "1.5"}, ParseStatus::Ok},
        ParseCase{"Unknown", {"--fast"}, ParseStatus::Error},
        ParseCase{"MissingValue", {"--seed"}, ParseStatus::Error},
        ParseCase{"BadSeed", {"--seed", "12x"}, ParseStatus::Error},
        ParseCase{"NegativeSeconds", {"--seconds", "-1"}, ParseStatus::Error},
        ParseCase{"ZeroFrames", {"--frames", "0"}, ParseStatus::Error},
        ParseCase{"BadAt", {"--at", "soon"}, ParseStatus::Error},
        ParseCase{"Abilities", {"--ability", "Rockets,Aim"}, ParseStatus::Ok},
        ParseCase{"UnknownAbility", {"--ability", "Rocket"}, ParseStatus::Error},
        ParseCase{"EmptyAbilityItem", {"--ability", "Rockets,"}, ParseStatus::Error},
        ParseCase{"NoAbility", {"--ability", ""}, ParseStatus::Error},
        // Malformed the way strtol and strtod would let pass.
        ParseCase{"BlankBeforeSeed", {"--seed", " 7"}, ParseStatus::Error},
        ParseCase{"PlusSeed", {"--seed", "+7"}, ParseStatus::Error},
        ParseCase{"BlankAfterSeed", {"--seed", "7 "}, ParseStatus::Error},
        ParseCase{"HexSeconds", {"--seconds", "0x10"}, ParseStatus::Error},
        ParseCase{"InfiniteSeconds", {"--seconds", "inf"}, ParseStatus::Error},
        // Out of range: nothing may round to 0 steps (no end) or overflow.
        ParseCase{"SecondsUnderAStep", {"--seconds", "0.008"}, ParseStatus::Error},
        ParseCase{"HugeSeconds", {"--seconds", "1e300"}, ParseStatus::Error},
        ParseCase{"HugeFrames", {"--frames", "99999999999999999999"}, ParseStatus::Error},
        ParseCase{"FramesPastAYear", {"--frames", "31536000000"}, ParseStatus::Error},
        ParseCase{"HugeAt", {"--at", "1e300"}, ParseStatus::Error},
        ParseCase{"Size", {"--offscreen", "--size", "1600x900"}, ParseStatus::Ok},
        ParseCase{"SizeOneSide", {"--size", "1600"}, ParseStatus::Error},
        ParseCase{"SizeZero", {"--size", "0x900"}, ParseStatus::Error},
        ParseCase{"SizeNegative", {"--size", "1600x-9"}, ParseStatus::Error},
        ParseCase{"SizeHuge", {"--size", "99999x900"}, ParseStatus::Error},
        ParseCase{"SizeBlank", {"--size", "1600x 900"}, ParseStatus::Error},
        ParseCase{"Start", {"--start", "menu", "--verbose"}, ParseStatus::Ok},
        ParseCase{"StartUnknown", {"--start", "title"}, ParseStatus::Error},
        ParseCase{"StartCapital", {"--start", "Intro"}, ParseStatus::Error},
        ParseCase{"StartMissing", {"--start"}, ParseStatus::Error},
        ParseCase{"AutoplayStyle", {"--autoplay", "wander", "--seed", "3"}, ParseStatus::Ok},
        ParseCase{
            "AutoplayReaction", {"--autoplay", "--autoplay-reaction", "0.3"}, ParseStatus::Ok},
        ParseCase{"AutoplayReactionTooLong", {"--autoplay-reaction", "2"}, ParseStatus::Error},
        ParseCase{"AutoplayReactionWord", {"--autoplay-reaction", "slow"}, ParseStatus::Error},
        ParseCase{"Level", {"--level", "15"}, ParseStatus::Ok},
        ParseCase{"LevelNegative", {"--level", "-1"}, ParseStatus::Error}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLineValues, SecondsBecomeFixedSteps) {
    Options o;
    std::string error;
    ASSERT_EQ(parseCommandLine({"--headless", "--seconds", "2.5", "--seed", "99"}, o, error),
              ParseStatus::Ok);
    EXPECT_EQ(o.mode, Mode::Headless);
    EXPECT_EQ(o.frames, 150u);
    EXPECT_EQ(o.seed, 99);
    EXPECT_FALSE(o.wantReport) << "no --report: no event lines kept";
    EXPECT_NE(helpText().find("--replay"), std::string::npos);
    ASSERT_EQ(parseCommandLine({"--seconds", "0.009", "--size", "1600x900"}, o, error),
              ParseStatus::Ok);
    EXPECT_EQ(o.frames, 1u) << "0.54 of a step rounds to one";
    ASSERT_TRUE(o.size);
    EXPECT_EQ(o.size->width, 1600);
    EXPECT_EQ(o.size->height, 900);
    const struct {
        double sec;
        uint64_t frames;
    } rows[] = {{0, 0}, {-3, 0}, {0.008, 0}, {2.5, 150}, {1e300, kMaxFrames + 1}};
    for (const auto& r : rows)
        EXPECT_EQ(framesForSeconds(r.sec), r.frames) << r.sec;
}

TEST(CommandLineValues, AbilitiesKeepTheirOrderAndAnUnknownOneIsNamed) {
    using Kiv::Abilities::Id;
    Options o;
    std::string error;
    ASSERT_EQ(parseCommandLine({"--ability", "PortalRockets,Aim,PortalRockets"}, o, error),
              ParseStatus::Ok);
    EXPECT_EQ(o.abilities, (std::vector<Id>{Id::PortalRockets, Id::Aim, Id::PortalRockets}));
    ASSERT_EQ(parseCommandLine({"--ability", "Aim,lasers"}, o, error), ParseStatus::Error);
    EXPECT_NE(error.find("'lasers'"), std::string::npos) << error;
    EXPECT_NE(error.find("Lasers"), std::string::npos) << "the known names are listed: " << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
    // Every name the help lists is one the option takes.
    for (Id id : Kiv::Abilities::all())
        EXPECT_NE(helpText().find(Kiv::Abilities::name(id)), std::string::npos);
}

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

// --- start-up ----------------------------------------------------------------------------

TEST(StartUp, ContentScaleFollowsTheFrameHeight) {
    const struct {
        float h, scale;
    } rows[] = {{1920, 2.4f}, {769, 2.4f}, {768, 1.2f}, {321, 1.2f}, {320, 0.5f}, {100, 0.5f}};
    for (const auto& r : rows)
        EXPECT_FLOAT_EQ(KivApplication::contentScaleForFrameHeight(r.h), r.scale) << r.h;
}

class LifecycleTest : public GameTest {};

// The music is paused only while the app is in the background; the frame loop stops with it.
TEST_F(LifecycleTest, BackgroundPausesTheLoopAndTheMusicUntilForeground) {
    KivApplication app;
    startGame();
    orb::stepFrames(1);
    const int music = KivGameSounds::getInstance()->musicId();
    ASSERT_NE(music, -1);
    app.didEnterBackground();
    EXPECT_FALSE(orb::Director::getInstance()->isAnimating());
    EXPECT_EQ(orb::getAudioEngine()->getState(music), orb::AudioState::Paused);
    EXPECT_FALSE(orb::Director::getInstance()->stepFrame(float(orb::kFixedStep)));
    app.willEnterForeground();
    EXPECT_TRUE(orb::Director::getInstance()->isAnimating());
    EXPECT_EQ(orb::getAudioEngine()->getState(music), orb::AudioState::Playing);
}

// A launch straight into a game runs the intro's loading first: every character's atlas image
// is in the texture cache before the first game scene, and the full-screen ad is cached after
// the plug-ins start and before the game scene asks for its banner.
TEST_F(LifecycleTest, LaunchPreloadsTheAtlasImagesThenStartsAGame) {
    const char* images[] = {
        "boom_3/Boom_3_tex.png",     "boss_new/Boss_new_tex.png", "heart/Heart_tex.png",
        "ship_2/Ship_2_tex.png",     "rocket_3/Rocket_3_tex.png", "pony/Pony_tex.png",
        "bee/Bee_tex.png",           "paw/Paw_tex.png",           "rocket_2/Rocket_2_tex.png",
        "rocket_4/Rocket_4_tex.png", "portal/Portal_tex.png",     "cat/Cat_tex.png"};
    orb::TextureCache* cache = orb::TextureCache::getInstance();
    for (const char* image : images)
        cache->removeTextureForKey(image);
    KivApplication app(KivApplication::FirstScene::Game);
    ASSERT_TRUE(app.launch());
    for (const char* image : images)
        EXPECT_NE(cache->getTextureForKey(image), nullptr) << image;
    std::vector<std::string> admob;
    for (const auto& c : services->callsTo("Admob"))
        admob.push_back(c.method + (c.args.empty() ? "" : " " + c.args[0].asString()));
    const std::vector<std::string> want = {"init", "cache gameover", "cache homeBanner",
                                           "show homeBanner"};
    EXPECT_EQ(admob, want);
    EXPECT_NE(KivGameScene::fromScene(orb::Director::getInstance()->getRunningScene()), nullptr);
}

// --- runs --------------------------------------------------------------------------------

class RunTest : public GameTest {
protected:
    Options headless(uint64_t frames) {
        Options o;
        o.mode = Mode::Headless;
        o.frames = frames;
        o.dataDir = dataDir;
        o.assetsDir = ORB_TEST_ASSETS;
        o.quiet = true;
        return o;
    }
};

// Pinned to one attack so the state does not follow the others: the portal rockets' first
// performance (over 7 s) is still on, so the level has not risen, and a homing rocket has found
// the standing ship just after it blinked in, so it is no longer active.
TEST_F(RunTest, HeadlessRunReportsItsState) {
    Options o = headless(120);
    o.seed = 5;
    o.abilities = {Kiv::Abilities::Id::PortalRockets};
    o.reportPath = dataDir + "/report.json";
    const RunResult r = runGame(o);
    ASSERT_EQ(r.exitCode, 0) << r.error;
    EXPECT_EQ(r.frames, 120u);
    EXPECT_EQ(r.seed, 5);
    EXPECT_EQ(slurp(o.reportPath), r.report);
    for (const char* key : {"\"frames\": 120", "\"gameTime\": 2.000000", "\"seed\": 5",
                            "\"score\": 0", "\"level\": 0", "\"stars\": 0", "\"stage\": 0",
                            "\"angleDeg\": 90.000000", "\"state\": \"Stop\"", "\"active\": false"})
        EXPECT_NE(r.report.find(key), std::string::npos) << key << "\n" << r.report;
    EXPECT_NE(r.summary.find("120 frames"), std::string::npos) << r.summary;
    // The window is titled with the game's name; a headless run starts in a game.
    ASSERT_NE(orb::Application::getInstance(), nullptr);
    EXPECT_EQ(orb::Application::getInstance()->getConfig().title, "Veltranix");
    EXPECT_NE(r.report.find("\"scenes\": [\n    {\"frame\":0,\"name\":\"game\"}\n  ]"),
              std::string::npos)
        << r.report;
}

// Where a run begins: --start, else a window at the intro and every other run in a game.
TEST(CommandLineValues, FirstSceneFollowsStartElseTheMode) {
    const struct {
        Mode mode;
        std::optional<Start> start;
        Start want;
    } rows[] = {{Mode::Window, {}, Start::Intro},
                {Mode::Headless, {}, Start::Game},
                {Mode::Offscreen, {}, Start::Game},
                {Mode::Window, Start::Game, Start::Game},
                {Mode::Headless, Start::Intro, Start::Intro},
                {Mode::Offscreen, Start::Menu, Start::Menu}};
    for (const auto& row : rows) {
        Options o;
        o.mode = row.mode;
        o.start = row.start;
        EXPECT_EQ(firstScene(o), row.want)
            << int(row.mode) << " " << (row.start ? int(*row.start) : -1);
    }
    Options o;
    std::string error;
    ASSERT_EQ(parseCommandLine({"--start", "intro"}, o, error), ParseStatus::Ok);
    EXPECT_EQ(o.start, Start::Intro);
    EXPECT_FALSE(o.verbose);
    EXPECT_NE(helpText().find("--start"), std::string::npos);
    EXPECT_NE(helpText().find("--verbose"), std::string::npos);
}

// A run from the intro: the intro at frame 0, the menu 3.2 s later (the fade-in, the hold, the
// fade-out, and the step that applies the replacement), offscreen as headless.
TEST_F(RunTest, IntroHandsOverToTheMenuAfterThreeSeconds) {
    for (const Mode mode : {Mode::Headless, Mode::Offscreen}) {
        SCOPED_TRACE(mode == Mode::Headless ? "headless" : "offscreen");
        Options o = headless(360);
        o.mode = mode;
        o.start = Start::Intro;
        o.size = FrameSize{90, 160};
        const RunResult r = runGame(o);
        if (mode == Mode::Offscreen && r.exitCode != 0)
            GTEST_SKIP() << "no offscreen GL: " << r.error;
        ASSERT_EQ(r.exitCode, 0) << r.error;
        EXPECT_NE(r.report.find("\"scenes\": [\n    {\"frame\":0,\"name\":\"intro\"},\n    "
                                "{\"frame\":193,\"name\":\"menu\"}\n  ]"),
                  std::string::npos)
            << r.report;
        EXPECT_NE(r.report.find("\"games\": 0"), std::string::npos);
    }
}

// --autoplay in the menu presses play after a short pause; the recording of such a run says
// where it began, so its replay, with no --start, plays the same run byte for byte.
TEST_F(RunTest, AutoplayPressesPlayInTheMenuAndTheReplayStartsThereToo) {
    Options rec = headless(400);
    rec.start = Start::Menu;
    rec.autoplay = true;
    rec.seed = 8;
    rec.recordPath = dataDir + "/menu.rec";
    const RunResult a = runGame(rec);
    ASSERT_EQ(a.exitCode, 0) << a.error;
    EXPECT_NE(a.report.find("{\"frame\":0,\"name\":\"menu\"},\n    {\"frame\":"), std::string::npos)
        << a.report;
    EXPECT_NE(a.report.find("\"name\":\"game\"}"), std::string::npos) << a.report;
    EXPECT_EQ(a.report.find("\"games\": 0"), std::string::npos) << a.report;
    EXPECT_NE(slurp(rec.recordPath).find("\nstart menu\n"), std::string::npos);

    Options play = headless(0);
    play.frames.reset();
    play.replayPath = rec.recordPath;
    const RunResult b = runGame(play);
    ASSERT_EQ(b.exitCode, 0) << b.error;
    EXPECT_EQ(b.report, a.report);
}

// Seed 17 opens with the aim, which the built-in player outlives long enough to score (with
// seed 11 the lasers open, and their beam is on the ship the moment it has blinked in).
TEST_F(RunTest, AutoplayMovesTheShipAndTheEventsCarryTheirNames) {
    Options o = headless(600);
    o.seed = 17;
    o.autoplay = true;
    o.reportPath = dataDir + "/report.json";
    const RunResult r = runGame(o);
    ASSERT_EQ(r.exitCode, 0) << r.error;
    EXPECT_NE(r.report.find("\"event\":\"HeroMoving\",\"payload\":0"), std::string::npos);
    EXPECT_NE(r.report.find("\"event\":\"ScoreChanged\",\"payload\":{\"score\":"),
              std::string::npos);
    EXPECT_EQ(r.report.find("\"score\": 0,"), std::string::npos) << "autoplay never scored";
}

// Runs that reach the end of a game: the wandering player (the dodging one may well live out
// the minute) dies and presses replay game after game; an idle ship under the rockets dies once and
// the run waits on the panel. Either way the report tells the end, the best score and the stars
// spent, the saved "GD" holds that best, and the next game's HUD shows it.
TEST_F(RunTest, RunsReachTheEndPanelAndKeepTheBestScore) {
    const struct {
        const char* name;
        bool autoplay;
        std::vector<Kiv::Abilities::Id> abilities;
        int stars; // owned before the run
    } rows[] = {{"autoplay", true, {}, 0},
                {"autoplay with two stars", true, {}, 2},
                {"idle under rockets", false, {Kiv::Abilities::Id::Rockets}, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string dir = dataDir + row.name + "/";
        std::filesystem::create_directories(dir);
        Options o = headless(Kiv::Run::framesForSeconds(60));
        o.dataDir = dir;
        o.seed = 7;
        o.autoplay = row.autoplay;
        o.autoplayStyle = AutoplayStyle::Wander;
        o.abilities = row.abilities;
        o.reportPath = dir + "report.json";
        orb::FileUtils::getInstance()->setWritablePath(dir);
        Kiv::GD::Shared::getInstance()->getSaved().initGDFile();
        Kiv::GD::Shared::getInstance()->getSaved().set("CNT_STARS", orb::Value(row.stars));
        const RunResult r = runGame(o);
        ASSERT_EQ(r.exitCode, 0) << r.error;
        const nlohmann::json report = nlohmann::json::parse(r.report);

        int killed = 0, ended = 0, replays = 0, revives = 0, best = 0, score = 0;
        int endFrame = 0;
        for (const auto& e : report["events"]) {
            // A person's pause on the panel (1 to 2.5 s), the tap, the button's own 0.468 s.
            if (e["event"] == "GameEnd") endFrame = e["frame"].get<int>();
            if (e["event"] == "GameReplay") {
                const int waited = e["frame"].get<int>() - endFrame;
                EXPECT_GE(waited, 60 + 4 + 28);
                EXPECT_LE(waited, 150 + 9 + 30);
            }
            if (e["event"] == "ScoreChanged")
                score = static_cast<int>(e["payload"]["score"].get<double>());
            killed += e["event"] == "HeroKilled";
            revives += e["event"] == "HeroRevive";
            replays += e["event"] == "GameReplay";
            if (e["event"] == "GameEnd") {
                ++ended;
                best = std::max(best, score);
            }
            if (e["event"] == "GameReplay") score = 0;
        }
        EXPECT_GE(killed, 1);
        EXPECT_GE(ended, 1);
        EXPECT_EQ(killed, ended + revives);
        EXPECT_EQ(report["revives"], revives);
        EXPECT_EQ(report["best"], best) << "the best of the games that ended";
        if (row.autoplay) {
            EXPECT_EQ(report["games"], replays + 1);
            EXPECT_GE(replays, 2) << "the player must press replay";
            EXPECT_GT(best, 0);
        } else {
            EXPECT_EQ(report["games"], 1);
            EXPECT_EQ(replays, 0);
        }
        EXPECT_GE(revives, row.stars) << "every saved star pays for a revive";

        const orb::ValueMap saved = orb::FileUtils::getInstance()->getValueMapFromFile(dir + "GD");
        ASSERT_TRUE(saved.count("SCORE"));
        EXPECT_EQ(saved.at("SCORE").asInt(), best);

        // The next game, read back from that folder, shows the best on its HUD.
        orb::FileUtils::getInstance()->setWritablePath(dir);
        Kiv::GD::Shared::getInstance()->getSaved().initGDFile();
        KivGameScene* next = startGame();
        ASSERT_NE(next->getUI()->score.highscoreLabel, nullptr);
        EXPECT_EQ(next->getUI()->score.highscoreLabel->getString(),
                  "HIGHSCORE " + std::to_string(best));
        orb::Director::getInstance()->reset();
    }
}

TEST_F(RunTest, ReplayReproducesTheRecordedReportByteForByte) {
    // Without --seed the clock's seed goes into the recording; seed 19's wandering player also
    // uses the arrow keys and presses replay on two end panels within the run. Both players.
    using Kiv::Run::AutoplayStyle;
    for (const AutoplayStyle style : {AutoplayStyle::Wander, AutoplayStyle::Dodge})
        for (const std::optional<long> seed : {std::optional<long>{}, std::optional<long>{19}}) {
            SCOPED_TRACE(seed ? "seed 19" : "clock seed");
            SCOPED_TRACE(style == AutoplayStyle::Dodge ? "dodge" : "wander");
            Options rec = headless(900);
            rec.autoplay = true;
            rec.autoplayStyle = style;
            rec.seed = seed;
            rec.recordPath = dataDir + "/game.rec";
            rec.reportPath = dataDir + "/recorded.json";
            const RunResult a = runGame(rec);
            ASSERT_EQ(a.exitCode, 0) << a.error;

            Options play = headless(0);
            play.frames.reset(); // the recording's own length
            play.replayPath = rec.recordPath;
            play.reportPath = dataDir + "/replayed.json";
            const RunResult b = runGame(play);
            ASSERT_EQ(b.exitCode, 0) << b.error;
            EXPECT_EQ(b.seed, a.seed);
            EXPECT_EQ(slurp(play.reportPath), slurp(rec.reportPath)) << "seed " << a.seed;
            EXPECT_NE(a.report.find("HeroStopped"), std::string::npos);
            const std::string recording = slurp(rec.recordPath);
            EXPECT_NE(recording.find(" touch-began "), std::string::npos);
            if (seed && style == AutoplayStyle::Wander) {
                EXPECT_NE(recording.find(" key-down "), std::string::npos) << recording;
                EXPECT_NE(a.report.find("\"games\": 3,"), std::string::npos) << a.report;
            }
        }
}

// A recording made with forced attacks replays them without --ability being given again.
TEST_F(RunTest, ReplayOfAForcedRunForcesTheSameAttacks) {
    Options rec = headless(600);
    rec.autoplay = true;
    rec.seed = 21;
    rec.abilities = {Kiv::Abilities::Id::Rockets};
    rec.recordPath = dataDir + "/forced.rec";
    const RunResult a = runGame(rec);
    ASSERT_EQ(a.exitCode, 0) << a.error;
    EXPECT_NE(slurp(rec.recordPath).find("\nabilities Rockets\n"), std::string::npos);

    Options play = headless(0);
    play.frames.reset();
    play.replayPath = rec.recordPath;
    const RunResult b = runGame(play);
    ASSERT_EQ(b.exitCode, 0) << b.error;
    EXPECT_EQ(b.report, a.report);
    EXPECT_NE(b.report.find("\"name\":\"Rockets\""), std::string::npos);
}

TEST_F(RunTest, OffscreenScreenshotsAtTheAskedTimeAndAtTheEnd) {
    for (const std::optional<double> at : {std::optional<double>{0.25}, std::optional<double>{}}) {
        Options o = headless(30);
        o.mode = Mode::Offscreen;
        o.screenshotPath = dataDir + "/shot.png";
        o.screenshotAtSec = at;
        std::filesystem::remove(o.screenshotPath);
        const RunResult r = runGame(o);
        if (r.exitCode != 0) GTEST_SKIP() << "no offscreen GL here: " << r.error;
        const std::string png = slurp(o.screenshotPath);
        ASSERT_GT(png.size(), 8u) << (at ? "at 0.25 s" : "at the end");
        EXPECT_EQ(png.substr(1, 3), "PNG");
    }
}

TEST_F(RunTest, UnreadableReplayFailsWithOneClearReason) {
    const std::string cut = dataDir + "/cut.rec";
    std::ofstream(cut) << "veltranix-input 2\nseed 3\nframes 6";
    const std::string folder = dataDir + "/recordings";
    std::filesystem::create_directories(folder);
    const std::string crowded = dataDir + "/crowded.rec";
    {
        std::ofstream out(crowded);
        out << "veltranix-input 3\nseed 3\nframes 6\n";
        for (int i = 0; i < 200000; ++i)
            out << "2 touch-" << (i % 2 ? "ended" : "began") << " 0 100 300\n";
        out << "end\n";
    }
    const struct {
        std::string path, reason;
    } rows[] = {{dataDir + "/missing.rec", "no such file"},
                {folder, "a folder, not a recording"},
                {cut, "truncated"},
                {crowded, "line 68: more than 64 input events in step 2"}};
    for (const auto& row : rows) {
        Options o = headless(10);
        o.replayPath = row.path;
        const RunResult r = runGame(o);
        EXPECT_EQ(r.exitCode, 1) << row.path;
        EXPECT_NE(r.error.find("'" + row.path + "'"), std::string::npos) << r.error;
        EXPECT_NE(r.error.find(row.reason), std::string::npos) << r.error;
        EXPECT_EQ(r.frames, 0u);
    }
}

// Event lines are kept for a report only: without one, the run counts its events and keeps
// none of their text; with one, the report lists every event the summary counts.
TEST_F(RunTest, EventLinesAreKeptOnlyForAReport) {
    Options o = headless(900);
    o.seed = 11;
    o.autoplay = true;
    o.wantReport = false; // as the command line without --report
    const RunResult quiet = runGame(o);
    ASSERT_EQ(quiet.exitCode, 0) << quiet.error;
    EXPECT_TRUE(quiet.report.empty());
    o.wantReport = true;
    const RunResult reported = runGame(o);
    ASSERT_EQ(reported.exitCode, 0) << reported.error;
    size_t lines = 0;
    for (size_t at = reported.report.find(",\"event\":"); at != std::string::npos;
         at = reported.report.find(",\"event\":", at + 1))
        ++lines;
    EXPECT_GT(lines, 0u);
    const std::string count = ", " + std::to_string(lines) + " game events";
    EXPECT_NE(quiet.summary.find(count), std::string::npos) << quiet.summary;
    EXPECT_NE(reported.summary.find(count), std::string::npos) << reported.summary;
}

// An offscreen run always ends: with no length it stops like a headless one, and a run that
// only asks for a timed screenshot stops right after taking it.
TEST_F(RunTest, OffscreenRunsWithoutALengthEnd) {
    const struct {
        std::optional<double> at;
        uint64_t frames;
    } rows[] = {{{}, 600}, {0.5, 31}};
    for (const auto& row : rows) {
        Options o = headless(0);
        o.frames.reset();
        o.mode = Mode::Offscreen;
        o.size = FrameSize{90, 160};
        if (row.at) {
            o.screenshotPath = dataDir + "/timed.png";
            o.screenshotAtSec = row.at;
            std::filesystem::remove(o.screenshotPath);
        }
        const RunResult r = runGame(o);
        ASSERT_EQ(r.exitCode, 0) << r.error;
        EXPECT_EQ(r.frames, row.frames);
        if (row.at) {
            EXPECT_TRUE(std::filesystem::exists(o.screenshotPath));
        }
    }
}

// A landscape frame keeps the game in a portrait view: dark bars left and right, the game
// between them, and the frame's full size in the picture.
TEST_F(RunTest, LandscapeFrameShowsThePortraitViewBetweenBars) {
    Options o = headless(60);
    o.mode = Mode::Offscreen;
    o.seed = 4;
    o.size = FrameSize{320, 180};
    o.screenshotPath = dataDir + "/wide.png";
    const RunResult r = runGame(o);
    ASSERT_EQ(r.exitCode, 0) << r.error;
    orb::Image img;
    ASSERT_TRUE(img.loadFromFile(o.screenshotPath));
    ASSERT_EQ(img.width, 320);
    ASSERT_EQ(img.height, 180);
    // The view: 135 × 180 (3:4) from x = 92.
    auto px = [&](int x, int y) { return &img.rgba[(size_t(y) * 320 + size_t(x)) * 4]; };
    const uint8_t* bar = px(0, 0);
    EXPECT_LT(int(bar[0]) + bar[1] + bar[2], 3 * 16) << "bars are dark";
    for (const auto& [x, y] : {std::pair{10, 90}, {91, 0}, {91, 179}, {227, 90}, {319, 179}})
        EXPECT_EQ(std::vector<uint8_t>(px(x, y), px(x, y) + 3), std::vector<uint8_t>(bar, bar + 3))
            << x << "," << y;
    int differ = 0;
    for (int y = 0; y < 180; ++y)
        for (int x = 92; x < 227; ++x)
            differ += std::memcmp(px(x, y), bar, 3) != 0 ? 1 : 0;
    EXPECT_GT(differ, 135 * 180 / 2) << "the game fills its view";
}

// A data folder whose "GD" cannot be replaced (here a folder of that name): the run still
// plays and exits 0, and its summary says that nothing was saved, and where.
TEST_F(RunTest, SummaryNamesTheFolderWhenSavesFail) {
    const std::string gd = dataDir + "GD";
    std::filesystem::remove(gd);
    std::filesystem::create_directories(gd);
    const RunResult r = runGame(headless(30));
    EXPECT_EQ(r.exitCode, 0) << r.error;
    EXPECT_NE(r.summary.find("30 frames"), std::string::npos) << r.summary;
    EXPECT_NE(r.summary.find("NOT SAVED"), std::string::npos) << r.summary;
    EXPECT_NE(r.summary.find("'" + dataDir + "'"), std::string::npos) << r.summary;
    std::filesystem::remove(gd);
    EXPECT_EQ(runGame(headless(30)).summary.find("NOT SAVED"), std::string::npos);
}

#ifdef VELTRANIX_EXE
// The executable itself: a 10 s headless run exits 0 with its report, and a recording made
// with --autoplay replays to the same report.
TEST_F(RunTest, ExecutableRecordsAndReplays) {
    const std::string exe = VELTRANIX_EXE;
    const std::string common = " --headless --quiet --data-dir '" + dataDir + "'";
    const std::string rec = dataDir + "/exe.rec";
    ASSERT_EQ(
        std::system((exe + common + " --seconds 10 --report '" + dataDir + "/ten.json' 2>/dev/null")
                        .c_str()),
        0);
    EXPECT_NE(slurp(dataDir + "/ten.json").find("\"frames\": 600"), std::string::npos);
    ASSERT_EQ(std::system((exe + common + " --autoplay --seconds 5 --record '" + rec +
                           "' --report '" + dataDir + "/a.json' 2>/dev/null")
                              .c_str()),
              0);
    ASSERT_EQ(std::system((exe + common + " --replay '" + rec + "' --report '" + dataDir +
                           "/b.json' 2>/dev/null")
                              .c_str()),
              0);
    EXPECT_EQ(slurp(dataDir + "/a.json"), slurp(dataDir + "/b.json"));
    EXPECT_NE(std::system((exe + " --no-such-option 2>/dev/null").c_str()), 0);
    const int unknownAbility = std::system((exe + " --ability Nope 2>/dev/null").c_str());
    ASSERT_TRUE(WIFEXITED(unknownAbility));
    EXPECT_EQ(WEXITSTATUS(unknownAbility), 2);
}

// The desktop services plug-in logs its calls at debug level: a plain run prints none of them,
// --verbose shows them.
TEST_F(RunTest, ExecutableShowsServiceCallsOnlyWhenVerbose) {
    const std::string exe = VELTRANIX_EXE;
    const std::string err = dataDir + "/stderr.txt";
    for (const bool verbose : {false, true}) {
        const std::string cmd = exe + " --headless --quiet --start menu --seconds 1 --data-dir '" +
                                dataDir + "'" + (verbose ? " --verbose" : "") + " 2>'" + err +
                                "' >/dev/null";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        const std::string said = slurp(err);
        EXPECT_EQ(said.find("SERVICES") != std::string::npos, verbose) << said;
        EXPECT_EQ(said.find("Admob.show(\"homeBanner\")") != std::string::npos, verbose) << said;
    }
}

// Held input replayed through the executable. Arrow Right (key 4) put down during the 3-2-1
// countdown of a pause (P is key 48) steers from the countdown's end on, frame 150; rolling from
// Left (key 3) onto Right keeps the ship moving until the last arrow is let go at 220.
TEST_F(RunTest, ExecutableReplaysHeldArrowsWithoutLosingThem) {
    const struct {
        const char* name;
        const char* recording;
        int movingFrom, stoppedAt;
    } rows[] = {
        {"held through the countdown",
         "veltranix-input 3\nseed 5\nframes 260\n20 key-down 48\n20 key-up 48\n60 key-down 48\n"
         "60 key-up 48\n100 key-down 4\n250 key-up 4\nend\n",
         150, 250},
        {"rolled from one arrow to the other",
         "veltranix-input 3\nseed 5\nframes 240\n100 key-down 3\n130 key-down 4\n160 key-up 3\n"
         "220 key-up 4\nend\n",
         100, 220},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string rec = dataDir + "/held.rec", out = dataDir + "/held.json";
        std::ofstream(rec) << row.recording;
        const std::string cmd = std::string(VELTRANIX_EXE) + " --headless --quiet --data-dir '" +
                                dataDir + "' --replay '" + rec + "' --report '" + out +
                                "' 2>/dev/null";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        const nlohmann::json report = nlohmann::json::parse(slurp(out));
        int firstMoving = -1;
        std::vector<int> stops, hits;
        for (const auto& e : report["events"]) {
            const int frame = e["frame"].get<int>();
            if (e["event"] == "HeroMoving" && firstMoving < 0) firstMoving = frame;
            if (e["event"] == "HeroStopped") stops.push_back(frame);
            if (e["event"] == "HeroHit") hits.push_back(frame);
        }
        EXPECT_EQ(firstMoving, row.movingFrom);
        EXPECT_TRUE(hits.empty()) << "this seed's ship lives through the run";
        EXPECT_EQ(stops, std::vector<int>{row.stoppedAt});
    }
}

// Failures of the executable: each exits with its code and one line saying why.
TEST_F(RunTest, ExecutableFailsWithOneLine) {
    const std::string exe = VELTRANIX_EXE;
    const std::string err = dataDir + "/stderr.txt";
    std::filesystem::create_directories(dataDir + "/folder.rec");
    const struct {
        std::string args;
        int code;
        std::string says;
    } rows[] = {
        {"--headless --seconds 0.008", 2, "--seconds 0.008 is out of range"},
        {"--headless --seconds 1e300", 2, "out of range"},
        {"--headless --seed ' 7'", 2, "--seed wants a whole number"},
        {"--headless --replay '" + dataDir + "/folder.rec'", 1, "a folder, not a recording"},
        // No display anywhere: the window is refused rather than run invisibly.
        {"--frames 5", 1, "--headless or --offscreen"},
    };
    for (const auto& row : rows) {
        const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + exe +
                                " --quiet --data-dir '" + dataDir + "' " + row.args + " 2>'" + err +
                                "' >/dev/null";
        const int status = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << row.args;
        EXPECT_EQ(WEXITSTATUS(status), row.code) << row.args;
        std::string said;
        for (std::istringstream lines(slurp(err)); std::getline(lines, said);)
            if (said.rfind("veltranix: ", 0) == 0) break;
        EXPECT_NE(said.find(row.says), std::string::npos) << row.args << "\n" << slurp(err);
    }
}
#endif

} // namespace
} // namespace gametest
