// One attack's seeded scenario through the run driver: a headless game in which the boss loops
// the named attack (--ability NAME) with nobody at the controls, its report parsed. Shared by
// the attack tests that check what a whole game makes of an attack (the idle ship's fate) and
// the scenario tests.
#pragma once

#include "app/RunDriver.h"
#include "boss/AbilityNames.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

namespace gametest {

// Runs `seconds` of a game looping `attacks` (none: the boss's own lists) with `seed`, the
// autoplayer at the controls when `autoplay`; data in `dataDir`. The parsed report (null when
// the run failed, which is also a test failure).
inline nlohmann::json runScenario(std::vector<Kiv::Abilities::Id> attacks, long seed,
                                  double seconds, const std::string& dataDir,
                                  bool autoplay = false) {
    Kiv::Run::Options o;
    o.mode = Kiv::Run::Mode::Headless;
    o.frames = Kiv::Run::framesForSeconds(seconds);
    o.seed = seed;
    o.autoplay = autoplay;
    o.abilities = std::move(attacks);
    o.dataDir = dataDir;
    o.assetsDir = ORB_TEST_ASSETS;
    o.quiet = true;
    const Kiv::Run::RunResult r = Kiv::Run::runGame(o);
    EXPECT_EQ(r.exitCode, 0) << r.error;
    return r.exitCode == 0 ? nlohmann::json::parse(r.report) : nlohmann::json();
}

// Runs `seconds` of a game forcing `attack` with `seed`, nobody at the controls (see above).
inline nlohmann::json runScenario(Kiv::Abilities::Id attack, long seed, double seconds,
                                  const std::string& dataDir) {
    return runScenario(std::vector<Kiv::Abilities::Id>{attack}, seed, seconds, dataDir);
}

// The report's events named `event`, in order.
inline std::vector<nlohmann::json> eventsNamed(const nlohmann::json& report,
                                               const std::string& event) {
    std::vector<nlohmann::json> out;
    for (const auto& e : report["events"])
        if (e["event"] == event) out.push_back(e);
    return out;
}

// The frames of the report's events named `event`, in order.
inline std::vector<int> framesNamed(const nlohmann::json& report, const std::string& event) {
    std::vector<int> out;
    for (const auto& e : report["events"])
        if (e["event"] == event) out.push_back(e["frame"].get<int>());
    return out;
}

} // namespace gametest
