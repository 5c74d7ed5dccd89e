// FixedStepClock: turns real elapsed time into a whole number of fixed game steps.
//
// Time accumulates; each display frame runs the steps that fit, at most `maxSteps` (a stall
// drops the excess instead of fast-forwarding through it), and says how long until the next one
// is due (the idle loop sleeps that long). Pure arithmetic, no clock reads: the window loop feeds
// it measured time, tests feed it numbers. Internal to engine/platform.
#pragma once

#include <algorithm>

namespace orb {

struct FixedStepClock {
    double step = 1.0 / 60.0;
    int maxSteps = 4;
    double accumulated = 0;

    // Adds `elapsedSec` and returns the steps to run now (0..maxSteps).
    int advance(double elapsedSec) {
        accumulated = std::min(accumulated + std::max(elapsedSec, 0.0), maxSteps * step);
        // A hair of tolerance so 60 Hz frames measured a nanosecond short still step.
        int n = int((accumulated + step * 1e-6) / step);
        n = std::clamp(n, 0, maxSteps);
        accumulated = std::max(accumulated - n * step, 0.0);
        return n;
    }

    // Seconds of real time before `advance` next returns a step (0 when one is already due).
    double secondsToNextStep() const { return std::max(step - accumulated - step * 1e-6, 0.0); }
};

} // namespace orb
