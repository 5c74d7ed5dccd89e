// NullAudioEngine: the recording backend (see internal/NullAudioEngine.h). Requests are logged
// with the frame their source reports (by default the number of `update` calls so far, which the
// loop makes once per step); bookkeeping advances only in `update(dt)`, so a headless run gives
// the same log every time. Main thread only.
#include "audio/internal/NullAudioEngine.h"

#include <algorithm>

namespace orb {
namespace {
// NaN is the one value unequal to itself; it becomes 0 here because std::clamp would hand it back
// unchanged.
float clampVolume(float v) { return v != v ? 0.0f : std::clamp(v, 0.0f, 1.0f); }
} // namespace

void NullAudioEngine::record(AudioRequest::Op op, const std::string& path, int id, bool loop,
                             float volume, AudioGroup group) {
    // `updates_` starts at 0, so without a frame source, requests made before the first `update`
    // carry frame 0 and those after it frame 1.
    const uint64_t frame = frameNow_ ? frameNow_() : updates_;
    AudioRequest r{op, path, id, loop, volume, group, static_cast<unsigned long>(frame)};
    requests_.push_back(std::move(r));
}

int NullAudioEngine::play2d(const std::string& path, bool loop, float volume, AudioGroup group) {
    volume = clampVolume(volume);
    int id = kInvalidAudioId;
    // Paused instances count against the limit too. Lowering the limit below the live count ends
    // nothing; it only refuses new plays until enough instances are gone.
    if (!path.empty() && static_cast<int>(live_.size()) < max_) {
        // Ids count up from 0 and are not handed out again; a refused play uses none up.
        id = nextId_++;
        live_[id] = Instance{path, loop, volume, AudioState::Playing, 0.0f, group};
    }
    // Refused plays are recorded too (with an invalid id): tests check the limit through them.
    record(AudioRequest::Op::Play, path, id, loop, volume, group);
    return id;
}

// Logs the value `getGroupVolume` returns now, so the group's new volume must already be stored
// when this runs.
void NullAudioEngine::groupVolumeChanged(AudioGroup group) {
    record(AudioRequest::Op::SetGroupVolume, {}, kInvalidAudioId, false, getGroupVolume(group),
           group);
}

// The request is logged even for an unknown id, where the erase does nothing.
void NullAudioEngine::stop(int id) {
    record(AudioRequest::Op::Stop, {}, id, false, 1.0f);
    live_.erase(id);
}

void NullAudioEngine::pause(int id) {
    record(AudioRequest::Op::Pause, {}, id, false, 1.0f);
    // `playedSec` is kept, so a resumed one-shot plays only the time it had left.
    if (auto it = live_.find(id); it != live_.end()) it->second.state = AudioState::Paused;
}

void NullAudioEngine::resume(int id) {
    record(AudioRequest::Op::Resume, {}, id, false, 1.0f);
    if (auto it = live_.find(id); it != live_.end()) it->second.state = AudioState::Playing;
}

void NullAudioEngine::stopAll() {
    record(AudioRequest::Op::StopAll, {}, kInvalidAudioId, false, 1.0f);
    live_.clear();
}

void NullAudioEngine::pauseAll() {
    record(AudioRequest::Op::PauseAll, {}, kInvalidAudioId, false, 1.0f);
    for (auto& [id, inst] : live_)
        inst.state = AudioState::Paused;
}

void NullAudioEngine::resumeAll() {
    record(AudioRequest::Op::ResumeAll, {}, kInvalidAudioId, false, 1.0f);
    // This also wakes instances that were paused one by one with `pause`, as nothing remembers who
    // paused them.
    for (auto& [id, inst] : live_)
        inst.state = AudioState::Playing;
}

void NullAudioEngine::setVolume(int id, float volume) {
    // Clamping comes before logging so that the log and the instance agree: 1.5 is stored and
    // logged as 1.
    volume = clampVolume(volume);
    record(AudioRequest::Op::SetVolume, {}, id, false, volume);
    if (auto it = live_.find(id); it != live_.end()) it->second.volume = volume;
}

bool NullAudioEngine::preload(const std::string& path) {
    record(AudioRequest::Op::Preload, path, kInvalidAudioId, false, 1.0f);
    // An empty path fails only after its request has been logged.
    if (path.empty()) return false;
    preloaded_.insert(path);
    return true;
}

// Leaves no entry in the request log. Instances match on the exact path string they were played
// with.
void NullAudioEngine::uncache(const std::string& path) {
    preloaded_.erase(path);
    // Like a real backend, dropping a sound's data ends its instances.
    std::erase_if(live_, [&](const auto& kv) { return kv.second.path == path; });
}

AudioState NullAudioEngine::getState(int id) const {
    auto it = live_.find(id);
    return it == live_.end() ? AudioState::Stopped : it->second.state;
}

float NullAudioEngine::getVolume(int id) const {
    auto it = live_.find(id);
    return it == live_.end() ? -1.0f : it->second.volume;
}

// An instance at 0.5 in a group at 0.5 gives 0.25.
float NullAudioEngine::getEffectiveVolume(int id) const {
    auto it = live_.find(id);
    return it == live_.end() ? -1.0f : it->second.volume * getGroupVolume(it->second.group);
}

void NullAudioEngine::update(float dt) {
    ++updates_;
    for (auto it = live_.begin(); it != live_.end();) {
        Instance& inst = it->second;
        if (!inst.loop && inst.state == AudioState::Playing) {
            inst.playedSec += dt;
            // With `oneShotSec_` at 0.5 and steps of 0.2, the time reads 0.2, 0.4, then 0.6, so
            // the sound ends on the third update.
            if (inst.playedSec >= oneShotSec_) {
                // `erase` returns the following element, so the loop must not advance again.
                it = live_.erase(it);
                continue;
            }
        }
        ++it;
    }
}

std::unique_ptr<AudioEngine> createNullAudioEngine(float oneShotSec,
                                                   std::function<uint64_t()> frameNow) {
    return std::make_unique<NullAudioEngine>(oneShotSec, std::move(frameNow));
}

// The result refers to the engine's own log: it grows with later requests and must not outlive the
// engine. Any other backend gets a shared empty list.
const std::vector<AudioRequest>& recordedRequests(const AudioEngine& engine) {
    static const std::vector<AudioRequest> kNone;
    const auto* null = dynamic_cast<const NullAudioEngine*>(&engine);
    return null != nullptr ? null->requests() : kNone;
}

// Empties only the log; live instances, the id counter and the update count carry on.
void clearRecordedRequests(AudioEngine& engine) {
    if (auto* null = dynamic_cast<NullAudioEngine*>(&engine)) null->clearRequests();
}

} // namespace orb
