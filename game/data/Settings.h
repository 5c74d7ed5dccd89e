// Kiv::Settings: the player's comfort settings, kept in the property list "SETTINGS" beside
// "GD" in the writable directory: music and effects volumes (0 to 100 % in steps of 10), screen
// shake (off, half, full), reduced flashing and fullscreen; and how long the player has
// steered the ship in all their games, so the first games can show how to steer.
//
// The file is a SavedFile (atomic writes, a last good copy, a damaged file kept aside); missing
// keys read as defaults, bad values are clamped or defaulted with one "SETTINGS" line, unknown
// keys are kept. "GD" is not touched. Setting a value saves it and applies it (volumes to the
// audio engine's groups, fullscreen to the window); readers of shake and flashing ask here each
// time. Held by the shared game data (Kiv::GD::Shared::getSettings); main thread only.
#pragma once

#include "data/SavedFile.h"

#include "base/Math.h"
#include "base/Value.h"

#include <functional>
#include <string>

namespace Kiv {

// Name of the settings file inside the writable directory.
inline constexpr const char* pathSettingsFile = "SETTINGS";

class Settings {
public:
    enum class Shake { Off = 0, Half = 1, Full = 2 };
    static constexpr int kVolumeStep = 10; // percent

    // Reads the file of the current writable directory (a test or --data-dir may change it).
    Settings();

    // Reads (again) from the writable directory; the values then apply (volumes, fullscreen).
    void load();
    // Hands the volumes to the process's audio engine, and the fullscreen wish to `onFullscreen`.
    void apply() const;

    int getMusicVolumePercent() const { return musicPercent_; }
    int getEffectsVolumePercent() const { return effectsPercent_; }
    Shake getShake() const { return shake_; }
    bool isReducedFlashing() const { return reducedFlashing_; }
    bool isFullscreen() const { return fullscreen_; }
    // Seconds of game time the player has moved the ship, over all games.
    double getSteeredSec() const { return steeredSec_; }

    // Each setter clamps to the allowed values (volumes to 0..100 in steps of 10), saves the
    // file and applies the change.
    void setMusicVolumePercent(int percent);
    void setEffectsVolumePercent(int percent);
    void setShake(Shake shake);
    void setReducedFlashing(bool on);
    void setFullscreen(bool on);
    // Adds to the steered time (a negative or non-finite amount is ignored) and saves.
    void addSteeredSec(double sec);

    // What the shake of the scene effects is multiplied by: 0, 0.5 or 1.
    float getShakeScale() const;
    // Share of a flash's way from its resting colour that is left with reduced flashing.
    static constexpr float kReducedFlashShare = 0.3f;
    // The colour a flash from `rest` toward `flash` reaches: `flash` itself, or with reduced
    // flashing only kReducedFlashShare of the way (the glitch copies of titles, the backdrop's
    // tints). Black as `rest` dims an additive copy.
    orb::Color3B flashColor(orb::Color3B rest, orb::Color3B flash) const;
    // The opacity each of `layers` images of one flash, drawn over each other, shows at: 255, or
    // with reduced flashing so little that together they reach only kReducedFlashShare of the
    // light (the explosions' flash and discs, the super explosion's beam).
    uint8_t flashOpacity(int layers = 1) const;
    // "off", "half", "full" (the file's words).
    static const char* shakeName(Shake shake);

    // Called with the fullscreen wish whenever it is applied (the application installs it).
    std::function<void(bool)> onFullscreen;
    // Why the latest save failed; empty after a good one.
    const std::string& getWriteError() const { return file_.getWriteError(); }
    // Saves wait for flushSaves() while on (see SavedFile::deferWrites).
    void deferSaves(bool on) { file_.deferWrites(on); }
    void flushSaves() { file_.flush(); }

private:
    void save();

    SavedFile file_;
    orb::ValueMap extra_; // keys of a newer or older game, written back unchanged
    int musicPercent_ = 100;
    int effectsPercent_ = 100;
    Shake shake_ = Shake::Full;
    bool reducedFlashing_ = false;
    bool fullscreen_ = false;
    double steeredSec_ = 0;
};

} // namespace Kiv
