// The window loop's step arithmetic: real time in, whole fixed steps out, stalls capped.
#include "platform/internal/FixedStepClock.h"

#include <gtest/gtest.h>

#include <vector>

using namespace orb;

namespace {

struct ClockCase {
    const char* name;
    std::vector<double> elapsed; // seconds per display frame
    std::vector<int> steps;      // steps run after each
};

TEST(FixedStepClock, Table) {
    constexpr double s = 1.0 / 60.0;
    const ClockCase table[] = {
        {"60 Hz display", {s, s, s, s}, {1, 1, 1, 1}},
        {"a hair short still steps", {s - 1e-12, s - 1e-12}, {1, 1}},
        {"120 Hz display steps every other frame", {s / 2, s / 2, s / 2, s / 2}, {0, 1, 0, 1}},
        {"30 Hz display steps twice", {2 * s, 2 * s}, {2, 2}},
        {"a stall is capped at four steps", {1.0, s}, {4, 1}},
        {"leftover carries", {1.5 * s, 1.5 * s, s}, {1, 2, 1}},
        {"negative time is ignored", {-1.0, s}, {0, 1}},
    };
    for (const ClockCase& c : table) {
        FixedStepClock clock;
        std::vector<int> got;
        for (double e : c.elapsed)
            got.push_back(clock.advance(e));
        EXPECT_EQ(got, c.steps) << c.name;
    }
}

} // namespace
