// The process's audio engine and the choice of backend. A null backend stands in until the
// platform installs the real one, so code may play sounds before (or without) a device.
// Main thread only.
#include "audio/AudioEngine.h"

#include "audio/internal/NullAudioEngine.h"
#include "audio/internal/SdlMixerAudioEngine.h"
#include "base/Log.h"

#include <algorithm>

namespace orb {
namespace {
std::unique_ptr<AudioEngine>& current() {
    static std::unique_ptr<AudioEngine> engine;
    return engine;
}
} // namespace

std::unique_ptr<AudioEngine> createDefaultAudioEngine() {
    std::string why;
    if (auto mixer = SdlMixerAudioEngine::open(&why)) return mixer;
    ORB_LOGW("AUDIO", "no audio device (%s); sound goes to the null backend", why.c_str());
    return createNullAudioEngine();
}

AudioEngine* getAudioEngine() {
    auto& e = current();
    if (!e) e = createNullAudioEngine();
    return e.get();
}

void AudioEngine::setGroupVolume(AudioGroup group, float volume) {
    groups_[size_t(group)] = volume != volume ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    groupVolumeChanged(group);
}

std::unique_ptr<AudioEngine> setAudioEngine(std::unique_ptr<AudioEngine> engine) {
    std::unique_ptr<AudioEngine> old = std::move(current());
    // The player's volumes outlive a device change.
    if (old && engine) {
        for (AudioGroup g : {AudioGroup::Effects, AudioGroup::Music})
            engine->setGroupVolume(g, old->getGroupVolume(g));
    }
    current() = std::move(engine);
    return old;
}

} // namespace orb
