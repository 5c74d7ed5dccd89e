// NullAudioEngine: plays nothing, but keeps every instance's state and a log of each request
// with the frame it came in, so tests can assert "this sound was asked for on frame N". The frame
// comes from the source given at creation; without one it is the number of `update` calls so far
// (the loop makes one per step), so the backend needs nothing of the scene.
//
// A one-shot counts as playing for `oneShotSec` of `update(dt)` time (paused time does not
// count); a looped one plays until stopped. Any non-empty path plays: no file is opened, so
// headless runs need no assets. Default limit: kDefaultMaxAudioInstances. Main thread only.
// Engine-internal: game code goes through AudioEngine.h.
#pragma once

#include "audio/AudioEngine.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace orb {

constexpr int kDefaultMaxAudioInstances = 32;

class NullAudioEngine final : public AudioEngine {
public:
    NullAudioEngine(float oneShotSec, std::function<uint64_t()> frameNow)
        : oneShotSec_(oneShotSec), frameNow_(std::move(frameNow)) {}

    // Same defaults as the interface, so calls through the concrete type read alike.
    int play2d(const std::string& path, bool loop = false, float volume = 1.0f,
               AudioGroup group = AudioGroup::Effects) override;
    void stop(int id) override;
    void pause(int id) override;
    void resume(int id) override;
    void stopAll() override;
    void pauseAll() override;
    void resumeAll() override;
    void setVolume(int id, float volume) override;
    bool preload(const std::string& path) override;
    void uncache(const std::string& path) override;
    void setMaxInstances(int n) override { max_ = n < 0 ? 0 : n; }
    int getMaxInstances() const override { return max_; }
    AudioState getState(int id) const override;
    int getActiveCount() const override { return static_cast<int>(live_.size()); }
    void update(float dt) override;
    const char* backendName() const override { return "null"; }

    // Volume of a live instance as asked (-1 for unknown or finished ids).
    float getVolume(int id) const;
    // What it would be heard at: its own volume times its group's (-1 as above).
    float getEffectiveVolume(int id) const;
    // Paths preloaded and not uncached since.
    bool isPreloaded(const std::string& path) const { return preloaded_.count(path) != 0; }

    const std::vector<AudioRequest>& requests() const { return requests_; }
    void clearRequests() { requests_.clear(); }

private:
    struct Instance {
        std::string path;
        bool loop = false;
        float volume = 1.0f;
        AudioState state = AudioState::Playing;
        float playedSec = 0.0f;
        AudioGroup group = AudioGroup::Effects;
    };
    void record(AudioRequest::Op op, const std::string& path, int id, bool loop, float volume,
                AudioGroup group = AudioGroup::Effects);
    void groupVolumeChanged(AudioGroup group) override;

    float oneShotSec_;
    std::function<uint64_t()> frameNow_;
    uint64_t updates_ = 0;
    int max_ = kDefaultMaxAudioInstances;
    int nextId_ = 0;
    std::map<int, Instance> live_; // playing or paused only
    std::set<std::string> preloaded_;
    std::vector<AudioRequest> requests_;
};

} // namespace orb
