// Kiv::UI::jitter: the glitch of a title's coloured copies (the menu's logo, the end panel's
// title) and the intro's ghosts: a copy hops for ever between four points round its place.
#pragma once

#include "base/Math.h"

namespace orb {
class Node;
}

namespace Kiv::UI {

// Runs on `node`, for ever, four straight moves of `stepSec` each to `base` + each of `offsets`
// in turn; stops nothing already running.
void jitter(orb::Node& node, orb::Vec2 base, const orb::Vec2 (&offsets)[4], double stepSec);

} // namespace Kiv::UI
