// KivPanelSettings: the rows, their values and the way each one steps.
//
// The store clamps every value and saves on each change; the panel only works out the next
// value and redraws the texts from the store, so what it shows is what was kept.
#include "ui/KivPanelSettings.h"

#include "data/GD.h"
#include "data/KivGameSounds.h"
#include "data/Settings.h"

#include "render/Label.h"
#include "scene/Event.h"
#include "ui/MISprite.h"
#include "ui/MenuFocus.h"

#include <algorithm>

namespace {
// A row is 7.6 * 40 = 304 units wide and 38 high. Rows are 1.35 * 40 = 54 apart, which leaves 16
// between their touch areas.
constexpr float kRowW = 7.6f;  // in m
constexpr float kRowH = 0.95f; // in m
constexpr float kFirstRowM = 12.0f;
constexpr float kRowStepM = 1.35f;

struct RowInfo {
    const char* name;
    bool stepped; // has "-" and "+": a volume or the shake
};
constexpr RowInfo kRows[] = {
    {"SOUND", false},
    {"MUSIC", true},
    {"EFFECTS", true},
    {"SCREEN SHAKE", true},
    {"REDUCED FLASHING", false},
    {"FULLSCREEN", false},
};
} // namespace

orb::RefPtr<KivPanelSettings> KivPanelSettings::create() {
    return orb::createWithInit<KivPanelSettings>();
}

KivPanelSettings* KivPanelSettings::show() {
    auto panel = create();
    // A failed open returns null and lets the last reference go, so the unused panel is destroyed
    // here. On success the scene's tree holds it.
    if (!panel || !panel->open()) return nullptr;
    return panel.get();
}

KivPanelSettings::KivPanelSettings() = default;
KivPanelSettings::~KivPanelSettings() = default;

Kiv::Settings& KivPanelSettings::settings() const {
    // Looked up on every call; the panel keeps no copy of a value that could drift from the store.
    return Kiv::GD::Shared::getInstance()->getSettings();
}

bool KivPanelSettings::init() {
    if (!KivPanel::init("SETTINGS")) return false;
    const float cx = centerX();
    const float halfW = kRowW * kM * 0.5f;
    for (int i = 0; i < kRowCount; ++i) {
        const Row row = Row(i);
        const float y = rowY(kFirstRowM - kRowStepM * float(i));
        // The row's image: a box as wide as the row (the touch area), the name on its left and
        // the value on its right.
        auto image = orb::Node::create();
        image->setContentSize({kRowW * kM, kRowH * kM});
        image->setCascadeOpacityEnabled(true);
        addLabel(kRows[i].name, kFontSemiBold, 0.55f * kM, {0, kRowH * kM * 0.5f}, {0, 0.5f},
                 image.get());
        const float valueX = kRows[i].stepped ? kRowW * kM - 1.6f * kM : kRowW * kM - 0.9f * kM;
        values[size_t(i)] = addLabel("", kFontSemiBold, 0.55f * kM, {valueX, kRowH * kM * 0.5f},
                                     {0.5f, 0.5f}, image.get());
        if (values[size_t(i)]) values[size_t(i)]->setTextColor(orb::Color4B(120, 240, 255, 255));
        rows[size_t(i)] =
            addButton(image.get(), {cx, y}, [this, row](orb::MenuItem*) { change(row, +1, true); });
        if (kRows[i].stepped) {
            const float minusX = cx - halfW + valueX - 1.2f * kM;
            const float plusX = cx - halfW + valueX + 1.2f * kM;
            steppers[size_t(i)] = {
                addTextButton(
                    "-", 0.7f * kM, {minusX, y},
                    [this, row](orb::MenuItem*) { change(row, -1, false); }, false),
                addTextButton(
                    "+", 0.7f * kM, {plusX, y},
                    [this, row](orb::MenuItem*) { change(row, +1, false); }, false)};
        }
    }
    addBackButton();
    refresh();
    focusButtons();
    // F11 or Alt+Enter while the panel is open changes the fullscreen row's value behind it.
    schedule([this](float) { refresh(); }, "refresh");
    return true;
}

bool KivPanelSettings::onKey(orb::KeyCode key) {
    if (key == orb::KeyCode::LeftArrow || key == orb::KeyCode::RightArrow) {
        // The position of the focused button in `rows` is the Row value, because init fills the
        // array in enum order. Returning true keeps the focus from also acting on the arrow.
        const auto it = std::find(rows.begin(), rows.end(), focus->getFocused());
        if (it == rows.end()) return false; // BACK: the focus moves
        change(Row(it - rows.begin()), key == orb::KeyCode::LeftArrow ? -1 : +1, false);
        return true;
    }
    return KivPanel::onKey(key);
}

void KivPanelSettings::change(Row row, int step, bool wrap) {
    Kiv::Settings& s = settings();
    auto volume = [&](int percent) {
        const int next = percent + step * Kiv::Settings::kVolumeStep;
        if (wrap && next > 100) return 0;
        if (wrap && next < 0) return 100;
        return std::clamp(next, 0, 100);
    };
    switch (row) {
    case Row::Sound: {
        KivGameSounds* sounds = KivGameSounds::getInstance();
        const bool on = !sounds->isSoundOn();
        if (on)
            sounds->soundOn();
        else
            sounds->soundOff();
        if (onSoundChanged) onSoundChanged(on);
        break;
    }
    case Row::Music: s.setMusicVolumePercent(volume(s.getMusicVolumePercent())); break;
    case Row::Effects: s.setEffectsVolumePercent(volume(s.getEffectsVolumePercent())); break;
    case Row::Shake: {
        const int n = int(Kiv::Settings::Shake::Full) + 1;
        int next = int(s.getShake()) + step;
        next = wrap ? (next % n + n) % n : std::clamp(next, 0, n - 1);
        s.setShake(Kiv::Settings::Shake(next));
        break;
    }
    // A switch flips whichever way it is pushed.
    case Row::ReducedFlashing: s.setReducedFlashing(!s.isReducedFlashing()); break;
    case Row::Fullscreen: s.setFullscreen(!s.isFullscreen()); break;
    }
    refresh();
}

std::string KivPanelSettings::valueText(Row row) const {
    const Kiv::Settings& s = settings();
    switch (row) {
    case Row::Sound: return KivGameSounds::getInstance()->isSoundOn() ? "ON" : "OFF";
    case Row::Music: return std::to_string(s.getMusicVolumePercent()) + " %";
    case Row::Effects: return std::to_string(s.getEffectsVolumePercent()) + " %";
    case Row::Shake:
        switch (s.getShake()) {
        case Kiv::Settings::Shake::Off: return "OFF";
        case Kiv::Settings::Shake::Half: return "HALF";
        case Kiv::Settings::Shake::Full: return "FULL";
        }
        return "";
    case Row::ReducedFlashing: return s.isReducedFlashing() ? "ON" : "OFF";
    case Row::Fullscreen: return s.isFullscreen() ? "ON" : "OFF";
    }
    return "";
}

void KivPanelSettings::refresh() {
    for (int i = 0; i < kRowCount; ++i)
        if (values[size_t(i)]) values[size_t(i)]->setString(valueText(Row(i)));
    // The volumes are kept while the sound is off, and still change, but play no part.
    const uint8_t volumes = KivGameSounds::getInstance()->isSoundOn() ? 255 : kGreyedOpacity;
    for (Row row : {Row::Music, Row::Effects}) {
        for (orb::MenuItem* item :
             {rows[size_t(row)], steppers[size_t(row)][0], steppers[size_t(row)][1]})
            if (item) item->setOpacity(volumes);
    }
}
