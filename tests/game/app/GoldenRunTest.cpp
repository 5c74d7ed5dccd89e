// The golden run: one fixed headless game, played by the real executable in a fresh process
// (seed 7, the dodging built-in player, 60 s of game time, an empty data folder), whose report is
// hashed and compared with the value checked in beside this file. Any change that alters play
// (a rule, a timing, a random draw, an event) changes the hash, so it is seen at once.
//
// When the change is intended, rewrite the checked-in value (the failure message says how) and
// commit it with the change. The hash is FNV-1a 64 of the report's bytes; the summary line is
// kept beside it so that a reviewer sees what moved.
#include "support/ScratchDir.h"
#include "support/TestDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr const char* kRun = "--headless --seed 7 --autoplay --seconds 60";
constexpr const char* kUpdateVar = "VELTRANIX_UPDATE_GOLDEN";

fs::path goldenFile() { return fs::path(ORB_SOURCE_DIR) / "tests/game/app/golden-run.txt"; }

std::string fnv1a64(const std::string& bytes) {
    uint64_t h = 1469598103934665603ull;
    for (const unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return hex;
}

struct Golden {
    std::string hash;
    std::string summary;
};

// Reads the "hash ..." and "summary ..." lines ('#' lines are comments); empty when absent.
Golden readGolden() {
    Golden g;
    std::ifstream in(goldenFile());
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("hash ", 0) == 0) g.hash = line.substr(5);
        if (line.rfind("summary ", 0) == 0) g.summary = line.substr(8);
    }
    return g;
}

bool writeGolden(const Golden& g) {
    std::ostringstream out;
    out << "# The golden run: the report of `veltranix " << kRun << "`.\n"
        << "# Checked by tests/game/app/GoldenRunTest.cpp. After a deliberate change of play,\n"
        << "# rewrite it with " << kUpdateVar << "=1 and the test (see CONTRIBUTING.md).\n"
        << "hash " << g.hash << "\n"
        << "summary " << g.summary << "\n";
    return orbtest::writeFile(goldenFile(), out.str());
}

std::string updateCommand() {
    return std::string(kUpdateVar) +
           "=1 build/<preset>/tests/game/app/game_app_tests --gtest_filter='GoldenRun.*'";
}

TEST(GoldenRun, TheFixedSeededGameIsUnchanged) {
    const fs::path dir = orbtest::freshTestDir("golden");
    const fs::path report = dir / "report.json";
    const fs::path summary = dir / "summary.txt";
    const std::string cmd = std::string("'") + VELTRANIX_EXE + "' " + kRun + " --data-dir '" +
                            (dir / "data").string() + "' --report '" + report.string() + "' > '" +
                            summary.string() + "' 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << "the golden run failed to run: " << cmd;
    const std::string text = orbtest::readFile(report);
    ASSERT_FALSE(text.empty()) << "the golden run wrote no report";
    std::string line = orbtest::readFile(summary);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    const Golden now{fnv1a64(text), line};

    const char* update = std::getenv(kUpdateVar);
    if (update && std::string(update) == "1") {
        ASSERT_TRUE(writeGolden(now)) << "cannot write " << goldenFile();
        std::printf("golden run rewritten: %s\n  %s\n", now.hash.c_str(), now.summary.c_str());
        return;
    }
    const Golden want = readGolden();
    ASSERT_FALSE(want.hash.empty())
        << "no golden value in " << goldenFile() << "; write one with: " << updateCommand();
    EXPECT_EQ(now.hash, want.hash)
        << "the golden run (veltranix " << kRun << ", seed 7) plays differently.\n"
        << "  checked in: " << want.summary << "\n"
        << "  now:        " << now.summary << "\n"
        << "  this run's report: " << report.string() << "\n"
        << "If the change of play is intended, rewrite the value and commit it with the change:\n"
        << "  " << updateCommand();
}

} // namespace
