// KivPanelSettings: the player's settings over the main menu or a paused game: music volume and
// effects volume (0 to 100 % in steps of 10), screen shake (off, half, full), reduced flashing
// and fullscreen, then BACK. Every change goes through Kiv::Settings at once, which saves
// "SETTINGS" and applies it (the audio engine's volumes, the window).
//
// A row is one focusable button: tapping it, Enter or a gamepad's A steps its value on (the
// volumes wrap from 100 % to 0); left and right step it down and up (the volumes stop at the
// ends); the small "-" and "+" beside a value do the same for a pointer. Main thread only.
#pragma once

#include "ui/KivPanel.h"

#include <array>

namespace Kiv {
class Settings;
}

class KivPanelSettings : public KivPanel {
public:
    enum class Row { Music = 0, Effects, Shake, ReducedFlashing, Fullscreen };
    static constexpr int kRowCount = 5;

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

    // The row buttons and their value labels (labels null without the font).
    std::array<orb::MenuItem*, kRowCount> rows{};
    std::array<orb::Label*, kRowCount> values{};

protected:
    bool onKey(orb::KeyCode key) override;

private:
    void refresh();
    Kiv::Settings& settings() const;
};
