// Runs in this process: headless runs and their reports, autoplay through the menu and the end
// panel, the record and replay round trip, screenshots, and the failures a run says.
#include "app/InputLog.h"
#include "app/KivApplication.h"
#include "app/RunDriver.h"
#include "app/RunOptions.h"
#include "data/KivGameSounds.h"
#include "game/GameFixture.h"
#include "support/ScratchDir.h"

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

namespace gametest {
namespace {

using namespace Kiv::Run;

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
    EXPECT_EQ(orbtest::readFile(o.reportPath), r.report);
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
    EXPECT_NE(orbtest::readFile(rec.recordPath).find("\nstart menu\n"), std::string::npos);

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
    // Each run starts from a fresh profile of its own, as the recording did (a star picked up
    // while recording would otherwise be owned from the start of the replay).
    using Kiv::Run::AutoplayStyle;
    int run = 0;
    for (const AutoplayStyle style : {AutoplayStyle::Wander, AutoplayStyle::Dodge})
        for (const std::optional<long> seed : {std::optional<long>{}, std::optional<long>{19}}) {
            SCOPED_TRACE(seed ? "seed 19" : "clock seed");
            SCOPED_TRACE(style == AutoplayStyle::Dodge ? "dodge" : "wander");
            ++run;
            Options rec = headless(900);
            rec.dataDir = dataDir + "/rec" + std::to_string(run) + "/";
            std::filesystem::create_directories(rec.dataDir);
            rec.autoplay = true;
            rec.autoplayStyle = style;
            rec.seed = seed;
            rec.recordPath = dataDir + "/game.rec";
            rec.reportPath = dataDir + "/recorded.json";
            const RunResult a = runGame(rec);
            ASSERT_EQ(a.exitCode, 0) << a.error;

            Options play = headless(0);
            play.dataDir = dataDir + "/play" + std::to_string(run) + "/";
            std::filesystem::create_directories(play.dataDir);
            play.frames.reset(); // the recording's own length
            play.replayPath = rec.recordPath;
            play.reportPath = dataDir + "/replayed.json";
            const RunResult b = runGame(play);
            ASSERT_EQ(b.exitCode, 0) << b.error;
            EXPECT_EQ(b.seed, a.seed);
            EXPECT_EQ(orbtest::readFile(play.reportPath), orbtest::readFile(rec.reportPath))
                << "seed " << a.seed;
            // The wanderer lets go now and then; the dodging player may fly on throughout (it
            // never stops in the lasers).
            if (style == AutoplayStyle::Wander) {
                EXPECT_NE(a.report.find("HeroStopped"), std::string::npos);
            }
            EXPECT_NE(a.report.find("HeroMoving"), std::string::npos);
            const std::string recording = orbtest::readFile(rec.recordPath);
            // A finger or, now and then, the arrow keys (a run of few presses may use only those).
            EXPECT_TRUE(recording.find(" touch-began ") != std::string::npos ||
                        recording.find(" key-down ") != std::string::npos)
                << recording;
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
    EXPECT_NE(orbtest::readFile(rec.recordPath).find("\nabilities Rockets\n"), std::string::npos);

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
        const std::string png = orbtest::readFile(o.screenshotPath);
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

} // namespace
} // namespace gametest
