// AudioEngine: plays effects and music files by path; one interface, two backends.
//
// Contract for every backend: `play2d` returns an instance id >= 0, or kInvalidAudioId when
// the file cannot be played or the instance limit is reached (the oldest instance is NOT
// stolen). Ids are never reused within a process. Operations on unknown or finished ids do
// nothing. `preload` decodes a file once so later plays start at once. Main thread only.
// Backends: the SDL_mixer one (real sound) and the null one, which plays nothing but keeps
// every instance's state and a log of what was asked (tests assert against it). Music is an
// ordinary looped instance: it counts toward the limit and pauses, resumes and stops by id.
// Every instance belongs to a group (effects or music) whose volume multiplies its own, so a
// player can turn the music down and keep the effects; changing a group's volume reaches the
// instances already playing, and an installed backend takes over the previous one's groups.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orb {

constexpr int kInvalidAudioId = -1;

enum class AudioState { Playing, Paused, Stopped };
// What an instance is, for the group volumes.
enum class AudioGroup { Effects = 0, Music = 1 };

class AudioEngine {
public:
    virtual ~AudioEngine() = default;

    // Plays `path` once (or looped) at `volume` in [0,1] (times its group's volume). Returns an
    // id or kInvalidAudioId.
    virtual int play2d(const std::string& path, bool loop = false, float volume = 1.0f,
                       AudioGroup group = AudioGroup::Effects) = 0;
    virtual void stop(int id) = 0;
    virtual void pause(int id) = 0;
    virtual void resume(int id) = 0;
    virtual void stopAll() = 0;
    virtual void pauseAll() = 0;
    virtual void resumeAll() = 0;
    virtual void setVolume(int id, float volume) = 0;
    // Decodes `path` once; returns false when it cannot be read.
    virtual bool preload(const std::string& path) = 0;
    virtual void uncache(const std::string& path) = 0;
    // Most instances playing at once; further plays fail until one ends.
    virtual void setMaxInstances(int n) = 0;
    virtual int getMaxInstances() const = 0;
    // Stopped for unknown or finished ids.
    virtual AudioState getState(int id) const = 0;
    // Instances playing or paused now.
    virtual int getActiveCount() const = 0;
    // Advances bookkeeping (finished one-shots); called once per frame by the loop driver.
    virtual void update(float dt) = 0;
    virtual const char* backendName() const = 0;
    // True while the device holds its sound back until the player's first input (a browser
    // keeps a page silent until then); what plays meanwhile is heard from that input on.
    virtual bool waitsForInput() const { return false; }

    // The volume in [0,1] multiplying every instance of `group` (1 until set); applies at once
    // to the instances playing.
    void setGroupVolume(AudioGroup group, float volume);
    float getGroupVolume(AudioGroup group) const { return groups_[size_t(group)]; }

protected:
    // Called after a group's volume changed: a backend re-applies its live instances' volumes.
    virtual void groupVolumeChanged(AudioGroup /*group*/) {}

private:
    float groups_[2] = {1.0f, 1.0f};
};

// One request the null backend recorded.
struct AudioRequest {
    enum class Op {
        Play,
        Stop,
        Pause,
        Resume,
        StopAll,
        PauseAll,
        ResumeAll,
        Preload,
        SetVolume,
        SetGroupVolume
    };
    Op op;
    std::string path; // Play, Preload
    int id = kInvalidAudioId;
    bool loop = false;
    float volume = 1.0f;                    // as asked (an instance's own, or a group's)
    AudioGroup group = AudioGroup::Effects; // Play, SetGroupVolume
    unsigned long frame = 0;                // the frame source's value when asked
};

// Creates the null backend. `oneShotSec` is how long a one-shot counts as playing; `frameNow`
// stamps each request (empty: the number of `update` calls so far, i.e. the loop's step).
std::unique_ptr<AudioEngine> createNullAudioEngine(float oneShotSec = 0.5f,
                                                   std::function<uint64_t()> frameNow = {});
// Requests recorded by a null backend (empty for other backends).
const std::vector<AudioRequest>& recordedRequests(const AudioEngine& engine);
void clearRecordedRequests(AudioEngine& engine);

// The SDL_mixer backend; falls back to the null backend (one log line) with no device.
std::unique_ptr<AudioEngine> createDefaultAudioEngine();

// The process's audio engine (a null backend until the platform installs another).
AudioEngine* getAudioEngine();
// Installs `engine` as the process's audio engine (null: a fresh null backend on next use);
// returns the previous one. The new one takes over the previous one's group volumes. Reset it
// before SDL shuts down.
std::unique_ptr<AudioEngine> setAudioEngine(std::unique_ptr<AudioEngine> engine);

} // namespace orb
