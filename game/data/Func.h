// Kiv::Func: two pure geometry helpers: angle normalisation into one turn, and the sampled
// circle-against-polygon contact test the cats' body boxes use against the ship.
//
// Both are deterministic functions of their arguments, with the single/double precision mix
// fixed below so that every platform decides contact the same way. No state, any thread.
#pragma once

#include "base/Math.h"

namespace Kiv::Func {

// The same direction in [0, 360] degrees (a positive whole turn gives 360, a negative one 0).
float getNormalizedDegreeAngle_0_360(float angleDeg);

// Whether a circle touches the polygon (vertices in order, closed last-to-first), decided on
// ten samples of the circle's rim (the centre alone for radius 0); false for count <= 0.
bool isIntersectCirclePolygon(const orb::Vec2& center, float radius, const orb::Vec2* vertices,
                              int count);

} // namespace Kiv::Func
