// The window loop's step arithmetic: real time in, whole fixed steps out, stalls capped; the
// wait until the next step; and the portrait view inside surfaces of every shape.
#include "platform/internal/FixedStepClock.h"
#include "platform/internal/ViewFit.h"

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

// A rest of any length wakes to one step at once, then the display's pace again: the sleep is
// never a huge frame to catch up with.
TEST(FixedStepClock, ARestIsNotTime) {
    constexpr double s = 1.0 / 60.0;
    for (const double restSec : {0.0, s / 2, 5.0, 3600.0}) {
        FixedStepClock clock;
        EXPECT_EQ(clock.advance(1.5 * s), 1);
        clock.rest();
        EXPECT_EQ(clock.advance(restSec), 1) << "woken after " << restSec << " s";
        EXPECT_EQ(clock.advance(s), 1) << "the half step before the rest is gone too";
        EXPECT_EQ(clock.advance(s), 1);
    }
}

// The idle loop sleeps this long: never past the step that is due, never negative.
TEST(FixedStepClock, TimeToTheNextStep) {
    constexpr double s = 1.0 / 60.0;
    const struct {
        const char* name;
        std::vector<double> elapsed;
        double wait;
    } rows[] = {
        {"just stepped", {s}, s},
        {"a third in", {s, s / 3}, 2 * s / 3},
        {"after a stall", {10.0}, s},
        {"nothing yet", {}, s},
    };
    for (const auto& r : rows) {
        FixedStepClock clock;
        for (double e : r.elapsed)
            clock.advance(e);
        EXPECT_NEAR(clock.secondsToNextStep(), r.wait, 1e-6) << r.name;
    }
    FixedStepClock due;
    due.accumulated = 2 * s;
    EXPECT_EQ(due.secondsToNextStep(), 0.0) << "a step already due";
}

struct ViewCase {
    const char* name;
    Size surface;
    Rect view;
};

// The desktop frame: the largest centred rectangle between 9:21 and 3:4.
TEST(ViewFit, PortraitViewInSurfacesOfEveryShape) {
    constexpr float kMin = 9.0f / 21.0f, kMax = 3.0f / 4.0f;
    const ViewCase table[] = {
        {"9:16 fills", {540, 960}, {0, 0, 540, 960}},
        {"3:4 tablet fills", {768, 1024}, {0, 0, 768, 1024}},
        {"9:21 phone fills", {1080, 2520}, {0, 0, 1080, 2520}},
        {"taller than 9:21: bars above and below", {1080, 2600}, {0, 40, 1080, 2520}},
        {"16:9 landscape", {1600, 900}, {462, 0, 675, 900}},
        {"5:4 monitor", {1280, 1024}, {256, 0, 768, 1024}},
        {"900x500 window", {900, 500}, {262, 0, 375, 500}},
        {"one pixel high", {300, 1}, {149, 0, 1, 1}},
        {"empty", {0, 0}, {0, 0, 0, 0}},
    };
    for (const ViewCase& c : table) {
        const Rect v = fitView(c.surface, kMin, kMax);
        EXPECT_EQ(v.origin, c.view.origin) << c.name;
        EXPECT_EQ(v.size, c.view.size) << c.name;
    }
    EXPECT_EQ(fitView({1600, 900}, 0, 0).size, Size(1600, 900)) << "unbounded: the whole surface";
}

} // namespace
