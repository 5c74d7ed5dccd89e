// RunOptions: the command line of `veltranix`, for players and for tests.
//
// Parsing only: no file is touched and nothing runs here (RunDriver does that). Unknown options
// and bad values (malformed, or out of range) are errors with a one-line message; `--help` asks
// for the help text. Frame counts are fixed 1/60 s steps, so "--seconds S" means round(S × 60)
// steps of game time; a length is 1 to kMaxFrames steps, never 0.
#pragma once

#include "boss/AbilityNames.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Kiv::Run {

enum class Mode { Window, Offscreen, Headless };
// The first scene of a run: the intro (then the menu), the main menu, or a game.
enum class Start { Intro, Menu, Game };

// The longest run: a year of game time in fixed steps.
constexpr uint64_t kMaxFrames = uint64_t{60} * 60 * 60 * 24 * 365;
// The highest --level.
constexpr int kMaxLevel = 1000;
// The largest --size side in pixels.
constexpr int kMaxSizePx = 16384;

// Which built-in player --autoplay brings.
enum class AutoplayStyle { Dodge, Wander };

struct FrameSize {
    int width = 0, height = 0;
};

struct Options {
    Mode mode = Mode::Window;
    std::optional<long> seed;       // --seed: every game seeds lrand48 with it
    std::string dataDir;            // --data-dir: where "GD" lives ("" = the platform default)
    std::string assetsDir;          // --assets: the asset tree ("" = the build's tree)
    std::optional<uint64_t> frames; // --frames, or --seconds × 60: stop after that many steps
    std::string recordPath;         // --record: write the input stream here at exit
    std::string replayPath;         // --replay: feed this input stream instead of a player
    std::string reportPath;         // --report: write the JSON report here at exit
    std::string screenshotPath;     // --screenshot: PNG of the frame at --at (or the last one)
    std::optional<double> screenshotAtSec; // --at
    std::optional<FrameSize> size;         // --size WxH: the window or offscreen frame
    bool autoplay = false; // --autoplay: the built-in player holds the screen halves, replays
    AutoplayStyle autoplayStyle = AutoplayStyle::Dodge; // --autoplay dodge | wander
    double autoplayReactionSec = 0.2;                   // --autoplay-reaction
    bool quiet = false;                                 // --quiet: no summary line at exit
    bool verbose = false; // --verbose: debug lines too (service calls, start-up)
    // --start: where the run begins; none: a window at the intro, any other run in a game
    std::optional<Start> start;
    // Builds RunResult.report (and keeps the event lines it lists). In-process callers get it
    // unless they say otherwise; the command line asks for it only with --report, so a long run
    // of the executable keeps no line per event.
    bool wantReport = true;
    // --level: every game of the run starts at this level (balance figures at a high level)
    std::optional<int> level;
    // --ability: the boss plays these attacks in a loop instead of its shuffled lists
    std::vector<Kiv::Abilities::Id> abilities;
};

enum class ParseStatus { Ok, Help, Error };

// Fills `out` from the arguments after the program name; on Error `error` says why.
ParseStatus parseCommandLine(const std::vector<std::string>& args, Options& out,
                             std::string& error);
// Where a run with `options` begins (its --start, else by mode).
Start firstScene(const Options& options);
// "intro", "menu" or "game": the names --start takes and the report writes.
const char* startName(Start start);
// The text `--help` prints.
std::string helpText();
// The number of fixed steps in `sec` seconds (rounded to the nearest step; 0 for none or less
// than half a step, and at most kMaxFrames + 1, which is out of range).
uint64_t framesForSeconds(double sec);

} // namespace Kiv::Run
