// Small DSP kit for the procedural sounds: a seeded PRNG, band-limited oscillators, filters,
// envelopes, a loudness meter, a true-peak meter and a look-ahead limiter.
//
// Deliberately tiny and scalar: every routine is a plain per-sample loop so that a debug or
// sanitizer build still renders the whole set in seconds. No state is shared between calls;
// every object is owned by the renderer that creates it. Single-threaded, build time only.
// The rate is fixed at 44.1 kHz; every time below is in seconds, every frequency in Hz.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace assetgen::dsp {

inline constexpr int kRate = 44100;
inline constexpr float kPi = 3.14159265358979f;
inline constexpr float kTwoPi = 6.28318530717959f;

// xorshift64*: the same stream on every platform and standard library.
class Rng {
public:
    explicit Rng(uint64_t seed) : s_(seed ? seed : 0x9E3779B97F4A7C15ull) {}
    uint32_t next() {
        s_ ^= s_ >> 12;
        s_ ^= s_ << 25;
        s_ ^= s_ >> 27;
        return static_cast<uint32_t>((s_ * 2685821657736338717ull) >> 32);
    }
    // Uniform in [0, 1).
    float uniform() { return static_cast<float>(next() >> 8) * (1.0f / 16777216.0f); }
    // Uniform in [-1, 1).
    float bipolar() { return uniform() * 2.0f - 1.0f; }

private:
    uint64_t s_;
};

// Number of samples in `sec` seconds (rounded).
std::size_t samples(float sec);
// sin(2*pi*phase) from a table; `phase` in cycles, any value.
float sine(float phase);
// MIDI note number to frequency (69 = A4 = 440 Hz); fractional notes glide.
float midiHz(float note);
// The largest FM index (peak phase deviation, radians) that keeps the sidebands of a carrier at
// `carrierHz` modulated at `modHz` under 0.4 x the rate (Carson's rule), capped at `wanted`:
// beyond it the upper sidebands would fold back as inharmonic aliases.
float fmIndex(float carrierHz, float modHz, float wanted);
// Decibels to a linear gain, and back (floor at -200 dB).
float dbGain(float db);
float gainDb(float gain);

// Phase accumulator with band-limited (polyBLEP) saw and pulse outputs.
class Osc {
public:
    // Advances by one sample at `hz`; returns the phase in [0, 1) before the step.
    float step(float hz);
    float sine(float hz);
    float saw(float hz);
    // Pulse of duty `width` (0..1), values -1 / +1.
    float pulse(float hz, float width);
    void setPhase(float phase) { phase_ = phase; }

private:
    float phase_ = 0.0f;
    float dt_ = 0.0f;
};

// Exponential decay by a per-sample factor, for inner loops that cannot afford exp().
class Decay {
public:
    // Falls by 1/e every `tauSec`.
    explicit Decay(float tauSec);
    // The current level (1 at the start), then one sample on.
    float next() {
        const float v = v_;
        v_ *= k_;
        return v;
    }

private:
    float v_ = 1.0f;
    float k_;
};

// One-pole low-pass; high-pass is the input minus it.
class OnePole {
public:
    void setCutoff(float hz);
    float low(float x) { return y_ += a_ * (x - y_); }
    float high(float x) { return x - low(x); }

private:
    float a_ = 1.0f;
    float y_ = 0.0f;
};

// Trapezoidal state-variable filter: low, band and high outputs of one step.
class Svf {
public:
    // `q` above 0.5; cutoff is clamped below Nyquist.
    void set(float hz, float q);
    void process(float x);
    float low = 0.0f, band = 0.0f, high = 0.0f;

private:
    float k_ = 1.0f, a1_ = 0.0f, a2_ = 0.0f, a3_ = 0.0f;
    float ic1_ = 0.0f, ic2_ = 0.0f;
};

// Direct-form biquad (cookbook designs), used by the loudness meter.
class Biquad {
public:
    void highPass(float hz, float q);
    void lowPass(float hz, float q);
    void highShelf(float hz, float q, float gainDb);
    float process(float x);

private:
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double z1_ = 0, z2_ = 0;
};

// Loudness of an interleaved buffer after K-weighting, in LUFS-like dB: the loudest window of
// `windowSec` when `windowSec` > 0, the whole-buffer mean otherwise. A buffer shorter than the
// window counts as padded with silence, so a short click is measured as a long blast would be.
float loudnessDb(const std::vector<float>& x, int channels, float windowSec);
// Largest absolute sample.
float peak(const std::vector<float>& x);
// Largest absolute value of the signal between samples too (4x oversampled): what a
// converter's reconstruction reaches, up to 3 dB above the sample peak on sharp transients.
float truePeak(const std::vector<float>& x, int channels);
// Look-ahead limiter on an interleaved buffer: a gain shared by the channels keeps the true
// peak at or under `ceiling`; it falls ahead of each peak over `attackSec` and recovers over
// `releaseSec`, so the wave keeps its shape instead of being squared off.
void limit(std::vector<float>& x, int channels, float ceiling, float attackSec, float releaseSec);
// Scales to the loudness `targetDb`, then limits to the true-peak `ceiling`, re-aiming a few
// times so that limiting costs little loudness. Returns the loudness reached (before any lossy
// coding).
float master(std::vector<float>& x, int channels, float targetDb, float windowSec, float ceiling);
// Short linear fades at both ends so a one-shot starts and stops on silence.
void fadeEdges(std::vector<float>& x, float inSec, float outSec);

} // namespace assetgen::dsp
