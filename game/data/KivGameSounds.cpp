// KivGameSounds: the effect table, the music tracks and the sound setting over orb's audio.
//
// The audio engine is fetched on every call rather than kept, so a backend installed later
// (tests, a device that appears) is used at once. Only the music id is tracked; effect ids
// are dropped because nothing stops an effect early. Main thread only.
#include "data/KivGameSounds.h"

#include "data/GD.h"

#include "audio/AudioEngine.h"

#include <cstdlib>
#include <iterator>

namespace {

struct Effect {
    const char* name;
    const char* file;
    float volume;
};

// "boom" is resolved separately (it picks one of two files); the rest play as listed.
constexpr Effect kEffects[] = {
    {"click", "sounds/click.ogg", 1.0f},
    {"aim", "sounds/aim.ogg", 0.8f},
    {"rocket", "sounds/rocket.ogg", 0.8f},
    {"star", "sounds/star.ogg", 0.78f},
    {"slow_start", "sounds/slow_start.ogg", 1.0f},
    {"slow_end", "sounds/slow_end.ogg", 1.0f},
    {"port", "sounds/port.ogg", 0.5f},
    {"next_level", "sounds/next_level.ogg", 1.0f},
    {"meow", "sounds/meow.ogg", 1.0f},
    {"boom_ship", "sounds/boom_ship.ogg", 0.7f},
    {"bit_cat", "sounds/big_cat.ogg", 0.15f},
};

// Preloaded after the tracks, in this order ("star" twice, as the effect list always had it).
constexpr const char* kPreloads[] = {
    "sounds/boom.ogg",      "sounds/boom_2.ogg",  "sounds/click.ogg",      "sounds/aim.ogg",
    "sounds/rocket.ogg",    "sounds/star.ogg",    "sounds/star.ogg",       "sounds/slow_start.ogg",
    "sounds/slow_end.ogg",  "sounds/port.ogg",    "sounds/next_level.ogg", "sounds/meow.ogg",
    "sounds/boom_ship.ogg", "sounds/big_cat.ogg",
};

orb::AudioEngine* audio() { return orb::getAudioEngine(); }

} // namespace

KivGameSounds* KivGameSounds::getInstance() {
    static KivGameSounds instance;
    return &instance;
}

KivGameSounds::KivGameSounds()
    : menuTrack_("sounds/POL-savage-match-short.ogg"), gameTracks_{
                                                           "sounds/POL-savage-match-long.ogg",
                                                           "sounds/POL-space-bugs-long.ogg"} {
    for (const Effect& e : kEffects)
        effectFiles_.emplace_back(e.file);
    boomFiles_[0] = "sounds/boom.ogg";
    boomFiles_[1] = "sounds/boom_2.ogg";
    orb::AudioEngine* engine = audio();
    engine->setMaxInstances(20);
    engine->preload(menuTrack_);
    for (const auto& track : gameTracks_)
        engine->preload(track);
    for (const char* file : kPreloads)
        engine->preload(file);
}

bool KivGameSounds::isSoundOn() const {
    return Kiv::GD::Shared::getInstance()->getSaved().get("SOUND_ON").asBool();
}

void KivGameSounds::soundOn() { Kiv::GD::Shared::getInstance()->getSaved().set("SOUND_ON", true); }

void KivGameSounds::soundOff() {
    Kiv::GD::Shared::getInstance()->getSaved().set("SOUND_ON", false);
    // The music id is kept on purpose: stopping an id that is no longer playing does nothing,
    // and the next playMusic replaces it anyway.
    audio()->stopAll();
}

void KivGameSounds::play(const std::string& name) {
    if (!isSoundOn()) return;
    if (name == "boom") {
        audio()->play2d(boomFiles_[lrand48() % 2 == 1 ? 0 : 1], false, 0.5f);
        return;
    }
    for (size_t i = 0; i < std::size(kEffects); ++i) {
        if (name == kEffects[i].name) {
            audio()->play2d(effectFiles_[i], false, kEffects[i].volume);
            return;
        }
    }
}

void KivGameSounds::playMusic(Music music) {
    if (!isSoundOn()) return;
    if (musicId_ != -1) stopMusic();
    const std::string& track = music == Music::Menu
                                   ? menuTrack_
                                   : gameTracks_[lrand48() % static_cast<long>(gameTracks_.size())];
    // The music group carries the player's music volume; effects play in the effects group.
    musicId_ = audio()->play2d(track, true, musicVolume_, orb::AudioGroup::Music);
}

void KivGameSounds::stopMusic() {
    if (musicId_ == -1) return;
    audio()->stop(musicId_);
    musicId_ = -1;
}

void KivGameSounds::frozeMusic(bool froze) {
    if (musicId_ == -1) return;
    if (froze)
        audio()->pause(musicId_);
    else
        audio()->resume(musicId_);
}
