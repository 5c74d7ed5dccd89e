// The process's audio engine and the choice of backend. A null backend stands in until the
// platform installs the real one, so code may play sounds before (or without) a device.
// Main thread only.
#include "audio/AudioEngine.h"

#include "audio/internal/NullAudioEngine.h"
#include "audio/internal/SdlMixerAudioEngine.h"
#include "base/Log.h"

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

std::unique_ptr<AudioEngine> setAudioEngine(std::unique_ptr<AudioEngine> engine) {
    std::unique_ptr<AudioEngine> old = std::move(current());
    current() = std::move(engine);
    return old;
}

} // namespace orb
