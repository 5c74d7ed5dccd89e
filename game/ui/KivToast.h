// KivToast: a short word shown for a moment over a screen, where the player's eyes are (the
// desktop's "COPIED" beside the share button after a share): it fades in while rising a little,
// holds, fades out and removes itself.
//
// The label is a child of the node it is shown on, so it goes with that screen; a second toast
// on the same node replaces the first. Game time (the screens it is shown on run at normal
// speed); no random draw; main thread only.
#pragma once

#include "base/Math.h"

#include <string>

namespace orb {
class Label;
class Node;
} // namespace orb

namespace Kiv::UI {

// Tag of a toast among its parent's children.
inline constexpr int kToastTag = 0x7057;
// From the start of the fade in to the end of the fade out.
inline constexpr float kToastSec = 1.6f;

// Shows `text` centred at `at` (in `parent`'s space), above its other children; null without
// the font or a parent.
orb::Label* showToast(orb::Node* parent, const std::string& text, orb::Vec2 at);

// Shares `text` through the host and, when the host has a word for the player ("COPIED"),
// shows it in a toast on `parent` at `at`.
void shareWithToast(const std::string& text, orb::Node* parent, orb::Vec2 at);

} // namespace Kiv::UI
