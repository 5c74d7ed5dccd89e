// SdlMixerAudioEngine: real sound through SDL_mixer (OGG Vorbis, WAV too).
//
// Every instance, music included, is a decoded Mix_Chunk on a mixer channel of its own: one
// code path gives every sound an id, a volume and pause/resume; the cost is that a music track
// is decoded whole into memory (the game's are short loops). A file is decoded once, on
// preload or first play, and shared by all its instances until uncached. Channels are polled
// (never the mixer's finished-callback, which runs on the audio thread), so finished channels
// free their ids on the next call or `update`. Only one instance may be open at a time (the
// mixer is process-global). Main thread only. Engine-internal: game code uses AudioEngine.h.
//
// Loud moments: a one-shot of a file already started since the last `update` (one frame) does
// not start again; it returns that instance's id and makes it louder by mergedVolume. The sum of
// every channel passes a BusLimiter before it reaches the device, so the output never clips.
#pragma once

#include "audio/AudioEngine.h"
#include "audio/internal/BusLimiter.h"
#include "audio/internal/NullAudioEngine.h" // kDefaultMaxAudioInstances

#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

struct Mix_Chunk;

namespace orb {

class SdlMixerAudioEngine final : public AudioEngine {
public:
    // Opens the default audio device; null (and the reason in `whyNot`) when there is none.
    static std::unique_ptr<SdlMixerAudioEngine> open(std::string* whyNot = nullptr);
    // Only `open` can make the key; the constructor is public for std::make_unique.
    class Key {
        friend class SdlMixerAudioEngine;
        Key() = default;
    };
    explicit SdlMixerAudioEngine(Key) {}
    ~SdlMixerAudioEngine() override;
    SdlMixerAudioEngine(const SdlMixerAudioEngine&) = delete;
    SdlMixerAudioEngine& operator=(const SdlMixerAudioEngine&) = delete;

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
    void setMaxInstances(int n) override;
    int getMaxInstances() const override { return max_; }
    AudioState getState(int id) const override;
    int getActiveCount() const override;
    void update(float dt) override;
    const char* backendName() const override { return "sdl_mixer"; }
    bool waitsForInput() const override;

    // Mixer volume 0..128 of a live instance's channel (-1 for unknown or finished ids).
    int getChannelVolume(int id) const;
    // Decoded files held now.
    int getCachedCount() const { return static_cast<int>(chunks_.size()); }

private:
    struct ChunkDeleter {
        void operator()(Mix_Chunk* c) const;
    };
    using ChunkPtr = std::unique_ptr<Mix_Chunk, ChunkDeleter>;
    struct Instance {
        int channel = -1;
        std::string key; // resolved path of its chunk
        AudioState state = AudioState::Playing;
        float volume = 1.0f; // its own; the channel gets this times the group's
        AudioGroup group = AudioGroup::Effects;
    };
    void groupVolumeChanged(AudioGroup group) override;

    // Resolves and decodes `path` (cached); null when it cannot be found or decoded.
    Mix_Chunk* load(const std::string& path, std::string* key);
    // Frees the ids of channels that finished on their own.
    void sweep();
    bool isLive(const Instance& inst) const;
    void release(std::map<int, Instance>::iterator it);
    void ensureChannels(int n);

    // A one-shot started since the last update, and the starts it stands for.
    struct Started {
        std::string key;
        int id = kInvalidAudioId;
        int count = 1;
        float loudest = 0.0f;
    };

    int max_ = kDefaultMaxAudioInstances;
    int channels_ = 0;
    int nextId_ = 0;
    std::map<int, Instance> live_;
    std::vector<int> channelOwner_; // channel -> id, or kInvalidAudioId
    std::unordered_map<std::string, ChunkPtr> chunks_;
    std::set<std::string> reported_; // paths whose failure was logged already
    std::vector<Started> startedThisFrame_;
    std::unique_ptr<BusLimiter> limiter_; // null when the mixer is not float stereo
};

} // namespace orb
