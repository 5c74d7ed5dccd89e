// Kiv::UI::ScreenFit and ViewWatch.
//
// The listener is not tied to a node: a paused game's HUD and panels lay themselves out again
// too, and the dispatcher skips node-tied listeners of paused nodes.
#include "ui/ScreenFit.h"

#include "scene/Director.h"
#include "scene/EventDispatcher.h"

#include <algorithm>
#include <utility>

namespace Kiv::UI {

ScreenFit ScreenFit::current() {
    const orb::Director* d = orb::Director::getInstance();
    return of(d->getVisibleOrigin(), d->getVisibleSize());
}

ScreenFit ScreenFit::of(orb::Vec2 origin, orb::Size visible) {
    ScreenFit f;
    f.origin = origin;
    f.visible = visible;
    // The no-border view never shows more than the grid; a larger area (another policy) keeps
    // the grid as drawn.
    f.fx = std::min(1.0f, visible.width / kGridW);
    f.fy = std::min(1.0f, visible.height / kGridH);
    f.s = std::min(f.fx, f.fy);
    return f;
}

ViewWatch::~ViewWatch() { stop(); }

void ViewWatch::start(std::function<void()> layout) {
    stop();
    listener_ = orb::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        orb::Director::kViewChangedEvent, [fn = std::move(layout)](orb::EventCustom*) { fn(); });
}

void ViewWatch::stop() {
    if (!listener_) return;
    // Only compares the pointer: safe after the dispatcher dropped every listener (a reset).
    orb::Director::getInstance()->getEventDispatcher()->removeEventListener(listener_);
    listener_ = nullptr;
}

} // namespace Kiv::UI
