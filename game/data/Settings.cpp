// Kiv::Settings: reading, clamping, saving and applying the player's settings.
//
// A value of the wrong kind falls back to its default; a volume between steps or out of range is
// rounded to the nearest step inside 0..100. Every such fix of one read goes into a single log
// line, and the corrected values are written back at once, so the line is said only once.
// Main thread only.
#include "data/Settings.h"

#include "audio/AudioEngine.h"
#include "base/Log.h"

#include <algorithm>
#include <cmath>

namespace Kiv {

namespace {
constexpr const char* kTag = "SETTINGS";
constexpr const char* kMusicKey = "MUSIC_VOLUME";
constexpr const char* kEffectsKey = "EFFECTS_VOLUME";
constexpr const char* kShakeKey = "SHAKE";
constexpr const char* kFlashKey = "REDUCED_FLASHING";
constexpr const char* kFullscreenKey = "FULLSCREEN";
constexpr const char* kSteeredKey = "STEERED_SEC";

// Rounds first and clamps second, so 250 ends at 100 and a negative input at 0. The clamp also
// keeps the value in range for the int cast. It can't catch NaN, so callers must pass a finite
// number.
int stepVolume(double percent) {
    const double stepped = std::round(percent / Settings::kVolumeStep) * Settings::kVolumeStep;
    return int(std::clamp(stepped, 0.0, 100.0));
}

// A bool or a string does not count as a number here, even if its text is made of digits.
bool isNumber(const orb::Value& v) {
    using T = orb::Value::Type;
    return v.getType() == T::Int || v.getType() == T::Float || v.getType() == T::Double;
}

// Reads one volume; appends what was wrong with it to `fixes`.
int readVolume(const orb::ValueMap& in, const char* key, int fallback, std::string& fixes) {
    auto it = in.find(key);
    // An absent key takes the fallback without a note in `fixes`, so a first launch logs no
    // complaint.
    if (it == in.end()) return fallback;
    const double raw = it->second.asDouble();
    if (!isNumber(it->second) || !std::isfinite(raw)) {
        fixes += std::string(fixes.empty() ? "" : ", ") + key + " is not a number (" +
                 std::to_string(fallback) + " used)";
        return fallback;
    }
    const int v = stepVolume(raw);
    // Compares with the unrounded value, so an in-range whole step passes silently while 250 is
    // noted as having become 100.
    if (double(v) != raw)
        fixes += std::string(fixes.empty() ? "" : ", ") + key + " " + it->second.asString() +
                 " became " + std::to_string(v);
    return v;
}

// Strict about the type: a 0 or 1 stored as a number is noted and replaced by the fallback.
bool readFlag(const orb::ValueMap& in, const char* key, bool fallback, std::string& fixes) {
    auto it = in.find(key);
    if (it == in.end()) return fallback;
    if (it->second.getType() != orb::Value::Type::Bool) {
        fixes += std::string(fixes.empty() ? "" : ", ") + key + " is not true or false (" +
                 (fallback ? "true" : "false") + " used)";
        return fallback;
    }
    return it->second.asBool();
}

} // namespace

// load() ends in apply(), so constructing this already sets the audio group volumes. Callers can
// assign `onFullscreen` only afterwards, and a handler set then first hears the value at the next
// apply().
Settings::Settings() : file_(pathSettingsFile, kTag, "settings file") { load(); }

const char* Settings::shakeName(Shake shake) {
    switch (shake) {
    case Shake::Off: return "off";
    case Shake::Half: return "half";
    case Shake::Full: return "full";
    }
    // Reached only by a value outside the enum; load() can't produce one, since it matches the
    // stored text against these same names.
    return "full";
}

// Every field is set again from the file or its default, so a repeated load keeps nothing from the
// values before it.
void Settings::load() {
    file_.resetWarnings();
    const SavedFile::Loaded loaded =
        file_.load([](const orb::Value& v) { return v.getType() == orb::Value::Type::Map; });
    const orb::ValueMap& in = loaded.value.asValueMap();

    std::string fixes;
    musicPercent_ = readVolume(in, kMusicKey, 100, fixes);
    effectsPercent_ = readVolume(in, kEffectsKey, 100, fixes);
    shake_ = Shake::Full;
    if (auto it = in.find(kShakeKey); it != in.end()) {
        bool known = false;
        for (Shake s : {Shake::Off, Shake::Half, Shake::Full}) {
            if (it->second.getType() == orb::Value::Type::String &&
                it->second.asString() == shakeName(s)) {
                shake_ = s;
                known = true;
            }
        }
        // Other text and values that aren't strings both end here, with `shake_` still at the Full
        // set above.
        if (!known)
            fixes += std::string(fixes.empty() ? "" : ", ") + kShakeKey +
                     " is not off, half or full (full used)";
    }
    reducedFlashing_ = readFlag(in, kFlashKey, false, fixes);
    fullscreen_ = readFlag(in, kFullscreenKey, false, fixes);
    steeredSec_ = 0;
    if (auto it = in.find(kSteeredKey); it != in.end()) {
        const double sec = it->second.asDouble();
        if (isNumber(it->second) && std::isfinite(sec) && sec >= 0)
            steeredSec_ = sec;
        else
            fixes += std::string(fixes.empty() ? "" : ", ") + kSteeredKey +
                     " is not a number of seconds (0 used)";
    }

    // Keys this code does not know are carried along so that save() writes them back instead of
    // dropping them.
    extra_.clear();
    for (const auto& [key, value] : in) {
        if (key != kMusicKey && key != kEffectsKey && key != kShakeKey && key != kFlashKey &&
            key != kFullscreenKey && key != kSteeredKey)
            extra_.emplace(key, value);
    }
    if (!fixes.empty()) ORB_LOGW(kTag, "'%s': %s", file_.path().c_str(), fixes.c_str());
    // Runs even without fixes, to add missing defaults to the file; SavedFile skips the write when
    // the text is already held.
    save();
    apply();
}

void Settings::save() {
    // The known keys go on top of the unknown ones, so two unknown keys give eight entries.
    // Setters never change that count.
    orb::ValueMap out = extra_;
    out[kMusicKey] = musicPercent_;
    out[kEffectsKey] = effectsPercent_;
    out[kShakeKey] = shakeName(shake_);
    out[kFlashKey] = reducedFlashing_;
    out[kFullscreenKey] = fullscreen_;
    out[kSteeredKey] = steeredSec_;
    file_.write(out);
}

// Calls `onFullscreen` on volume changes too, so the handler must accept the same value
// repeatedly.
void Settings::apply() const {
    orb::AudioEngine* audio = orb::getAudioEngine();
    audio->setGroupVolume(orb::AudioGroup::Music, float(musicPercent_) / 100.0f);
    audio->setGroupVolume(orb::AudioGroup::Effects, float(effectsPercent_) / 100.0f);
    if (onFullscreen) onFullscreen(fullscreen_);
}

void Settings::setMusicVolumePercent(int percent) {
    musicPercent_ = stepVolume(percent);
    save();
    apply();
}

void Settings::setEffectsVolumePercent(int percent) {
    effectsPercent_ = stepVolume(percent);
    save();
    apply();
}

// Needs no apply(): the strength is looked up through getShakeScale().
void Settings::setShake(Shake shake) {
    shake_ = shake;
    save();
}

void Settings::setReducedFlashing(bool on) {
    reducedFlashing_ = on;
    save();
}

void Settings::setFullscreen(bool on) {
    fullscreen_ = on;
    save();
    apply();
}

// Rejecting zero, negative and non-finite amounts keeps the total from falling or turning into
// NaN, and avoids a pointless save.
void Settings::addSteeredSec(double sec) {
    if (!std::isfinite(sec) || sec <= 0) return;
    steeredSec_ += sec;
    save();
}

// With reduced flashing, each channel moves only kReducedFlashShare of the way from `rest` to
// `flash`.
orb::Color3B Settings::flashColor(orb::Color3B rest, orb::Color3B flash) const {
    if (!reducedFlashing_) return flash;
    const auto mix = [](uint8_t from, uint8_t to) {
        return uint8_t(std::lround(float(from) + (float(to) - float(from)) * kReducedFlashShare));
    };
    return {mix(rest.r, flash.r), mix(rest.g, flash.g), mix(rest.b, flash.b)};
}

// Solves the formula below for a, so that the stacked layers together cover kReducedFlashShare.
// With a share of 0.36 and two layers, each would get 1 - sqrt(0.64) = 0.2, or 51 of 255. A count
// below 1 is treated as one layer, which avoids dividing by zero.
uint8_t Settings::flashOpacity(int layers) const {
    if (!reducedFlashing_) return 255;
    // n layers of opacity a cover what lies beneath by 1 - (1 - a)^n.
    const double each = 1.0 - std::pow(1.0 - double(kReducedFlashShare), 1.0 / std::max(layers, 1));
    return uint8_t(std::lround(255.0 * each));
}

float Settings::getShakeScale() const {
    switch (shake_) {
    case Shake::Off: return 0.0f;
    case Shake::Half: return 0.5f;
    case Shake::Full: return 1.0f;
    }
    return 1.0f;
}

} // namespace Kiv
