/*
 * Turns four offsets into one endless action on a node.
 */
#include "ui/Jitter.h"

#include "scene/Action.h"
#include "scene/Node.h"

#include <vector>

namespace Kiv::UI {

void jitter(orb::Node& node, orb::Vec2 base, const orb::Vec2 (&offsets)[4], double stepSec) {
    std::vector<orb::ActionPtr> moves;
    // Targets are absolute, so repeated hops never drift from `base`.
    for (const orb::Vec2& o : offsets)
        moves.push_back(orb::moveTo(stepSec, base + o));
    node.runAction(orb::repeatForever(orb::sequence(std::move(moves))).get());
}

} // namespace Kiv::UI
