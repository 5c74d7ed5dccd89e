// BusLimiter and mergedVolume: the two decisions that keep the mix from clipping, with no device
// in them so they are tested on plain buffers.
//
// BusLimiter sits on the output bus, after every channel is summed in float: a peak limiter with
// instant attack and a smooth release, so no sample leaves above its ceiling whatever the sum,
// and quiet mixes pass unchanged. It keeps only its gain between calls and never allocates; the
// audio thread owns it once the device runs. mergedVolume says how loud one instance is when a
// file is started several times in one frame (nine bees exploding at once): louder than one
// start, far softer than the sum.
#pragma once

#include <cstddef>

namespace orb {

class BusLimiter {
public:
    // `ceiling` is the largest magnitude let out (full scale is 1); the gain comes back to 1
    // with the time constant `releaseSec` once the peaks fall.
    BusLimiter(int sampleRate, float ceiling = 0.98f, float releaseSec = 0.12f);

    // Limits `frames` frames of `channels` interleaved float samples in place; the channels of a
    // frame share one gain, so the stereo image stays put.
    void process(float* samples, size_t frames, int channels);
    // The gain applied to the last frame (1: untouched).
    float gain() const { return gain_; }
    float ceiling() const { return ceiling_; }

private:
    float ceiling_;
    float recover_; // per frame: the share of the way back to 1 the gain makes
    float gain_ = 1.0f;
};

// The volume of one instance standing for `count` starts of a file in one frame, the loudest
// asked at `loudest`: `loudest` for one, then growing by a fifth of it per doubling, at most 1.
float mergedVolume(float loudest, int count);

} // namespace orb
