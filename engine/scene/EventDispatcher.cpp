// EventDispatcher: ordering, pause filtering and touch claiming.
//
// A touch event with several fingers goes to one-by-one listeners finger by finger and then,
// with the fingers nobody swallowed, to each all-at-once listener in a single call.
// The order of node-tied listeners is the reverse of draw order, found at dispatch time from
// each listening node's way down from the scene (no cache to keep in step with the tree, and no
// walk over the nodes that do not listen). Listeners are retained in a list that may change
// during a dispatch; each dispatch works on a snapshot taken before anyone hears it.
#include "scene/EventDispatcher.h"

#include "base/ProgrammingError.h"
#include "scene/Director.h"
#include "scene/Node.h"
#include "scene/Scene.h"

#include <algorithm>
#include <compare>

namespace orb {

EventDispatcher::EventDispatcher() = default;
EventDispatcher::~EventDispatcher() { removeAllEventListeners(); }

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* l, Node* node) {
    ORB_ASSERT(l && node && !l->registered_, "a node listener is added once");
    if (!l || !node || l->registered_) return;
    l->node_ = node;
    ++node->listenerCount_;
    l->fixedPriority_ = 0;
    l->order_ = ++orderCounter_;
    l->registered_ = true;
    listeners_.emplace_back(l);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* l, int priority) {
    ORB_ASSERT(l && !l->registered_ && priority != 0,
               "a fixed-priority listener is added once, priority not 0");
    if (!l || l->registered_) return;
    l->node_ = nullptr;
    l->fixedPriority_ = priority;
    l->order_ = ++orderCounter_;
    l->registered_ = true;
    listeners_.emplace_back(l);
}

EventListenerCustom* EventDispatcher::addCustomEventListener(const std::string& name,
                                                             std::function<void(EventCustom*)> fn) {
    auto l = EventListenerCustom::create(name, std::move(fn));
    addEventListenerWithFixedPriority(l.get(), 1);
    return l.get();
}

void EventDispatcher::removeEventListener(EventListener* l) {
    auto it = std::find_if(listeners_.begin(), listeners_.end(),
                           [l](const auto& p) { return p.get() == l; });
    if (it == listeners_.end()) return;
    untie(it->get());
    listeners_.erase(it);
}

void EventDispatcher::removeEventListenersForNode(Node* node) {
    // Nodes count their listeners: the many that have none (projectiles) cost no search.
    if (!node || node->listenerCount_ == 0) return;
    std::erase_if(listeners_, [node](const auto& p) {
        if (p->node_ != node) return false;
        untie(p.get());
        return true;
    });
}

void EventDispatcher::removeCustomEventListeners(const std::string& name) {
    std::erase_if(listeners_, [&](const auto& p) {
        if (p->getKind() != EventListener::Kind::Custom) return false;
        if (static_cast<EventListenerCustom*>(p.get())->getEventName() != name) return false;
        untie(p.get());
        return true;
    });
}

void EventDispatcher::removeAllEventListeners() {
    for (auto& p : listeners_)
        untie(p.get());
    listeners_.clear();
}

void EventDispatcher::untie(EventListener* l) {
    l->registered_ = false;
    if (l->node_) --l->node_->listenerCount_;
    l->node_ = nullptr;
}

size_t EventDispatcher::getListenerCount() const { return listeners_.size(); }

bool EventDispatcher::listenerActive(EventListener* l) const {
    if (!l->registered_ || !l->enabled_) return false;
    Node* n = l->node_;
    if (!n) return true;
    return n->isRunning() && !n->isPaused();
}

namespace {
// One step of a node's way down from its scene: its (z, arrival) among its siblings. A node's
// key is its steps, then an end mark that sorts after the children of negative z and before the
// others, as a node draws between them; keys then compare like draw order.
struct DrawStep {
    int z;
    int rank; // 1 for a child, 0 for the end mark
    uint64_t arrival;
    auto operator<=>(const DrawStep&) const = default;
};

// Appends `n`'s key to `steps`; false (nothing appended) when `n` is not in the running scene.
bool appendDrawKey(const Node* n, const Scene* running, std::vector<DrawStep>& steps) {
    const size_t first = steps.size();
    const Node* at = n;
    for (; at->getParent(); at = at->getParent())
        steps.push_back({at->getLocalZOrder(), 1, at->getOrderOfArrival()});
    if (at != running) {
        steps.resize(first);
        return false;
    }
    std::reverse(steps.begin() + static_cast<std::ptrdiff_t>(first), steps.end());
    steps.push_back({0, 0, 0});
    return true;
}
} // namespace

std::vector<EventListener*> EventDispatcher::orderedListeners(EventListener::Kind kind) {
    return orderedListeners(kind, kind).front();
}

std::array<std::vector<EventListener*>, 2>
EventDispatcher::orderedListeners(EventListener::Kind a, EventListener::Kind b) {
    // Node-tied listeners are ordered by their nodes' keys alone: no walk over the whole scene,
    // whose nodes far outnumber the few that listen.
    struct Tied {
        EventListener* l;
        size_t begin, end; // its node's key in `steps`; empty when not in the running scene
    };
    std::vector<Tied> nodeTied;
    std::vector<EventListener*> fixed;
    std::vector<DrawStep> steps;
    const Scene* running = Director::getInstance()->getRunningScene();
    for (auto& p : listeners_) {
        if (p->getKind() != a && p->getKind() != b) continue;
        if (!p->node_) {
            fixed.push_back(p.get());
            continue;
        }
        const size_t begin = steps.size();
        appendDrawKey(p->node_, running, steps);
        nodeTied.push_back({p.get(), begin, steps.size()});
    }
    // Later drawn hears first, and of one node's listeners the later registered; nodes outside
    // the running scene (who hear nothing) come last.
    std::sort(nodeTied.begin(), nodeTied.end(), [&](const Tied& x, const Tied& y) {
        const bool xIn = x.begin != x.end, yIn = y.begin != y.end;
        if (xIn != yIn) return xIn;
        // Two one-way comparisons: the browser build's standard library has no three-way one.
        const auto xb = steps.begin() + static_cast<std::ptrdiff_t>(x.begin);
        const auto xe = steps.begin() + static_cast<std::ptrdiff_t>(x.end);
        const auto yb = steps.begin() + static_cast<std::ptrdiff_t>(y.begin);
        const auto ye = steps.begin() + static_cast<std::ptrdiff_t>(y.end);
        if (std::lexicographical_compare(yb, ye, xb, xe)) return true;
        if (std::lexicographical_compare(xb, xe, yb, ye)) return false;
        return x.l->order_ > y.l->order_;
    });
    std::sort(fixed.begin(), fixed.end(), [](const EventListener* x, const EventListener* y) {
        if (x->fixedPriority_ != y->fixedPriority_) return x->fixedPriority_ < y->fixedPriority_;
        return x->order_ < y->order_;
    });
    // Negative fixed priorities come before node listeners, positive after.
    std::array<std::vector<EventListener*>, 2> out;
    auto put = [&](EventListener* l) { out[l->getKind() == a ? 0 : 1].push_back(l); };
    for (auto* l : fixed)
        if (l->fixedPriority_ < 0) put(l);
    for (const Tied& t : nodeTied)
        put(t.l);
    for (auto* l : fixed)
        if (l->fixedPriority_ > 0) put(l);
    return out;
}

void EventDispatcher::dispatchTouch(EventTouch::Code code, int id, Vec2 location) {
    const TouchPoint one{id, location};
    dispatchTouches(code, &one, 1);
}

void EventDispatcher::dispatchTouches(EventTouch::Code code, const TouchPoint* points, size_t n) {
    const bool began = code == EventTouch::Code::Began;
    if (began && n > 0) usingKeys_ = false;
    std::vector<Touch*> touches;
    touches.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const int id = points[i].id;
        // Only fingers that are down can move or lift; a finger twice in one event counts once.
        if (!began && !touches_.count(id)) continue;
        if (std::any_of(touches.begin(), touches.end(),
                        [id](Touch* t) { return t->getId() == id; }))
            continue;
        if (observer_.onTouch) observer_.onTouch(code, id, points[i].location);
        Touch& touch = touches_[id];
        touch.setTouchInfo(id, points[i].location, began);
        touches.push_back(&touch);
    }
    if (touches.empty()) return;
    // What is held changes before anyone hears of it (see getHeldInputs).
    if (began) {
        const uint64_t press = ++pressCounter_;
        for (Touch* t : touches) {
            const int id = t->getId();
            std::erase_if(heldTouches_, [id](const HeldTouch& h) { return h.id == id; });
            heldTouches_.push_back({id, press});
        }
    } else if (code != EventTouch::Code::Moved) {
        for (Touch* t : touches) {
            const int id = t->getId();
            std::erase_if(heldTouches_, [id](const HeldTouch& h) { return h.id == id; });
        }
    }
    EventTouch event(code, touches);

    // Both kinds of touch listener are ordered once, before anyone hears the event.
    auto [snapshot, all] =
        orderedListeners(EventListener::Kind::TouchOneByOne, EventListener::Kind::TouchAllAtOnce);
    std::vector<RefPtr<EventListener>> keep(snapshot.begin(), snapshot.end());
    keep.insert(keep.end(), all.begin(), all.end());

    // One-by-one listeners hear each finger on its own; a finger they swallow goes no further.
    std::vector<Touch*> unswallowed;
    unswallowed.reserve(touches.size());
    for (Touch* tp : touches) {
        if (event.isStopped()) break; // a stopped event reaches no one with its later fingers
        const int id = tp->getId();
        bool swallowed = false;
        for (EventListener* base : snapshot) {
            auto* l = static_cast<EventListenerTouchOneByOne*>(base);
            auto claimed = std::find(l->claimed_.begin(), l->claimed_.end(), id);
            if (began) {
                if (!listenerActive(l) || !l->onTouchBegan) continue;
                if (l->onTouchBegan(tp, &event)) {
                    l->claimed_.push_back(id);
                    if (l->swallow_) {
                        swallowed = true;
                        break;
                    }
                }
            } else if (claimed != l->claimed_.end()) {
                const bool active = listenerActive(l);
                if (code != EventTouch::Code::Moved) l->claimed_.erase(claimed);
                if (active) {
                    auto& fn = code == EventTouch::Code::Moved   ? l->onTouchMoved
                               : code == EventTouch::Code::Ended ? l->onTouchEnded
                                                                 : l->onTouchCancelled;
                    if (fn) fn(tp, &event);
                }
                if (l->swallow_) {
                    swallowed = true;
                    break;
                }
            }
            if (event.isStopped()) break;
        }
        if (!swallowed) unswallowed.push_back(tp);
    }

    // All-at-once listeners hear every finger left over, together, in the event's order: the
    // game's rule "the first touch of the event decides" needs them in one call.
    if (!unswallowed.empty() && !event.isStopped()) {
        for (EventListener* base : all) {
            if (!listenerActive(base)) continue;
            auto* l = static_cast<EventListenerTouchAllAtOnce*>(base);
            auto& fn = code == EventTouch::Code::Began   ? l->onTouchesBegan
                       : code == EventTouch::Code::Moved ? l->onTouchesMoved
                       : code == EventTouch::Code::Ended ? l->onTouchesEnded
                                                         : l->onTouchesCancelled;
            if (fn) fn(unswallowed, &event);
            if (event.isStopped()) break;
        }
    }

    if (code == EventTouch::Code::Ended || code == EventTouch::Code::Cancelled) {
        for (Touch* t : touches)
            touches_.erase(t->getId());
    }
}

void EventDispatcher::dispatchTouchBegan(int id, Vec2 p) {
    dispatchTouch(EventTouch::Code::Began, id, p);
}
void EventDispatcher::dispatchTouchMoved(int id, Vec2 p) {
    if (touches_.count(id)) dispatchTouch(EventTouch::Code::Moved, id, p);
}
void EventDispatcher::dispatchTouchEnded(int id, Vec2 p) {
    if (touches_.count(id)) dispatchTouch(EventTouch::Code::Ended, id, p);
}
void EventDispatcher::dispatchTouchCancelled(int id, Vec2 p) {
    if (touches_.count(id)) dispatchTouch(EventTouch::Code::Cancelled, id, p);
}

void EventDispatcher::dispatchKey(KeyCode key, bool pressed) {
    if (observer_.onKey) observer_.onKey(key, pressed);
    auto held = std::find_if(heldKeys_.begin(), heldKeys_.end(),
                             [key](const HeldKey& h) { return h.key == key; });
    if (pressed) {
        usingKeys_ = true;
        // One more source, and the latest press: it moves to the end.
        const int sources = held == heldKeys_.end() ? 1 : held->sources + 1;
        if (held != heldKeys_.end()) heldKeys_.erase(held);
        heldKeys_.push_back({key, sources, ++pressCounter_});
    } else if (held != heldKeys_.end() && --held->sources == 0) {
        heldKeys_.erase(held);
    }
    EventKeyboard event(key, pressed);
    dispatchEvent(&event);
}

void EventDispatcher::getHeldInputs(std::vector<HeldInput>& out) const {
    out.clear();
    // Both lists are in press order: merge them.
    auto k = heldKeys_.begin();
    auto t = heldTouches_.begin();
    while (k != heldKeys_.end() || t != heldTouches_.end()) {
        if (t == heldTouches_.end() || (k != heldKeys_.end() && k->press < t->press)) {
            HeldInput key;
            key.key = k->key;
            key.press = k->press;
            out.push_back(key);
            ++k;
        } else {
            auto touch = touches_.find(t->id);
            HeldInput held;
            held.touch = true;
            held.touchId = t->id;
            if (touch != touches_.end()) held.location = touch->second.getLocation();
            held.press = t->press;
            out.push_back(held);
            ++t;
        }
    }
}

bool EventDispatcher::isKeyDown(KeyCode key) const {
    return std::any_of(heldKeys_.begin(), heldKeys_.end(),
                       [key](const HeldKey& h) { return h.key == key; });
}

void EventDispatcher::forgetHeldInput() {
    touches_.clear();
    heldKeys_.clear();
    heldTouches_.clear();
}

void EventDispatcher::dispatchFocus(bool focused) {
    if (observer_.onFocus) observer_.onFocus(focused);
    dispatchCustomEvent(kFocusEvent, &focused);
}

void EventDispatcher::dispatchCustomEvent(const std::string& name, void* userData) {
    EventCustom event(name, userData);
    dispatchEvent(&event);
}

void EventDispatcher::dispatchEvent(Event* event) {
    switch (event->getType()) {
    case Event::Type::Keyboard: {
        auto* ke = static_cast<EventKeyboard*>(event);
        auto snapshot = orderedListeners(EventListener::Kind::Keyboard);
        std::vector<RefPtr<EventListener>> keep(snapshot.begin(), snapshot.end());
        for (EventListener* base : snapshot) {
            if (!listenerActive(base)) continue;
            auto* l = static_cast<EventListenerKeyboard*>(base);
            auto& fn = ke->isPressed() ? l->onKeyPressed : l->onKeyReleased;
            if (fn) fn(ke->getKeyCode(), event);
            if (event->isStopped()) break;
        }
        break;
    }
    case Event::Type::Custom: {
        auto* ce = static_cast<EventCustom*>(event);
        // Custom events fire every frame (animation events); a scratch list per nesting depth
        // keeps them allocation-free once warm. A deque never moves the outer lists.
        const size_t depth = static_cast<size_t>(dispatching_++);
        if (customScratch_.size() <= depth) customScratch_.emplace_back();
        std::vector<EventListener*>& snapshot = customScratch_[depth];
        snapshot.clear();
        for (auto& p : listeners_)
            if (p->getKind() == EventListener::Kind::Custom &&
                static_cast<EventListenerCustom*>(p.get())->getEventName() == ce->getEventName())
                snapshot.push_back(p.get());
        // (priority, registration) is a total order, so an in-place sort is stable enough.
        std::sort(snapshot.begin(), snapshot.end(),
                  [](const EventListener* a, const EventListener* b) {
                      if (a->fixedPriority_ != b->fixedPriority_)
                          return a->fixedPriority_ < b->fixedPriority_;
                      return a->order_ < b->order_;
                  });
        for (EventListener* l : snapshot)
            l->retain();
        for (EventListener* base : snapshot) {
            if (!listenerActive(base)) continue;
            auto* l = static_cast<EventListenerCustom*>(base);
            if (l->onEvent) l->onEvent(ce);
            if (event->isStopped()) break;
        }
        for (EventListener* l : snapshot)
            l->release();
        snapshot.clear();
        --dispatching_;
        break;
    }
    case Event::Type::Touch: {
        // The caller's Touch objects are read, not kept: the dispatcher tracks its own.
        auto* te = static_cast<EventTouch*>(event);
        std::vector<TouchPoint> points;
        points.reserve(te->getTouches().size());
        for (const Touch* t : te->getTouches())
            points.push_back({t->getId(), t->getLocation()});
        dispatchTouches(te->getCode(), points.data(), points.size());
        break;
    }
    }
}

} // namespace orb
