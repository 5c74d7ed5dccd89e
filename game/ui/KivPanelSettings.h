// KivPanelSettings: the player's settings over the main menu or a paused game: sound on or off
// (the saved "SOUND_ON", the one the menu's speaker button flips), music volume and effects
// volume (0 to 100 % in steps of 10, greyed while the sound is off), screen shake (off, half,
// full), reduced flashing and fullscreen, then BACK. Every change goes through Kiv::Settings (or
// KivGameSounds for the sound) at once, which saves and applies it.
//
// A row is one focusable button: tapping it, Enter or a gamepad's A steps its value on (the
// volumes wrap from 100 % to 0); left and right step it down and up (the volumes stop at the
// ends); the small "-" and "+" beside a value do the same for a pointer. Main thread only.
#pragma once

#include "ui/KivPanel.h"

#include <array>
#include <cstdint>
#include <functional>

namespace Kiv {
class Settings;
}

class KivPanelSettings : public KivPanel {
public:
    enum class Row { Sound = 0, Music, Effects, Shake, ReducedFlashing, Fullscreen };
    static constexpr int kRowCount = 6;
    // Opacity of the volume rows while the sound is off.
    static constexpr uint8_t kGreyedOpacity = 90;

    // A new panel over the running scene's player settings; null when creation fails.
    static orb::RefPtr<KivPanelSettings> create();
    // Creates one and shows it over the running scene (null when it could not be shown).
    static KivPanelSettings* show();
    KivPanelSettings();
    ~KivPanelSettings() override;
    bool init() override;

    // Steps `row` by `step` (-1 or +1); `wrap` carries a volume or the shake past its end.
    void change(Row row, int step, bool wrap);
    // The text the value of `row` shows ("80 %", "HALF", "ON").
    std::string valueText(Row row) const;

    // Called after the sound row turned the sound on or off (the screen behind restarts its
    // music or shows its speaker button's state); unset: nothing more.
    std::function<void(bool on)> onSoundChanged;

    // The row buttons and their value labels (labels null without the font).
    std::array<orb::MenuItem*, kRowCount> rows{};
    std::array<orb::Label*, kRowCount> values{};
    // The "-" and "+" of the stepped rows (null elsewhere, or without the font).
    std::array<std::array<orb::MenuItem*, 2>, kRowCount> steppers{};

protected:
    bool onKey(orb::KeyCode key) override;

private:
    void refresh();
    Kiv::Settings& settings() const;
};
