// Autoplay: hold / release / slide decisions on the player's own random stream.
//
// The stream is splitmix64, kept in this object, so the game's lrand48() draws are the same
// with or without the player. One finger (id 0) or the arrow keys; decisions fall on whole
// fixed steps.
#include "app/Autoplay.h"

#include "scene/Director.h"
#include "scene/EventDispatcher.h"

namespace Kiv::Run {

Autoplay::Autoplay(uint64_t seed) : state_(seed ^ 0x6a09e667f3bcc909ull) {}

uint64_t Autoplay::nextRandom() {
    uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

int Autoplay::range(int lo, int hi) {
    return lo + static_cast<int>(nextRandom() % static_cast<uint64_t>(hi - lo + 1));
}

void Autoplay::press(bool left, bool began) {
    orb::Director* d = orb::Director::getInstance();
    orb::EventDispatcher* ed = d->getEventDispatcher();
    if (keys_) {
        // Pressing the other arrow while one is held turns the ship round, like a slide.
        ed->dispatchKey(left ? orb::KeyCode::LeftArrow : orb::KeyCode::RightArrow, true);
        return;
    }
    const orb::Vec2 o = d->getVisibleOrigin();
    const orb::Size v = d->getVisibleSize();
    // A point well inside the chosen half, at a varying height.
    const float fx = left ? 0.25f : 0.75f;
    const float fy = 0.2f + 0.6f * float(range(0, 100)) / 100.0f;
    const orb::Vec2 p(o.x + v.width * fx, o.y + v.height * fy);
    if (began)
        ed->dispatchTouchBegan(0, p);
    else
        ed->dispatchTouchMoved(0, p);
}

void Autoplay::release() {
    orb::Director* d = orb::Director::getInstance();
    orb::EventDispatcher* ed = d->getEventDispatcher();
    if (keys_) {
        ed->dispatchKey(left_ ? orb::KeyCode::LeftArrow : orb::KeyCode::RightArrow, false);
        return;
    }
    const orb::Vec2 o = d->getVisibleOrigin();
    const orb::Size v = d->getVisibleSize();
    ed->dispatchTouchEnded(
        0, orb::Vec2(o.x + v.width * (left_ ? 0.25f : 0.75f), o.y + v.height * 0.5f));
}

void Autoplay::step(uint64_t frame) {
    if (frame < nextChange_) return;
    if (!holding_) {
        keys_ = range(0, 4) == 0; // now and then the arrow keys instead of a finger
        left_ = (nextRandom() & 1) != 0;
        press(left_, true);
        holding_ = true;
        nextChange_ = frame + static_cast<uint64_t>(range(12, 150)); // 0.2 s to 2.5 s
        return;
    }
    if (range(0, 3) == 0) {
        // Turn round without letting go.
        left_ = !left_;
        press(left_, false);
        nextChange_ = frame + static_cast<uint64_t>(range(12, 90));
        return;
    }
    release();
    holding_ = false;
    nextChange_ = frame + static_cast<uint64_t>(range(6, 60)); // 0.1 s to 1 s
}

} // namespace Kiv::Run
