// PadMapper: game controllers as the keyboard the game already knows. The D-pad, the left stick
// (past a dead zone) and the shoulder buttons steer like the arrow keys, A is Enter, B is the
// back key, Start is the Pause key; every other button is the key with no name (Other). Pure logic,
// no SDL: the window feeds it button and axis changes per controller and it reports key presses and
// releases.
//
// A key is pressed when its first source goes down and released when its last one lets go, so
// a D-pad and a stick held the same way, or two controllers, never release each other's key. The
// stick has hysteresis (pressed past kStickPress, released inside kStickRelease), so a stick
// resting near the edge of the dead zone does not chatter. Removing a controller releases
// everything it held. Main thread only.
#pragma once

#include "scene/Event.h"

#include <cstdint>
#include <functional>
#include <map>
#include <utility>

namespace orb {

class PadMapper {
public:
    enum class Button {
        A,
        B,
        Back,
        Start,
        DpadUp,
        DpadDown,
        DpadLeft,
        DpadRight,
        LeftShoulder,
        RightShoulder,
        Other
    };
    enum class Axis { LeftX, LeftY, Other };
    // Axis values are SDL's: -32768..32767, y positive downwards.
    static constexpr int kStickPress = 16000;
    static constexpr int kStickRelease = 10000;

    using Emit = std::function<void(KeyCode key, bool pressed)>;
    explicit PadMapper(Emit emit) : emit_(std::move(emit)) {}

    // The key a button stands for (KeyCode::Other for buttons the game gives no meaning).
    static KeyCode keyFor(Button button);

    void button(int pad, Button button, bool pressed);
    void axis(int pad, Axis axis, int value);
    // The controller went away: everything it held is released.
    void removePad(int pad);

private:
    // A source: a button, or one direction of a stick axis (code 100 + 2·axis + side).
    using Source = std::pair<int, int>;
    void hold(Source source, KeyCode key);
    void letGo(Source source);

    Emit emit_;
    std::map<Source, KeyCode> held_;
    std::map<KeyCode, int> counts_;
};

} // namespace orb
