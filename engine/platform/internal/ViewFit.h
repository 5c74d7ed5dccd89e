// ViewFit: the view a frame is drawn into, inside a drawable surface of any shape.
//
// The view is the largest rectangle whose aspect (width / height) lies in [minAspect,
// maxAspect], centred on the surface, in whole pixels; the rest of the surface is bars. A bound
// of 0 means no bound on that side. Pure arithmetic: the window, the offscreen surface and the
// headless frame share it, tests feed it numbers. Internal to engine/platform.
#pragma once

#include "base/Math.h"

#include <algorithm>
#include <cmath>

namespace orb {

// The view inside a `surface` of pixels; origin bottom-left (GL's), integral coordinates.
inline Rect fitView(Size surface, float minAspect, float maxAspect) {
    const float w = std::max(0.0f, std::floor(surface.width));
    const float h = std::max(0.0f, std::floor(surface.height));
    if (w <= 0 || h <= 0) return Rect(0, 0, w, h);
    float vw = w, vh = h;
    if (maxAspect > 0 && w > h * maxAspect) vw = std::max(1.0f, std::round(h * maxAspect));
    if (minAspect > 0 && w < h * minAspect) vh = std::max(1.0f, std::round(w / minAspect));
    return Rect(std::floor((w - vw) / 2), std::floor((h - vh) / 2), vw, vh);
}

} // namespace orb
