// The run driver: command line, input recordings, content scale, headless runs and their
// reports, and the record → replay round trip (in this process and through the executable).
#include "app/InputLog.h"
#include "app/KivApplication.h"
#include "app/RunDriver.h"
#include "app/RunOptions.h"
#include "data/KivGameSounds.h"
#include "game/GameFixture.h"

#include "render/Texture.h"

#include <cstdlib>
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
    ::testing::Values(ParseCase{"Nothing", {}, ParseStatus::Ok},
                      ParseCase{"Help", {"--headless", "--help"}, ParseStatus::Help},
                      ParseCase{"Everything",
                                {"--headless", "--seed", "-5", "--data-dir", "d", "--assets", "a",
                                 "--frames", "30", "--record", "r", "--report", "p", "--autoplay",
                                 "--quiet"},
                                ParseStatus::Ok},
                      ParseCase{"Screenshot",
                                {"--offscreen", "--screenshot", "s.png", "--at", "1.5"},
                                ParseStatus::Ok},
                      ParseCase{"Unknown", {"--fast"}, ParseStatus::Error},
                      ParseCase{"MissingValue", {"--seed"}, ParseStatus::Error},
                      ParseCase{"BadSeed", {"--seed", "12x"}, ParseStatus::Error},
                      ParseCase{"NegativeSeconds", {"--seconds", "-1"}, ParseStatus::Error},
                      ParseCase{"ZeroFrames", {"--frames", "0"}, ParseStatus::Error},
                      ParseCase{"BadAt", {"--at", "soon"}, ParseStatus::Error},
                      ParseCase{"Abilities", {"--ability", "Rockets,Aim"}, ParseStatus::Ok},
                      ParseCase{"UnknownAbility", {"--ability", "Rocket"}, ParseStatus::Error},
                      ParseCase{"EmptyAbilityItem", {"--ability", "Rockets,"}, ParseStatus::Error},
                      ParseCase{"NoAbility", {"--ability", ""}, ParseStatus::Error}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLineValues, SecondsBecomeFixedSteps) {
    Options o;
    std::string error;
    ASSERT_EQ(parseCommandLine({"--headless", "--seconds", "2.5", "--seed", "99"}, o, error),
              ParseStatus::Ok);
    EXPECT_EQ(o.mode, Mode::Headless);
    EXPECT_EQ(o.frames, 150u);
    EXPECT_EQ(o.seed, 99);
    EXPECT_NE(helpText().find("--replay"), std::string::npos);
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
                  {11, K::KeyUp, int(orb::KeyCode::LeftArrow), {}}};
    InputLog back;
    std::string error;
    ASSERT_TRUE(readInputLog(writeInputLog(log), back, error)) << error;
    EXPECT_EQ(back.seed, log.seed);
    EXPECT_EQ(back.frames, log.frames);
    EXPECT_EQ(back.events, log.events);
}

TEST(InputLogText, RejectsMalformedRecordings) {
    const char* bad[] = {
        "",
        "something else 1\nseed 1\nframes 2\n",
        "veltranix-input 2\nseed 1\nframes 2\n",
        "veltranix-input 1\nframes 2\n",
        "veltranix-input 1\nseed 1\nframes 2\n5 touch-began 0 1\n",
        "veltranix-input 1\nseed 1\nframes 2\n5 swipe 0 1 2\n",
        "veltranix-input 1\nseed 1\nframes 9\n5 key-down 3\n4 key-up 3\n",
        "veltranix-input 1\nseed x\nframes 2\n",
    };
    for (const char* text : bad) {
        InputLog out;
        std::string error;
        EXPECT_FALSE(readInputLog(text, out, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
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

// Until the intro exists, launch does its preparation: every character's atlas image is in the
// texture cache before the first game scene, and the full-screen ad is cached after the
// plug-ins start and before the game scene asks for its banner.
TEST_F(LifecycleTest, LaunchPreloadsTheAtlasImagesThenStartsAGame) {
    const char* images[] = {
        "boom_3/Boom_3_tex.png",     "boss_new/Boss_new_tex.png", "heart/Heart_tex.png",
        "ship_2/Ship_2_tex.png",     "rocket_3/Rocket_3_tex.png", "pony/Pony_tex.png",
        "bee/Bee_tex.png",           "paw/Paw_tex.png",           "rocket_2/Rocket_2_tex.png",
        "rocket_4/Rocket_4_tex.png", "portal/Portal_tex.png",     "cat/Cat_tex.png"};
    orb::TextureCache* cache = orb::TextureCache::getInstance();
    for (const char* image : images)
        cache->removeTextureForKey(image);
    KivApplication app;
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

TEST_F(RunTest, HeadlessRunReportsItsState) {
    Options o = headless(120);
    o.seed = 5;
    o.reportPath = dataDir + "/report.json";
    const RunResult r = runGame(o);
    ASSERT_EQ(r.exitCode, 0) << r.error;
    EXPECT_EQ(r.frames, 120u);
    EXPECT_EQ(r.seed, 5);
    EXPECT_EQ(slurp(o.reportPath), r.report);
    for (const char* key : {"\"frames\": 120", "\"gameTime\": 2.000000", "\"seed\": 5",
                            "\"score\": 0", "\"level\": 1", "\"stars\": 0", "\"stage\": 0",
                            "\"angleDeg\": 90.000000", "\"state\": \"Stop\"", "\"active\": true"})
        EXPECT_NE(r.report.find(key), std::string::npos) << key << "\n" << r.report;
    EXPECT_NE(r.summary.find("120 frames"), std::string::npos) << r.summary;
    // The platform opened the view under the game's own view name.
    ASSERT_NE(orb::Application::getInstance(), nullptr);
    EXPECT_EQ(orb::Application::getInstance()->getConfig().title, "MyGame");
}

TEST_F(RunTest, AutoplayMovesTheShipAndTheEventsCarryTheirNames) {
    Options o = headless(600);
    o.seed = 11;
    o.autoplay = true;
    const RunResult r = runGame(o);
    ASSERT_EQ(r.exitCode, 0) << r.error;
    EXPECT_NE(r.report.find("\"event\":\"HeroMoving\",\"payload\":0"), std::string::npos);
    EXPECT_NE(r.report.find("\"event\":\"ScoreChanged\",\"payload\":{\"score\":"),
              std::string::npos);
    EXPECT_EQ(r.report.find("\"score\": 0,"), std::string::npos) << "autoplay never scored";
}

TEST_F(RunTest, ReplayReproducesTheRecordedReportByteForByte) {
    // Without --seed the clock's seed goes into the recording; seed 13's player also uses the
    // arrow keys within the run.
    for (const std::optional<long> seed : {std::optional<long>{}, std::optional<long>{13}}) {
        SCOPED_TRACE(seed ? "seed 13" : "clock seed");
        Options rec = headless(900);
        rec.autoplay = true;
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
        if (seed) {
            EXPECT_NE(recording.find(" key-down "), std::string::npos) << recording;
        }
    }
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
    Options o = headless(10);
    o.replayPath = dataDir + "/missing.rec";
    const RunResult r = runGame(o);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.error.find("missing.rec"), std::string::npos);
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
#endif

} // namespace
} // namespace gametest
