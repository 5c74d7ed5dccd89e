// FixedStepClock: turns real elapsed time into a whole number of fixed game steps.
//
// Time accumulates; each display frame runs the steps that fit, at most `maxSteps` (a stall
// drops the excess instead of fast-forwarding through it), and says how long until the next one
// is due (the idle loop sleeps that long). A rest (a still screen: no steps until input) is
// never seen as time: the first advance after it runs exactly one step at once, however long
// the rest was. Pure arithmetic, no clock reads: the window loop feeds it measured time, tests
// feed it numbers. Internal to engine/platform.
#pragma once

#include <algorithm>

namespace orb {

struct FixedStepClock {
    double step = 1.0 / 60.0;
    int maxSteps = 4;
    double accumulated = 0;
    bool resting = false;

    // No steps are wanted until further notice; the time until the next `advance` is dropped.
    void rest() { resting = true; }

    // Adds `elapsedSec` and returns the steps to run now (0..maxSteps); right after a rest,
    // one step whatever `elapsedSec` says.
    int advance(double elapsedSec) {
        if (resting) {
            resting = false;
            accumulated = 0;
            return 1;
        }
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
