// Kiv design size: the game is laid out on a 360 x 640 design screen, and every size of play is a
// multiple of its width W. The one home of both numbers. The double pair serves the code whose
// sums have always been done in double: seeded runs replay those sums exactly as they were.
#pragma once

namespace Kiv {

inline constexpr float kW = 360.0f; // design width W, the unit of every size
inline constexpr float kH = 640.0f; // design height
inline constexpr double kWd = kW;
inline constexpr double kHd = kH;

} // namespace Kiv
