// Kiv::UI::ScreenFit: where a screen drawn on the 9:16 design grid (the 360 × 640 design area,
// points measured from its bottom-left corner) goes in the visible area of the view it is shown
// in, whatever the view's shape between 9:21 and 3:4. At 9:16 the grid is the visible area and
// every point stays exactly where it was drawn. A narrower view closes the columns in by
// fx = V.w / 360, a wider one the rows by fy = V.h / 640 (the no-border view crops the design
// area on one axis only), and every size shrinks by s = min(fx, fy): boxes that were apart on
// the grid stay apart, and boxes that were inside it stay on screen.
//
// Kiv::UI::ViewWatch calls a screen's layout again whenever the view changes shape while the
// screen is shown (a window resized, fullscreen on or off). Plain values and one listener on the
// Director's dispatcher; main thread only.
#pragma once

#include "data/Design.h"

#include "base/Math.h"

#include <functional>

namespace orb {
class EventListenerCustom;
}

namespace Kiv::UI {

struct ScreenFit {
    static constexpr float kGridW = Kiv::kW, kGridH = Kiv::kH;

    orb::Vec2 origin;                  // the visible origin O
    orb::Size visible{kGridW, kGridH}; // the visible size V
    float fx = 1, fy = 1;              // how far the columns and the rows close in
    float s = 1;                       // what every size is multiplied by

    // The fit of the Director's view as it is now.
    static ScreenFit current();
    // The fit of a visible area (tests, and the Director's).
    static ScreenFit of(orb::Vec2 origin, orb::Size visible);

    // Where the grid point `p` is on screen: O + (p.x · fx, p.y · fy).
    orb::Vec2 at(orb::Vec2 p) const { return {origin.x + p.x * fx, origin.y + p.y * fy}; }
    orb::Vec2 at(float x, float y) const { return at(orb::Vec2(x, y)); }
    // The middle of the visible area's width.
    float centerX() const { return origin.x + visible.width * 0.5f; }
};

// Runs a layout function each time the view changes shape, between start and stop.
class ViewWatch {
public:
    ViewWatch() = default;
    ~ViewWatch();
    ViewWatch(const ViewWatch&) = delete;
    ViewWatch& operator=(const ViewWatch&) = delete;

    // From now on `layout` runs after every change of the view (replacing an earlier one).
    void start(std::function<void()> layout);
    // No more calls.
    void stop();

private:
    orb::EventListenerCustom* listener_ = nullptr; // held by the dispatcher
};

} // namespace Kiv::UI
