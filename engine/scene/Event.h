// Input and custom events and their listeners.
//
// Touch locations are in design (world) space, y up. Key codes cover the keys the game reads
// (back, arrows) and the rest of a keyboard. Listeners are ref-counted; the dispatcher retains
// them. A listener tied to a node receives nothing while that node is paused or not running.
#pragma once

#include "base/Math.h"
#include "base/Ref.h"

#include <functional>
#include <string>
#include <vector>

namespace orb {

class Node;

class Touch {
public:
    int getId() const { return id_; }
    Vec2 getLocation() const { return location_; }
    Vec2 getPreviousLocation() const { return previous_; }
    Vec2 getStartLocation() const { return start_; }
    Vec2 getDelta() const { return location_ - previous_; }

    // Used by the dispatcher and input drivers.
    void setTouchInfo(int id, Vec2 location, bool began) {
        id_ = id;
        previous_ = began ? location : location_;
        if (began) start_ = location;
        location_ = location;
    }

private:
    int id_ = 0;
    Vec2 location_, previous_, start_;
};

enum class KeyCode {
    None = 0,
    Back, // Escape on desktop, the back key on Android
    Menu,
    LeftArrow,
    RightArrow,
    UpArrow,
    DownArrow,
    Enter,
    Space,
    Tab,
    Backspace,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Num0,
    Num1,
    Num2,
    Num3,
    Num4,
    Num5,
    Num6,
    Num7,
    Num8,
    Num9,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Shift,
    Ctrl,
    Alt,
    Other,
    Pause, // the Pause key, a gamepad's Start (after Other: recordings keep the numbers)
};

class Event {
public:
    enum class Type { Touch, Keyboard, Custom };
    explicit Event(Type t) : type_(t) {}
    virtual ~Event() = default;
    Type getType() const { return type_; }
    // A listener may stop the event reaching listeners after it.
    void stopPropagation() { stopped_ = true; }
    bool isStopped() const { return stopped_; }

private:
    Type type_;
    bool stopped_ = false;
};

class EventTouch : public Event {
public:
    enum class Code { Began, Moved, Ended, Cancelled };
    EventTouch(Code c, std::vector<Touch*> touches)
        : Event(Type::Touch), code_(c), touches_(std::move(touches)) {}
    Code getCode() const { return code_; }
    const std::vector<Touch*>& getTouches() const { return touches_; }

private:
    Code code_;
    std::vector<Touch*> touches_;
};

class EventKeyboard : public Event {
public:
    EventKeyboard(KeyCode k, bool pressed) : Event(Type::Keyboard), key_(k), pressed_(pressed) {}
    KeyCode getKeyCode() const { return key_; }
    bool isPressed() const { return pressed_; }

private:
    KeyCode key_;
    bool pressed_;
};

class EventCustom : public Event {
public:
    explicit EventCustom(std::string name, void* userData = nullptr)
        : Event(Type::Custom), name_(std::move(name)), userData_(userData) {}
    const std::string& getEventName() const { return name_; }
    void* getUserData() const { return userData_; }
    void setUserData(void* d) { userData_ = d; }

private:
    std::string name_;
    void* userData_;
};

// --- listeners ---------------------------------------------------------------------------
class EventListener : public Ref {
public:
    enum class Kind { TouchAllAtOnce, TouchOneByOne, Keyboard, Custom };
    Kind getKind() const { return kind_; }
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    // The node this listener is tied to (null for fixed-priority listeners).
    Node* getNode() const { return node_; }

protected:
    explicit EventListener(Kind k) : kind_(k) {}

private:
    friend class EventDispatcher;
    Kind kind_;
    bool enabled_ = true;
    bool registered_ = false;
    Node* node_ = nullptr;
    int fixedPriority_ = 0;
    uint64_t order_ = 0;
};

// Receives every touch of an event together.
class EventListenerTouchAllAtOnce : public EventListener {
public:
    static RefPtr<EventListenerTouchAllAtOnce> create();
    EventListenerTouchAllAtOnce() : EventListener(Kind::TouchAllAtOnce) {}
    using Fn = std::function<void(const std::vector<Touch*>&, Event*)>;
    Fn onTouchesBegan, onTouchesMoved, onTouchesEnded, onTouchesCancelled;
};

// Receives touches one at a time; returning true from onTouchBegan claims the touch (its
// moves and end come here), and with swallowTouches the claimed touch reaches no one else.
class EventListenerTouchOneByOne : public EventListener {
public:
    static RefPtr<EventListenerTouchOneByOne> create();
    EventListenerTouchOneByOne() : EventListener(Kind::TouchOneByOne) {}
    void setSwallowTouches(bool s) { swallow_ = s; }
    bool isSwallowTouches() const { return swallow_; }
    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved, onTouchEnded, onTouchCancelled;

private:
    friend class EventDispatcher;
    bool swallow_ = false;
    std::vector<int> claimed_; // touch ids this listener took
};

class EventListenerKeyboard : public EventListener {
public:
    static RefPtr<EventListenerKeyboard> create();
    EventListenerKeyboard() : EventListener(Kind::Keyboard) {}
    std::function<void(KeyCode, Event*)> onKeyPressed, onKeyReleased;
};

class EventListenerCustom : public EventListener {
public:
    static RefPtr<EventListenerCustom> create(std::string name,
                                              std::function<void(EventCustom*)> fn);
    EventListenerCustom() : EventListener(Kind::Custom) {}
    const std::string& getEventName() const { return name_; }
    std::function<void(EventCustom*)> onEvent;

private:
    std::string name_;
};

} // namespace orb
