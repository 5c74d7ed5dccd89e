// EventDispatcher: routes touches, keys and custom events to listeners.
//
// Order: listeners tied to nodes go front to back (the node drawn last hears first), then
// fixed-priority listeners in ascending priority, ties in registration order. A node-tied
// listener is skipped while its node is paused or not in the running scene. Adding or removing
// listeners during a dispatch is safe (changes apply to later dispatches). Dispatch happens
// immediately on the caller's stack. It also keeps what is held down (keys, touches) in press
// order, for listeners that missed part of it while their node was paused.
#pragma once

#include "scene/Event.h"

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <vector>

namespace orb {

class Node;

class EventDispatcher {
public:
    EventDispatcher();
    ~EventDispatcher();

    // Ties `listener` to `node` (ordered by the node's place in the tree).
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // Not tied to any node; lower priority first. Priority 0 is reserved for node listeners.
    void addEventListenerWithFixedPriority(EventListener* listener, int priority);
    // Convenience: a fixed-priority (1) custom listener; returns it so it can be removed.
    EventListenerCustom* addCustomEventListener(const std::string& name,
                                                std::function<void(EventCustom*)> fn);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForNode(Node* node);
    void removeCustomEventListeners(const std::string& name);
    void removeAllEventListeners();

    // Input entry points used by the platform layer and tests. Ids identify fingers.
    void dispatchTouchBegan(int id, Vec2 location);
    void dispatchTouchMoved(int id, Vec2 location);
    void dispatchTouchEnded(int id, Vec2 location);
    void dispatchTouchCancelled(int id, Vec2 location);
    // Several fingers in one event: one-by-one listeners hear each finger, all-at-once
    // listeners hear every finger not swallowed in one call, in the given order.
    struct TouchPoint {
        int id;
        Vec2 location;
    };
    void dispatchTouches(EventTouch::Code code, const TouchPoint* points, size_t count);
    void dispatchKey(KeyCode key, bool pressed);
    void dispatchCustomEvent(const std::string& name, void* userData = nullptr);
    // The application lost (false) or regained (true) the player's attention: focus, minimise,
    // the background. Delivered as the custom event kFocusEvent, its user data a `bool*`.
    static constexpr const char* kFocusEvent = "orb.focus";
    void dispatchFocus(bool focused);
    // Touch events are delivered whole (see dispatchTouches), not finger by finger.
    void dispatchEvent(Event* event);

    // Sees every raw input before any listener does, swallowed or not (input recording).
    // One observer at a time; an empty one removes it.
    struct InputObserver {
        std::function<void(EventTouch::Code, int id, Vec2 location)> onTouch;
        std::function<void(KeyCode, bool pressed)> onKey;
        std::function<void(bool focused)> onFocus;
    };
    void setInputObserver(InputObserver observer) { observer_ = std::move(observer); }

    // Whether the player is on the keys: from any key press (a gamepad's buttons come in as
    // keys) until a touch begins (a click or a finger). False at first. Menus show their focus
    // only then.
    bool isUsingKeys() const { return usingKeys_; }
    void setUsingKeys(bool on) { usingKeys_ = on; }

    // Touches currently down (by id).
    size_t getActiveTouchCount() const { return touches_.size(); }

    // What is held down now, whoever heard it: keys and touches, oldest press first. Fingers
    // that landed in one event share its press number and keep the event's order. A key held
    // by several sources (a keyboard and a pad) is down until the last of them lets go, and a
    // new press of it makes it the latest. The state is updated before any listener hears the
    // event, so a listener sees what the event leaves held (a lifted finger or key is gone).
    struct HeldInput {
        bool touch = false;
        KeyCode key = KeyCode::None; // a key
        int touchId = 0;             // a touch, at its latest location
        Vec2 location;
        uint64_t press = 0; // larger is more recent
    };
    // Fills `out` (cleared first; its storage is reused).
    void getHeldInputs(std::vector<HeldInput>& out) const;
    bool isKeyDown(KeyCode key) const;
    // Forgets every held key and touch (a fresh start: Director::reset).
    void forgetHeldInput();
    size_t getListenerCount() const;

private:
    std::vector<EventListener*> orderedListeners(EventListener::Kind kind);
    // The listeners of kind `a` and of kind `b`, each in hearing order, from one ordering.
    std::array<std::vector<EventListener*>, 2> orderedListeners(EventListener::Kind a,
                                                                EventListener::Kind b);
    void dispatchTouch(EventTouch::Code code, int id, Vec2 location);
    bool listenerActive(EventListener* l) const;
    // Unregisters `l` and unties it from its node (nodes count their listeners).
    static void untie(EventListener* l);

    struct HeldKey {
        KeyCode key;
        int sources;
        uint64_t press;
    };
    struct HeldTouch {
        int id;
        uint64_t press;
    };

    std::vector<RefPtr<EventListener>> listeners_;
    std::map<int, Touch> touches_;
    std::vector<HeldKey> heldKeys_;      // by press, oldest first
    std::vector<HeldTouch> heldTouches_; // by press, oldest first
    uint64_t pressCounter_ = 0;
    InputObserver observer_;
    uint64_t orderCounter_ = 0;
    int dispatching_ = 0;
    bool usingKeys_ = false;
    std::deque<std::vector<EventListener*>> customScratch_;
};

} // namespace orb
