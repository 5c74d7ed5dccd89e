// RunDriver: the one entry point that runs the game for players, tests, the replay checker,
// the demo and benchmarks: options in, a finished run and its JSON report out.
//
// It sets up the data and asset folders and the seed policy, starts the application through
// the start hook in the chosen mode, feeds input (autoplay or a recording), records input, counts
// every game event (keeping each for the report when one is asked for), takes the screenshot,
// and writes the recording and the report at exit. Every run but a plain window one has an end.
// It does not know the rules: it only observes the game layer (appended last to its observers,
// so events are logged in the order they reach the end of the relay). Reports are byte-stable:
// the same seed and input give the same text. Main thread only; one run at a time.
#pragma once

#include "app/RunOptions.h"

#include <cstdint>
#include <string>

namespace Kiv::Run {

struct RunResult {
    int exitCode = 0;    // 0 normal end; 1 the platform or a file failed; 2 bad options
    std::string report;  // the JSON report, when one is asked for (also written to --report)
    std::string summary; // one line for people ("" when the game could not start)
    std::string error;   // why the run failed, when it did
    uint64_t frames = 0;
    long seed = 0;
};

// Runs one game session with `options`; never throws.
RunResult runGame(const Options& options);
// The body of `veltranix`'s main: parses the arguments, runs, prints the summary or help.
int runMain(int argc, char** argv);

} // namespace Kiv::Run
