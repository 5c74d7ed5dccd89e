// DSP kit implementation; see Dsp.h. Build time only, single-threaded.
#include "sound/Dsp.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace assetgen::dsp {
namespace {

constexpr int kSineBits = 12;
constexpr int kSineSize = 1 << kSineBits;

const std::array<float, kSineSize + 1>& sineTable() {
    static const std::array<float, kSineSize + 1> table = [] {
        std::array<float, kSineSize + 1> t{};
        for (int i = 0; i <= kSineSize; ++i)
            t[i] = static_cast<float>(std::sin(2.0 * 3.14159265358979323846 * i / kSineSize));
        return t;
    }();
    return table;
}

// The two-sample polynomial residual that removes a step's aliasing (t, dt in cycles).
float polyBlep(float t, float dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0f;
    }
    if (t > 1.0f - dt) {
        t = (t - 1.0f) / dt;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}

} // namespace

std::size_t samples(float sec) {
    return sec <= 0.0f ? 0 : static_cast<std::size_t>(std::lround(sec * kRate));
}

float sine(float phase) {
    phase -= std::floor(phase);
    const float pos = phase * kSineSize;
    int i = static_cast<int>(pos);
    if (i >= kSineSize) i = kSineSize - 1;
    const float frac = pos - static_cast<float>(i);
    const auto& t = sineTable();
    return t[i] + (t[i + 1] - t[i]) * frac;
}

float midiHz(float note) { return 440.0f * std::exp2((note - 69.0f) / 12.0f); }

float fmIndex(float carrierHz, float modHz, float wanted) {
    if (modHz <= 0.0f) return wanted;
    const float room = (0.4f * kRate - carrierHz) / modHz - 1.0f;
    return std::clamp(room, 0.0f, std::max(wanted, 0.0f));
}
float dbGain(float db) { return std::pow(10.0f, db / 20.0f); }
float gainDb(float gain) { return gain <= 1e-10f ? -200.0f : 20.0f * std::log10(gain); }

float Osc::step(float hz) {
    const float p = phase_;
    dt_ = std::clamp(hz / kRate, 0.0f, 0.49f);
    phase_ += dt_;
    if (phase_ >= 1.0f) phase_ -= 1.0f;
    return p;
}

float Osc::sine(float hz) { return dsp::sine(step(hz)); }

float Osc::saw(float hz) {
    const float p = step(hz);
    return 2.0f * p - 1.0f - polyBlep(p, dt_);
}

float Osc::pulse(float hz, float width) {
    const float p = step(hz);
    float down = p + 1.0f - width;
    if (down >= 1.0f) down -= 1.0f;
    return (p < width ? 1.0f : -1.0f) + polyBlep(p, dt_) - polyBlep(down, dt_);
}

Decay::Decay(float tauSec) : k_(std::exp(-1.0f / (tauSec * kRate))) {}

void OnePole::setCutoff(float hz) {
    a_ = 1.0f - std::exp(-kTwoPi * std::clamp(hz, 1.0f, 20000.0f) / kRate);
}

void Svf::set(float hz, float q) {
    const float g = std::tan(kPi * std::clamp(hz, 10.0f, 0.45f * kRate) / kRate);
    k_ = 1.0f / std::max(q, 0.5f);
    a1_ = 1.0f / (1.0f + g * (g + k_));
    a2_ = g * a1_;
    a3_ = g * a2_;
}

void Svf::process(float x) {
    const float v3 = x - ic2_;
    const float v1 = a1_ * ic1_ + a2_ * v3;
    const float v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
    ic1_ = 2.0f * v1 - ic1_;
    ic2_ = 2.0f * v2 - ic2_;
    low = v2;
    band = v1;
    high = x - k_ * v1 - v2;
}

void Biquad::highPass(float hz, float q) {
    const double w = 2.0 * 3.14159265358979323846 * hz / kRate;
    const double alpha = std::sin(w) / (2.0 * q), c = std::cos(w);
    const double a0 = 1.0 + alpha;
    b0_ = (1.0 + c) / 2.0 / a0;
    b1_ = -(1.0 + c) / a0;
    b2_ = b0_;
    a1_ = -2.0 * c / a0;
    a2_ = (1.0 - alpha) / a0;
}

void Biquad::lowPass(float hz, float q) {
    const double w = 2.0 * 3.14159265358979323846 * hz / kRate;
    const double alpha = std::sin(w) / (2.0 * q), c = std::cos(w);
    const double a0 = 1.0 + alpha;
    b0_ = (1.0 - c) / 2.0 / a0;
    b1_ = (1.0 - c) / a0;
    b2_ = b0_;
    a1_ = -2.0 * c / a0;
    a2_ = (1.0 - alpha) / a0;
}

void Biquad::highShelf(float hz, float q, float gainDb) {
    const double a = std::pow(10.0, gainDb / 40.0);
    const double w = 2.0 * 3.14159265358979323846 * hz / kRate;
    const double alpha = std::sin(w) / (2.0 * q), c = std::cos(w);
    const double sa = 2.0 * std::sqrt(a) * alpha;
    const double a0 = (a + 1) - (a - 1) * c + sa;
    b0_ = a * ((a + 1) + (a - 1) * c + sa) / a0;
    b1_ = -2 * a * ((a - 1) + (a + 1) * c) / a0;
    b2_ = a * ((a + 1) + (a - 1) * c - sa) / a0;
    a1_ = 2 * ((a - 1) - (a + 1) * c) / a0;
    a2_ = ((a + 1) - (a - 1) * c - sa) / a0;
}

float Biquad::process(float x) {
    const double y = b0_ * x + z1_;
    z1_ = b1_ * x - a1_ * y + z2_;
    z2_ = b2_ * x - a2_ * y;
    return static_cast<float>(y);
}

float loudnessDb(const std::vector<float>& x, int channels, float windowSec) {
    const std::size_t frames = x.size() / static_cast<std::size_t>(channels);
    if (frames == 0) return -200.0f;
    // Summed K-weighted power per frame (the broadcast loudness weighting: a high shelf for
    // the ear's presence boost, a high-pass that discounts rumble).
    std::vector<double> power(frames, 0.0);
    for (int c = 0; c < channels; ++c) {
        Biquad shelf, hp;
        shelf.highShelf(1681.97f, 0.7072f, 4.0f);
        hp.highPass(38.135f, 0.5003f);
        for (std::size_t i = 0; i < frames; ++i) {
            const double y = hp.process(shelf.process(x[i * channels + c]));
            power[i] += y * y;
        }
    }
    double best = 0.0;
    const std::size_t win =
        windowSec > 0.0f ? std::max<std::size_t>(1, samples(windowSec)) : frames;
    double sum = 0.0;
    for (std::size_t i = 0; i < frames; ++i) {
        sum += power[i];
        if (i >= win) sum -= power[i - win];
        if (i + 1 >= win) best = std::max(best, sum / static_cast<double>(win));
    }
    if (frames < win) best = sum / static_cast<double>(win); // the rest of the window is silence
    return best <= 1e-20 ? -200.0f : static_cast<float>(-0.691 + 10.0 * std::log10(best));
}

float peak(const std::vector<float>& x) {
    float p = 0.0f;
    for (float v : x)
        p = std::max(p, std::fabs(v));
    return p;
}

namespace {

// Windowed-sinc taps that interpolate at a quarter, a half and three quarters of the way from
// sample i to i + 1, from samples i - 7 .. i + 8. Each phase sums to one.
constexpr int kTpTaps = 16;
constexpr int kTpPhases = 3;
using TpTable = std::array<std::array<float, kTpTaps>, kTpPhases>;

const TpTable& truePeakTaps() {
    static const TpTable taps = [] {
        TpTable t{};
        constexpr double pi = 3.14159265358979323846;
        for (int p = 0; p < kTpPhases; ++p) {
            const double frac = (p + 1) / 4.0;
            double sum = 0.0;
            for (int k = 0; k < kTpTaps; ++k) {
                const double d = (k - 7) - frac; // tap's distance from the point
                const double sinc = std::sin(pi * d) / (pi * d);
                const double hann = 0.5 * (1.0 + std::cos(pi * d / 8.5));
                t[p][k] = static_cast<float>(sinc * hann);
                sum += t[p][k];
            }
            for (float& v : t[p])
                v = static_cast<float>(v / sum);
        }
        return t;
    }();
    return taps;
}

// The most the interpolation can reach above the largest sample it reads.
float truePeakReach() {
    static const float reach = [] {
        float r = 1.0f;
        for (const auto& phase : truePeakTaps()) {
            float sum = 0.0f;
            for (float v : phase)
                sum += std::fabs(v);
            r = std::max(r, sum);
        }
        return r;
    }();
    return reach;
}

// Calls fn(frame, peak) with the true peak between each frame and the next of channel c,
// skipping blocks of frames that cannot exceed `floor` even between samples.
template <class Fn>
void scanTruePeaks(const std::vector<float>& x, int channels, int c, float floor, Fn&& fn) {
    const std::size_t frames = x.size() / static_cast<std::size_t>(channels);
    constexpr std::size_t kPad = 8, kBlock = 64;
    std::vector<float> ch(frames + 2 * kPad, 0.0f);
    for (std::size_t i = 0; i < frames; ++i)
        ch[i + kPad] = x[i * channels + c];
    const auto& taps = truePeakTaps();
    const float skipBelow = floor / truePeakReach();
    for (std::size_t b = 0; b < frames; b += kBlock) {
        const std::size_t end = std::min(frames, b + kBlock);
        // Every sample a frame of this block reads: frames b - 7 .. end + 7.
        float most = 0.0f;
        for (std::size_t j = b + kPad - 7; j < end + kPad + 8; ++j)
            most = std::max(most, std::fabs(ch[j]));
        if (most <= skipBelow) continue;
        for (std::size_t i = b; i < end; ++i) {
            const float* w = &ch[i + kPad - 7];
            float p = std::max(std::fabs(w[7]), std::fabs(w[8]));
            for (const auto& phase : taps) {
                float v = 0.0f;
                for (int k = 0; k < kTpTaps; ++k)
                    v += phase[k] * w[k];
                p = std::max(p, std::fabs(v));
            }
            fn(i, p);
        }
    }
}

} // namespace

float truePeak(const std::vector<float>& x, int channels) {
    // Only stretches near the sample peak can hold the true peak.
    const float samplePeak = peak(x);
    float p = samplePeak;
    for (int c = 0; c < channels; ++c)
        scanTruePeaks(x, channels, c, samplePeak,
                      [&](std::size_t, float v) { p = std::max(p, v); });
    return p;
}

void limit(std::vector<float>& x, int channels, float ceiling, float attackSec, float releaseSec) {
    const std::size_t frames = x.size() / static_cast<std::size_t>(channels);
    if (frames == 0) return;
    // The gain each frame needs so that neither it nor the stretch to the next frame overshoots.
    std::vector<float> gain(frames, 1.0f);
    for (int c = 0; c < channels; ++c)
        scanTruePeaks(x, channels, c, ceiling, [&](std::size_t i, float p) {
            if (p <= ceiling) return;
            const float need = ceiling / p;
            gain[i] = std::min(gain[i], need);
            if (i + 1 < frames) gain[i + 1] = std::min(gain[i + 1], need);
        });
    // The reduction (1 - gain) fades in ahead of each peak and out after it, exponentially; the
    // offline buffer is its own look-ahead.
    const float att = std::exp(-1.0f / (std::max(attackSec, 1e-4f) * kRate));
    const float rel = std::exp(-1.0f / (std::max(releaseSec, 1e-4f) * kRate));
    for (std::size_t i = frames - 1; i-- > 0;)
        gain[i] = std::min(gain[i], 1.0f - (1.0f - gain[i + 1]) * att);
    for (std::size_t i = 1; i < frames; ++i)
        gain[i] = std::min(gain[i], 1.0f - (1.0f - gain[i - 1]) * rel);
    for (std::size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            x[i * channels + c] *= gain[i];
    // The gain's own movement can leave a hair over the ceiling: trim it as a whole.
    const float p = truePeak(x, channels);
    if (p > ceiling)
        for (float& v : x)
            v *= ceiling / p;
}

float master(std::vector<float>& x, int channels, float targetDb, float windowSec, float ceiling) {
    const std::vector<float> dry = x;
    const float dryDb = loudnessDb(dry, channels, windowSec);
    float aim = targetDb;
    float reached = dryDb;
    for (int pass = 0; pass < 5; ++pass) {
        const float gain = dbGain(std::min(aim - dryDb, 40.0f));
        for (std::size_t i = 0; i < x.size(); ++i)
            x[i] = dry[i] * gain;
        if (truePeak(x, channels) > ceiling) limit(x, channels, ceiling, 0.0015f, 0.06f);
        reached = loudnessDb(x, channels, windowSec);
        if (std::fabs(reached - targetDb) < 0.25f) break;
        // Limiting ate some loudness: push harder, but never more than 10 dB over the aim
        // (past that the limiter would pump audibly).
        aim = std::min(aim + (targetDb - reached), targetDb + 10.0f);
    }
    return reached;
}

void fadeEdges(std::vector<float>& x, float inSec, float outSec) {
    const std::size_t n = x.size();
    const std::size_t fi = std::min(n, samples(inSec)), fo = std::min(n, samples(outSec));
    for (std::size_t i = 0; i < fi; ++i)
        x[i] *= static_cast<float>(i) / static_cast<float>(fi);
    for (std::size_t i = 0; i < fo; ++i)
        x[n - 1 - i] *= static_cast<float>(i) / static_cast<float>(fo);
}

} // namespace assetgen::dsp
