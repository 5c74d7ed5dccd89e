/*
 * Drives the Director by hand, one constant-dt frame at a time, and hands touches and keys to its
 * event dispatcher at the moment of the call, between frames.
 */
#include "scene/Stepper.h"

#include "scene/Director.h"
#include "scene/EventDispatcher.h"

#include <cmath>

namespace orb {

void stepFrames(int n) {
    auto* d = Director::getInstance();
    for (int i = 0; i < n; ++i)
        d->stepFrame(float(kFixedStep));
}

// Nearest whole count: under half a step gives 0 frames, and a negative time gives a negative
// count, which the loop skips.
void stepSeconds(double sec) { stepFrames(static_cast<int>(std::lround(sec / kFixedStep))); }

void touchBegan(Vec2 p, int id) {
    Director::getInstance()->getEventDispatcher()->dispatchTouchBegan(id, p);
}
void touchMoved(Vec2 p, int id) {
    Director::getInstance()->getEventDispatcher()->dispatchTouchMoved(id, p);
}
void touchEnded(Vec2 p, int id) {
    Director::getInstance()->getEventDispatcher()->dispatchTouchEnded(id, p);
}
void keyPressed(KeyCode k) { Director::getInstance()->getEventDispatcher()->dispatchKey(k, true); }
void keyReleased(KeyCode k) {
    Director::getInstance()->getEventDispatcher()->dispatchKey(k, false);
}

} // namespace orb
