// BusLimiter and mergedVolume (see internal/BusLimiter.h). The limiter looks at one frame at a
// time: a peak above the ceiling lowers the gain at once to exactly what brings it to the
// ceiling (so nothing clips, at the cost of a little distortion on the attack of a burst), and
// the gain then drifts back toward 1, never above what the current frame allows.
#include "audio/internal/BusLimiter.h"

#include <algorithm>
#include <cmath>

namespace orb {

BusLimiter::BusLimiter(int sampleRate, float ceiling, float releaseSec)
    : ceiling_(ceiling),
      recover_(1.0f - std::exp(-1.0f / (std::max(releaseSec, 1e-4f) * float(sampleRate)))) {}

void BusLimiter::process(float* samples, size_t frames, int channels) {
    for (size_t f = 0; f < frames; ++f) {
        float* frame = samples + f * size_t(channels);
        float peak = 0.0f;
        for (int c = 0; c < channels; ++c)
            peak = std::max(peak, std::fabs(frame[c]));
        gain_ += (1.0f - gain_) * recover_;
        if (peak * gain_ > ceiling_) gain_ = ceiling_ / peak;
        // The clamp only catches rounding; a NaN (a broken decoder) leaves as silence.
        for (int c = 0; c < channels; ++c) {
            const float v = frame[c] * gain_;
            frame[c] = v == v ? std::clamp(v, -ceiling_, ceiling_) : 0.0f;
        }
    }
}

float mergedVolume(float loudest, int count) {
    const float boost = 1.0f + 0.2f * std::log2(float(std::max(count, 1)));
    return std::min(1.0f, loudest * boost);
}

} // namespace orb
