// The `veltranix` executable itself: records and replays, exits with one line on failure,
// and speaks of service calls only when verbose.
#include "game/GameFixture.h"
#include "support/ScratchDir.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace gametest {
namespace {

#ifdef VELTRANIX_EXE

class ExecutableTest : public GameTest {};

// The executable itself: a 10 s headless run exits 0 with its report, and a recording made
// with --autoplay replays to the same report.
TEST_F(ExecutableTest, RecordsAndReplays) {
    const std::string exe = VELTRANIX_EXE;
    const std::string common = " --headless --quiet --data-dir '" + dataDir + "'";
    const std::string rec = dataDir + "/exe.rec";
    ASSERT_EQ(
        std::system((exe + common + " --seconds 10 --report '" + dataDir + "/ten.json' 2>/dev/null")
                        .c_str()),
        0);
    EXPECT_NE(orbtest::readFile(dataDir + "/ten.json").find("\"frames\": 600"), std::string::npos);
    ASSERT_EQ(std::system((exe + common + " --autoplay --seconds 5 --record '" + rec +
                           "' --report '" + dataDir + "/a.json' 2>/dev/null")
                              .c_str()),
              0);
    ASSERT_EQ(std::system((exe + common + " --replay '" + rec + "' --report '" + dataDir +
                           "/b.json' 2>/dev/null")
                              .c_str()),
              0);
    EXPECT_EQ(orbtest::readFile(dataDir + "/a.json"), orbtest::readFile(dataDir + "/b.json"));
    EXPECT_NE(std::system((exe + " --no-such-option 2>/dev/null").c_str()), 0);
    const int unknownAbility = std::system((exe + " --ability Nope 2>/dev/null").c_str());
    ASSERT_TRUE(WIFEXITED(unknownAbility));
    EXPECT_EQ(WEXITSTATUS(unknownAbility), 2);
}

// The desktop services plug-in logs its calls at debug level: a plain run prints none of them,
// --verbose shows them.
TEST_F(ExecutableTest, ShowsServiceCallsOnlyWhenVerbose) {
    const std::string exe = VELTRANIX_EXE;
    const std::string err = dataDir + "/stderr.txt";
    for (const bool verbose : {false, true}) {
        const std::string cmd = exe + " --headless --quiet --start menu --seconds 1 --data-dir '" +
                                dataDir + "'" + (verbose ? " --verbose" : "") + " 2>'" + err +
                                "' >/dev/null";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        const std::string said = orbtest::readFile(err);
        EXPECT_EQ(said.find("SERVICES") != std::string::npos, verbose) << said;
        EXPECT_EQ(said.find("Admob.show(\"homeBanner\")") != std::string::npos, verbose) << said;
    }
}

// Held input replayed through the executable. Arrow Right (key 4) put down during the 3-2-1
// countdown of a pause (P is key 48) steers from the countdown's end on, frame 150; rolling from
// Left (key 3) onto Right keeps the ship moving until the last arrow is let go at 220.
TEST_F(ExecutableTest, ReplaysHeldArrowsWithoutLosingThem) {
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
        const nlohmann::json report = nlohmann::json::parse(orbtest::readFile(out));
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
TEST_F(ExecutableTest, FailsWithOneLine) {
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
        for (std::istringstream lines(orbtest::readFile(err)); std::getline(lines, said);)
            if (said.rfind("veltranix: ", 0) == 0) break;
        EXPECT_NE(said.find(row.says), std::string::npos) << row.args << "\n"
                                                          << orbtest::readFile(err);
    }
}
#endif

} // namespace
} // namespace gametest
