// RunPlan: what one run is to do, worked out from its command line and the recording it replays
// before anything runs: the scene it starts in, its seeds, the attacks it forces, the level its
// games start at, its length, who plays (the recording, a built-in player or a person) and what
// it writes (recording, report, screenshot).
//
// Pure: it reads no file, no clock and no game; RunDriver reads the recording, carries the plan
// out and says the plan's warnings. A recording's seed, length, attacks, level and first scene
// hold unless the command line names its own.
#pragma once

#include "app/InputLog.h"
#include "app/RunOptions.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Kiv::Run {

// A headless run that names no length: 10 s.
constexpr uint64_t kDefaultHeadlessFrames = 600;

struct Plan {
    // The seed every game of the run starts from; none: each game from the clock, unless
    // `fixClockSeed` (a recording: the clock's seed at the start, then fixed for the run).
    std::optional<long> seed;
    bool fixClockSeed = false;
    // Steps to run; none: until the window is closed.
    std::optional<uint64_t> frames;
    Start start = Start::Game;
    std::vector<Kiv::Abilities::Id> abilities; // forced for every game (empty: none)
    std::optional<int> level;                  // every game starts there
    bool replay = false;                       // the recording's input is fed in
    std::optional<AutoplayStyle> autoplay;     // the built-in player, when no recording plays
    double autoplayReactionSec = 0.2;
    // Outputs: the recording, the report (kept in memory when `wantReport`), the screenshot of
    // the last frame (`capturePath`) or of step `screenshotFrame` (`screenshotPath`).
    std::string recordPath;
    std::string reportPath;
    bool wantReport = false;
    std::string capturePath;
    std::string screenshotPath;
    uint64_t screenshotFrame = 0;
    // Options that do nothing here, for the driver to warn about.
    bool autoplayIgnored = false;   // --autoplay with --replay
    bool screenshotIgnored = false; // --screenshot in a headless run
};

// The plan of a run with `options`, replaying `recording` when it is given (the command line's
// --replay, already read).
Plan makePlan(const Options& options, const InputLog* recording);

} // namespace Kiv::Run
