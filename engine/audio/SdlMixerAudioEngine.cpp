// SdlMixerAudioEngine: the SDL_mixer backend (see internal/SdlMixerAudioEngine.h). The only
// file of the engine that calls SDL_mixer. We pick channels ourselves (a channel is free when
// no live instance owns it and the mixer says it is idle), so a volume is set before the first
// sample is mixed and a channel is never shared by two ids. The mixer sums in float, which does
// not clip, and the bus limiter runs on that sum in the mixer's post-mix hook (audio thread)
// before SDL converts it for the device. Main thread only, but for that hook.
#include "audio/internal/SdlMixerAudioEngine.h"

#include "audio/internal/AlsaQuiet.h"
#include "audio/internal/BusLimiter.h"
#include "base/Log.h"
#include "platform/FileUtils.h"

#include <SDL.h>
#include <SDL_mixer.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <cmath>

namespace orb {
namespace {

constexpr const char* kTag = "AUDIO";
constexpr int kFrequency = 44100;
constexpr int kChunkSamples = 1024; // ~23 ms: short enough for effects, long enough not to drop
bool gMixerOpen = false;            // SDL_mixer is process-global: one backend at a time

void limitBus(void* limiter, Uint8* stream, int len) {
    static_cast<BusLimiter*>(limiter)->process(reinterpret_cast<float*>(stream),
                                               size_t(len) / (2 * sizeof(float)), 2);
}

int mixerVolume(float v) {
    if (!(v == v)) return 0;
    return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

#ifdef __EMSCRIPTEN__
// SDL keeps its audio context on the module; a browser starts it suspended until an input
// (SDL resumes it on the first click, touch or key).
// clang-format off
EM_JS(int, audioContextSuspended, (), {
    var sdl = Module['SDL2'];
    return sdl && sdl.audioContext && sdl.audioContext.state === 'suspended' ? 1 : 0;
});
// clang-format on
#endif

} // namespace

bool SdlMixerAudioEngine::waitsForInput() const {
#ifdef __EMSCRIPTEN__
    return audioContextSuspended() != 0;
#else
    return false;
#endif
}

void SdlMixerAudioEngine::ChunkDeleter::operator()(Mix_Chunk* c) const { Mix_FreeChunk(c); }

std::unique_ptr<SdlMixerAudioEngine> SdlMixerAudioEngine::open(std::string* whyNot) {
    auto fail = [&](const std::string& why) {
        if (whyNot != nullptr) *whyNot = why;
        return std::unique_ptr<SdlMixerAudioEngine>();
    };
    if (gMixerOpen) return fail("another SDL_mixer backend is open");
    // The probe is where a machine with no sound card makes ALSA print; our one line says it.
    const AlsaQuiet quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fail(SDL_GetError());
    const int formats = Mix_Init(MIX_INIT_OGG);
    // Float: the channels' sum may pass full scale until the limiter brings it back.
    if (Mix_OpenAudio(kFrequency, AUDIO_F32SYS, 2, kChunkSamples) != 0) {
        std::string why = Mix_GetError();
        if (formats != 0) Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return fail(why);
    }
    if ((formats & MIX_INIT_OGG) == 0) {
        ORB_LOGW(kTag, "SDL_mixer has no OGG Vorbis support; only WAV files will play");
    }
    gMixerOpen = true;
    auto engine = std::make_unique<SdlMixerAudioEngine>(Key());
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    if (Mix_QuerySpec(&frequency, &format, &channels) != 0 && format == AUDIO_F32SYS &&
        channels == 2) {
        engine->limiter_ = std::make_unique<BusLimiter>(frequency);
        Mix_SetPostMix(limitBus, engine->limiter_.get());
    } else {
        ORB_LOGW(kTag, "the mixer is not float stereo; loud moments may clip");
    }
    engine->ensureChannels(engine->max_);
    engine->startedThisFrame_.reserve(size_t(engine->max_));
    return engine;
}

SdlMixerAudioEngine::~SdlMixerAudioEngine() {
    Mix_SetPostMix(nullptr, nullptr); // the limiter goes with us
    Mix_HaltChannel(-1);
    live_.clear();
    chunks_.clear(); // before the device closes
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    gMixerOpen = false;
}

void SdlMixerAudioEngine::ensureChannels(int n) {
    // Never shrink: the mixer halts channels it drops, and live instances may sit on them.
    if (n <= channels_) return;
    // The mixer returns how many channels it really has, and the owner table follows that number.
    // Existing owners keep their entries; added channels start unowned.
    channels_ = Mix_AllocateChannels(n);
    channelOwner_.resize(static_cast<size_t>(channels_), kInvalidAudioId);
}

// The cache is keyed by the resolved path, so two names for one file share a chunk. The returned
// pointer is not owned by the caller and lasts until `uncache` or destruction.
Mix_Chunk* SdlMixerAudioEngine::load(const std::string& path, std::string* key) {
    const std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    if (full.empty()) {
        // `insert` reports true only the first time, so a path asked for on each frame is warned
        // about once. `play2d` shares this set.
        if (reported_.insert(path).second) ORB_LOGW(kTag, "no sound file '%s'", path.c_str());
        return nullptr;
    }
    *key = full;
    if (auto it = chunks_.find(full); it != chunks_.end()) return it->second.get();
    Mix_Chunk* chunk = Mix_LoadWAV(full.c_str());
    if (chunk == nullptr) {
        if (reported_.insert(path).second)
            ORB_LOGW(kTag, "cannot decode '%s': %s", full.c_str(), Mix_GetError());
        return nullptr;
    }
    chunks_.emplace(full, ChunkPtr(chunk));
    return chunk;
}

// Relies on the channel still belonging to `inst`: `play2d` skips owned channels, so a finished
// sound is not mistaken for a newer one.
bool SdlMixerAudioEngine::isLive(const Instance& inst) const {
    // A paused channel still counts as playing for the mixer.
    return Mix_Playing(inst.channel) != 0;
}

// Clears both sides of the channel/id pairing together. It does not halt the channel, so callers
// do that first unless the sound has already ended.
void SdlMixerAudioEngine::release(std::map<int, Instance>::iterator it) {
    channelOwner_[static_cast<size_t>(it->second.channel)] = kInvalidAudioId;
    live_.erase(it);
}

void SdlMixerAudioEngine::sweep() {
    for (auto it = live_.begin(); it != live_.end();) {
        // `release` erases `it`, so the next position is taken beforehand; erasing from a map
        // leaves other iterators valid.
        auto next = std::next(it);
        if (!isLive(it->second)) release(it);
        it = next;
    }
}

int SdlMixerAudioEngine::play2d(const std::string& path, bool loop, float volume,
                                AudioGroup group) {
    sweep();
    std::string key;
    if (!loop) {
        // The same file started again in this frame joins the instance already started.
        const std::string full = FileUtils::getInstance()->fullPathForFilename(path);
        for (Started& s : startedThisFrame_) {
            auto it = live_.find(s.id);
            if (s.key != full || it == live_.end() || it->second.group != group) continue;
            s.count += 1;
            s.loudest = std::max(s.loudest, volume);
            it->second.volume = mergedVolume(s.loudest, s.count);
            Mix_Volume(it->second.channel, mixerVolume(it->second.volume * getGroupVolume(group)));
            return s.id;
        }
    }
    if (static_cast<int>(live_.size()) >= max_) return kInvalidAudioId;
    Mix_Chunk* chunk = load(path, &key);
    if (chunk == nullptr) return kInvalidAudioId;
    int channel = -1;
    for (int c = 0; c < channels_; ++c) {
        if (channelOwner_[static_cast<size_t>(c)] == kInvalidAudioId && Mix_Playing(c) == 0) {
            channel = c;
            break;
        }
    }
    if (channel < 0) return kInvalidAudioId;
    Mix_Volume(channel, mixerVolume(volume * getGroupVolume(group)));
    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) {
        if (reported_.insert(path).second)
            ORB_LOGW(kTag, "cannot play '%s': %s", path.c_str(), Mix_GetError());
        return kInvalidAudioId;
    }
    const int id = nextId_++;
    if (!loop) startedThisFrame_.push_back(Started{key, id, 1, volume});
    live_[id] = Instance{channel, std::move(key), AudioState::Playing, volume, group};
    channelOwner_[static_cast<size_t>(channel)] = id;
    return id;
}

void SdlMixerAudioEngine::stop(int id) {
    auto it = live_.find(id);
    if (it == live_.end()) return;
    Mix_HaltChannel(it->second.channel);
    release(it);
}

void SdlMixerAudioEngine::pause(int id) {
    auto it = live_.find(id);
    // An instance that has ended but is not yet swept is left alone, so it is not marked as
    // paused.
    if (it == live_.end() || !isLive(it->second)) return;
    Mix_Pause(it->second.channel);
    it->second.state = AudioState::Paused;
}

void SdlMixerAudioEngine::resume(int id) {
    auto it = live_.find(id);
    if (it == live_.end() || !isLive(it->second)) return;
    Mix_Resume(it->second.channel);
    it->second.state = AudioState::Playing;
}

// Clears both tables whole instead of calling `release` for each instance; they must be emptied
// together to stay in step.
void SdlMixerAudioEngine::stopAll() {
    for (const auto& [id, inst] : live_)
        Mix_HaltChannel(inst.channel);
    live_.clear();
    std::fill(channelOwner_.begin(), channelOwner_.end(), kInvalidAudioId);
}

void SdlMixerAudioEngine::pauseAll() {
    sweep();
    for (auto& [id, inst] : live_) {
        Mix_Pause(inst.channel);
        inst.state = AudioState::Paused;
    }
}

// Instances paused singly with `pause` are resumed too.
void SdlMixerAudioEngine::resumeAll() {
    sweep();
    for (auto& [id, inst] : live_) {
        Mix_Resume(inst.channel);
        inst.state = AudioState::Playing;
    }
}

void SdlMixerAudioEngine::setVolume(int id, float volume) {
    auto it = live_.find(id);
    if (it == live_.end() || !isLive(it->second)) return;
    // The volume is kept as asked, unscaled and unclamped, so a later group change starts from it
    // and not from a rounded channel value.
    it->second.volume = volume;
    Mix_Volume(it->second.channel, mixerVolume(volume * getGroupVolume(it->second.group)));
}

void SdlMixerAudioEngine::groupVolumeChanged(AudioGroup group) {
    for (auto& [id, inst] : live_)
        if (inst.group == group && isLive(inst))
            Mix_Volume(inst.channel, mixerVolume(inst.volume * getGroupVolume(group)));
}

int SdlMixerAudioEngine::getChannelVolume(int id) const {
    auto it = live_.find(id);
    if (it == live_.end() || !isLive(it->second)) return -1;
    // Passing -1 reads the channel's volume without changing it.
    return Mix_Volume(it->second.channel, -1);
}

bool SdlMixerAudioEngine::preload(const std::string& path) {
    std::string key;
    return load(path, &key) != nullptr;
}

void SdlMixerAudioEngine::uncache(const std::string& path) {
    const std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    auto chunk = chunks_.find(full);
    // A chunk leaves the cache only after its instances are gone, so a file that is not cached has
    // none to halt.
    if (chunk == chunks_.end()) return;
    // Halt its instances first: freeing a chunk a channel still reads is fatal.
    for (auto it = live_.begin(); it != live_.end();) {
        auto next = std::next(it);
        if (it->second.key == full) {
            Mix_HaltChannel(it->second.channel);
            release(it);
        }
        it = next;
    }
    chunks_.erase(chunk);
}

// Lowering the limit stops nothing and keeps the channels; `play2d` then refuses plays until the
// live count falls below it. Negative values become 0, which refuses every play.
void SdlMixerAudioEngine::setMaxInstances(int n) {
    max_ = std::max(n, 0);
    ensureChannels(max_);
}

AudioState SdlMixerAudioEngine::getState(int id) const {
    auto it = live_.find(id);
    if (it == live_.end() || !isLive(it->second)) return AudioState::Stopped;
    return it->second.state;
}

// Counts by asking the mixer, because a const method cannot sweep and `live_` may still hold
// finished sounds.
int SdlMixerAudioEngine::getActiveCount() const {
    int n = 0;
    for (const auto& [id, inst] : live_)
        n += isLive(inst) ? 1 : 0;
    return n;
}

void SdlMixerAudioEngine::update(float /*dt*/) {
    sweep();
    startedThisFrame_.clear();
}

} // namespace orb
