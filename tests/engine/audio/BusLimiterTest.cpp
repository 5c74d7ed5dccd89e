// The output bus limiter on plain buffers (no device): whatever the sum, nothing leaves above
// the ceiling; quiet mixes pass untouched; after a burst the gain comes back; and the volume of
// one instance standing for several starts of a file in one frame.
#include "audio/internal/BusLimiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace orb {
namespace {

constexpr int kRate = 44100;

// `sec` seconds of a stereo 440 Hz sine peaking at `amplitude`.
std::vector<float> sine(float amplitude, double sec) {
    std::vector<float> out;
    const auto frames = size_t(sec * kRate);
    for (size_t i = 0; i < frames; ++i) {
        const float v = amplitude * std::sin(2.0f * 3.14159265f * 440.0f * float(i) / kRate);
        out.push_back(v);
        out.push_back(-v);
    }
    return out;
}

float peakOf(const std::vector<float>& s, size_t from = 0) {
    float p = 0;
    for (size_t i = from; i < s.size(); ++i)
        p = std::max(p, std::fabs(s[i]));
    return p;
}

TEST(BusLimiter, NothingLeavesAboveTheCeiling) {
    struct Row {
        float amplitude;
        bool touched; // whether the limiter has to act at all
    } rows[] = {{0.3f, false}, {0.97f, false}, {1.0f, true}, {4.5f, true}, {40.0f, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.amplitude);
        BusLimiter limiter(kRate);
        std::vector<float> s = sine(r.amplitude, 0.2);
        const std::vector<float> before = s;
        limiter.process(s.data(), s.size() / 2, 2);
        EXPECT_LE(peakOf(s), limiter.ceiling());
        if (r.touched) {
            // Brought down to the ceiling, not to silence.
            EXPECT_GT(peakOf(s), 0.9f * limiter.ceiling());
        } else {
            EXPECT_EQ(s, before);
            EXPECT_EQ(limiter.gain(), 1.0f);
        }
    }
}

TEST(BusLimiter, TheGainComesBackAfterABurst) {
    BusLimiter limiter(kRate);
    std::vector<float> burst = sine(3.0f, 0.05);
    limiter.process(burst.data(), burst.size() / 2, 2);
    EXPECT_LT(limiter.gain(), 0.4f);
    // Half a second of a quiet tone: the first moments are still held down, the end is not.
    std::vector<float> quiet = sine(0.2f, 0.5);
    limiter.process(quiet.data(), quiet.size() / 2, 2);
    EXPECT_GT(limiter.gain(), 0.98f);
    EXPECT_NEAR(peakOf(quiet, quiet.size() - 2 * kRate / 10), 0.2f, 0.005f);
}

TEST(BusLimiter, BrokenSamplesLeaveAsSilenceAndDoNotStick) {
    BusLimiter limiter(kRate);
    std::vector<float> s = {std::numeric_limits<float>::quiet_NaN(), 0.5f,
                            std::numeric_limits<float>::infinity(), 0.5f};
    limiter.process(s.data(), 2, 2);
    EXPECT_EQ(s[0], 0.0f);
    for (float v : s)
        EXPECT_LE(std::fabs(v), limiter.ceiling());
    std::vector<float> after = sine(0.5f, 0.5);
    limiter.process(after.data(), after.size() / 2, 2);
    EXPECT_NEAR(peakOf(after, after.size() / 2), 0.5f, 0.01f);
}

TEST(MergedVolume, GrowsGentlyWithTheStartsAndStopsAtFullScale) {
    EXPECT_FLOAT_EQ(mergedVolume(0.5f, 1), 0.5f);
    float last = 0.5f;
    for (int n = 2; n <= 16; ++n) {
        SCOPED_TRACE(n);
        const float v = mergedVolume(0.5f, n);
        EXPECT_GE(v, last);
        // Far below what n sounds stacked in phase would reach.
        EXPECT_LT(v, 0.5f * float(n) * 0.7f);
        last = v;
    }
    EXPECT_LT(mergedVolume(0.5f, 9), 1.0f); // nine bees still leave room
    EXPECT_FLOAT_EQ(mergedVolume(0.9f, 20), 1.0f);
    EXPECT_FLOAT_EQ(mergedVolume(0.4f, 0), 0.4f);
}

} // namespace
} // namespace orb
