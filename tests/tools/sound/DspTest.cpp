// The mastering kit: loudness over a fixed window whatever the clip's length, the true peak
// between samples, the look-ahead limiter, and the FM index that stays clear of fold-back.
#include "sound/Dsp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {
using namespace assetgen;

std::vector<float> tone(float hz, float sec, float amp, float phase = 0.0f) {
    std::vector<float> x(dsp::samples(sec));
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = amp * std::sin(dsp::kTwoPi * hz * static_cast<float>(i) / dsp::kRate + phase);
    return x;
}

TEST(Loudness, AShortClipIsMeasuredOverTheWholeWindow) {
    // A 45 ms tick must not read louder alone than with silence after it: otherwise it is
    // mastered to the figure of a 200 ms blast and heard several dB quieter.
    const std::vector<float> tick = tone(2400.0f, 0.045f, 0.5f);
    std::vector<float> padded = tick;
    padded.resize(dsp::samples(1.0f), 0.0f);
    EXPECT_NEAR(dsp::loudnessDb(tick, 1, 0.2f), dsp::loudnessDb(padded, 1, 0.2f), 0.01f);
    // And the window does matter: 45 ms of sound in 200 ms is about 6.5 dB under steady.
    const std::vector<float> steady = tone(2400.0f, 1.0f, 0.5f);
    EXPECT_NEAR(dsp::loudnessDb(steady, 1, 0.2f) - dsp::loudnessDb(tick, 1, 0.2f),
                10.0f * std::log10(0.2f / 0.045f), 0.3f);
}

TEST(TruePeak, FindsThePeakBetweenSamples) {
    // A quarter-rate sine sampled 45 degrees off its crests: every sample is 0.707 of it.
    const std::vector<float> x = tone(dsp::kRate / 4.0f, 0.1f, 1.0f, dsp::kPi / 4.0f);
    EXPECT_NEAR(dsp::peak(x), 0.7071f, 0.001f);
    EXPECT_NEAR(dsp::truePeak(x, 1), 1.0f, 0.02f);
    // A slow wave has nothing between samples to add.
    const std::vector<float> slow = tone(100.0f, 0.1f, 0.5f);
    EXPECT_NEAR(dsp::truePeak(slow, 1), dsp::peak(slow), 0.001f);
}

TEST(Limiter, HoldsTheTruePeakAndLeavesQuietPassagesAlone) {
    // Stereo: a loud burst in the middle of a quiet tone, on the right channel only.
    const std::size_t frames = dsp::samples(1.5f);
    std::vector<float> x(2 * frames);
    for (std::size_t i = 0; i < frames; ++i) {
        const float t = static_cast<float>(i) / dsp::kRate;
        const float quiet = 0.2f * std::sin(dsp::kTwoPi * 220.0f * t);
        const float burst =
            t > 0.4f && t < 0.5f ? 2.5f * std::sin(dsp::kTwoPi * 9000.0f * t) : 0.0f;
        x[2 * i] = quiet;
        x[2 * i + 1] = quiet + burst;
    }
    const std::vector<float> dry = x;
    dsp::limit(x, 2, 0.891f, 0.0015f, 0.06f);
    EXPECT_LE(dsp::truePeak(x, 2), 0.891f * 1.001f);
    // Well before the burst and long after its release, the tone is untouched on both sides
    // (but for the final trim of a hair of overshoot, far under 0.1 %).
    for (float t : {0.1f, 0.3f, 1.4f}) {
        const std::size_t i = dsp::samples(t);
        EXPECT_NEAR(x[2 * i], dry[2 * i], 1e-3f * 0.2f) << t;
        EXPECT_NEAR(x[2 * i + 1], dry[2 * i + 1], 1e-3f * 0.2f) << t;
    }
    // The gain is shared, so the image does not lurch: the quiet left side dips with the right.
    bool dipped = false;
    for (std::size_t i = dsp::samples(0.4f); i < dsp::samples(0.5f); ++i) {
        if (std::fabs(dry[2 * i]) < 0.05f || std::fabs(dry[2 * i + 1]) < 0.05f) continue;
        const float gainL = x[2 * i] / dry[2 * i], gainR = x[2 * i + 1] / dry[2 * i + 1];
        EXPECT_NEAR(gainL, gainR, 1e-4f) << i;
        dipped = dipped || gainL < 0.9f;
    }
    EXPECT_TRUE(dipped);
}

TEST(FmIndex, KeepsTheSidebandsUnderTheFoldBackLimit) {
    struct Case {
        float carrierHz, modHz, wanted;
    };
    const Case cases[] = {
        {1976.0f, 6916.0f, 3.6f},  // a high bell with an inharmonic modulator: must be cut
        {2580.0f, 3638.0f, 5.6f},  // a zap's bright start: cut
        {988.0f, 1976.0f, 1.3f},   // a low, harmonic bell: left as asked
        {15000.0f, 5000.0f, 2.0f}, // carrier already near the limit: no modulation at all
    };
    for (const Case& c : cases) {
        const float index = dsp::fmIndex(c.carrierHz, c.modHz, c.wanted);
        EXPECT_GE(index, 0.0f);
        EXPECT_LE(index, c.wanted);
        if (index > 0.0f) {
            EXPECT_LE(c.carrierHz + (index + 1.0f) * c.modHz, 0.4f * dsp::kRate + 1.0f)
                << c.carrierHz << " / " << c.modHz;
        }
    }
    EXPECT_FLOAT_EQ(dsp::fmIndex(988.0f, 1976.0f, 1.3f), 1.3f);
    EXPECT_FLOAT_EQ(dsp::fmIndex(15000.0f, 5000.0f, 2.0f), 0.0f);
}

} // namespace
