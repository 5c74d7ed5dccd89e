// Characters: the builders of every animated character, one function each. Each returns a
// complete `Skeleton` (parts drawn, bones, slots, animations) ready to write or pose.
//
// Builders are pure and deterministic; they share no state. The slot and animation names are
// the ones the game reads.
#pragma once

#include "art/Skeleton.h"

#include <vector>

namespace assetgen {

Skeleton buildBoss();
Skeleton buildShip();
// Rocket styles 2 (spiral), 3 (homing) and 4 (portal).
Skeleton buildRocket(int style);
Skeleton buildPortal();
Skeleton buildPony();
Skeleton buildCat();
Skeleton buildBee();
Skeleton buildPaw();
Skeleton buildHeart();
Skeleton buildBoom();
Skeleton buildSpace();

// Every skeleton of the game, in a fixed order.
std::vector<Skeleton> buildSkeletons();

} // namespace assetgen
