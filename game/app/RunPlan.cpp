// RunPlan: the command line over the recording, option by option.
#include "app/RunPlan.h"

namespace Kiv::Run {
namespace {

// Only a window with no length, no recording and no timed screenshot runs until it is closed;
// nothing else ever runs without an end.
std::optional<uint64_t> runLength(const Options& options, const InputLog* recording) {
    const bool timedShot = !options.screenshotPath.empty() && options.screenshotAtSec &&
                           options.mode != Mode::Headless;
    if (options.frames) return options.frames;
    if (recording) return recording->frames;
    if (timedShot) return framesForSeconds(*options.screenshotAtSec) + 1; // stop after it
    if (options.mode != Mode::Window) return kDefaultHeadlessFrames;
    return std::nullopt;
}

void planScreenshot(const Options& options, Plan& plan) {
    if (options.screenshotPath.empty()) return;
    if (options.mode == Mode::Headless) {
        plan.screenshotIgnored = true;
        return;
    }
    const uint64_t at = options.screenshotAtSec ? framesForSeconds(*options.screenshotAtSec) : 0;
    if (!options.screenshotAtSec || (plan.frames && at + 1 >= *plan.frames)) {
        plan.capturePath = options.screenshotPath; // the last frame of the run
    } else {
        plan.screenshotPath = options.screenshotPath;
        plan.screenshotFrame = at;
    }
}

} // namespace

Plan makePlan(const Options& options, const InputLog* recording) {
    Plan plan;
    // Seeds: fixed for --seed, recordings and replays, so every game of the run reproduces.
    if (options.seed)
        plan.seed = options.seed;
    else if (recording)
        plan.seed = recording->seed;
    else
        plan.fixClockSeed = !options.recordPath.empty();
    plan.frames = runLength(options, recording);
    plan.start = !options.start && recording ? recording->start : firstScene(options);
    plan.abilities =
        options.abilities.empty() && recording ? recording->abilities : options.abilities;
    plan.level = !options.level && recording ? recording->level : options.level;

    plan.replay = recording != nullptr;
    plan.autoplayIgnored = recording && options.autoplay;
    if (!recording && options.autoplay) plan.autoplay = options.autoplayStyle;
    plan.autoplayReactionSec = options.autoplayReactionSec;

    plan.recordPath = options.recordPath;
    plan.reportPath = options.reportPath;
    plan.wantReport = options.wantReport || !options.reportPath.empty();
    planScreenshot(options, plan);
    return plan;
}

} // namespace Kiv::Run
