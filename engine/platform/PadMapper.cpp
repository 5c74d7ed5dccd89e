// PadMapper: controller buttons and the left stick to engine keys. See internal/PadMapper.h.
#include "platform/internal/PadMapper.h"

#include <vector>

namespace orb {

KeyCode PadMapper::keyFor(Button button) {
    switch (button) {
    case Button::A: return KeyCode::Enter;
    case Button::B: return KeyCode::Back;
    case Button::Start: return KeyCode::Pause;
    case Button::DpadUp: return KeyCode::UpArrow;
    case Button::DpadDown: return KeyCode::DownArrow;
    case Button::DpadLeft:
    case Button::LeftShoulder: return KeyCode::LeftArrow;
    case Button::DpadRight:
    case Button::RightShoulder: return KeyCode::RightArrow;
    // A button with no meaning of its own is still somebody at the controls (it ends the menu's
    // demo, dismisses "TAP TO START"): a key with no name, as unnamed keyboard keys are.
    default: return KeyCode::Other;
    }
}

void PadMapper::hold(Source source, KeyCode key) {
    // A stick past the press line calls this on each event; counting its source twice would leave
    // the key down after release.
    if (key == KeyCode::None || held_.count(source) != 0) return;
    held_[source] = key;
    if (counts_[key]++ == 0) emit_(key, true);
}

void PadMapper::letGo(Source source) {
    auto it = held_.find(source);
    if (it == held_.end()) return;
    const KeyCode key = it->second;
    held_.erase(it);
    // With DpadLeft and LeftShoulder held the count is 2, so releasing one keeps LeftArrow down.
    if (--counts_[key] == 0) {
        counts_.erase(key);
        emit_(key, false);
    }
}

void PadMapper::button(int pad, Button b, bool pressed) {
    const Source source{pad, int(b)};
    if (pressed)
        hold(source, keyFor(b));
    else
        letGo(source);
}

void PadMapper::axis(int pad, Axis a, int value) {
    if (a == Axis::Other) return;
    // Each direction needs its own source id: an axis valued 1 uses 102 and 103.
    const int base = 100 + 2 * int(a);
    const Source negative{pad, base}, positive{pad, base + 1};
    const KeyCode negKey = a == Axis::LeftX ? KeyCode::LeftArrow : KeyCode::UpArrow;
    const KeyCode posKey = a == Axis::LeftX ? KeyCode::RightArrow : KeyCode::DownArrow;
    // Inside the release zone both sides let go; past the press line one side holds; between the
    // two nothing changes.
    if (value > -kStickRelease) letGo(negative);
    if (value < kStickRelease) letGo(positive);
    // Holding comes after letting go, so a jump from full left to full right drops LeftArrow
    // before RightArrow is held.
    if (value <= -kStickPress) hold(negative, negKey);
    if (value >= kStickPress) hold(positive, posKey);
}

void PadMapper::removePad(int pad) {
    // Collected first because letGo erases from held_, which would invalidate the loop's iterator.
    std::vector<Source> mine;
    for (const auto& [source, key] : held_)
        if (source.first == pad) mine.push_back(source);
    for (const Source& s : mine)
        letGo(s);
}

} // namespace orb
