// Game controllers: the mapping to keys as a table of input sequences (D-pad, stick with its
// dead zone and hysteresis, shoulders, A, B, Start, sources sharing a key, a controller pulled
// out while held), then the whole path through SDL's virtual joystick on an offscreen window:
// plugged in mid-run, buttons and stick reaching the dispatcher as keys, unplugged releasing.
#include "support/Env.h"

#include "platform/Window.h"
#include "platform/internal/PadMapper.h"
#include "scene/Director.h"
#include "scene/EventDispatcher.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orb;

namespace {

using B = PadMapper::Button;
using A = PadMapper::Axis;

// Gives each key a short label for the expected lists of both tests. A code outside the switch
// comes out as "key" plus its number, so a stray key still shows up in a failed comparison.
std::string name(KeyCode k) {
    switch (k) {
    case KeyCode::LeftArrow: return "left";
    case KeyCode::RightArrow: return "right";
    case KeyCode::UpArrow: return "up";
    case KeyCode::DownArrow: return "down";
    case KeyCode::Enter: return "enter";
    case KeyCode::Back: return "back";
    case KeyCode::Pause: return "pause";
    case KeyCode::Other: return "other";
    default: return "key" + std::to_string(int(k));
    }
}

// One step of a sequence. The kind decides how the other fields are read: an unplug uses the pad
// alone and leaves the last two at zero.
struct Input {
    enum { Button, Axis, Remove } kind;
    int pad;
    // Kept as an int so that one field can hold either enum; the loop in the test casts it back
    // according to the kind.
    int what;  // PadMapper::Button or Axis
    int value; // pressed (0/1) or the axis value
};
Input press(B b, int pad = 0) { return {Input::Button, pad, int(b), 1}; }
Input release(B b, int pad = 0) { return {Input::Button, pad, int(b), 0}; }
Input stick(A a, int v, int pad = 0) { return {Input::Axis, pad, int(a), v}; }
Input unplug(int pad) { return {Input::Remove, pad, 0, 0}; }

struct MapCase {
    const char* name;
    std::vector<Input> inputs;
    // The complete output in order; an empty list means the mapper must report nothing at all.
    std::vector<std::string> keys; // "+right" pressed, "-right" released
};

TEST(PadMapper, InputsBecomeKeys) {
    // The stick rows pin down the hysteresis. From rest 9000 and -15999 give nothing while 17000
    // presses, yet a key already pressed at 20000 survives 12000 and is let go only at 9000. A
    // shared key goes down with its first source and up with its last. Unplugging pad 3 releases
    // up and left, but enter stays down because pad 4 holds it.
    const MapCase cases[] = {
        {"buttons",
         {press(B::A), release(B::A), press(B::B), release(B::B), press(B::Start)},
         {"+enter", "-enter", "+back", "-back", "+pause"}},
        {"d-pad",
         {press(B::DpadLeft), release(B::DpadLeft), press(B::DpadDown)},
         {"+left", "-left", "+down"}},
        {"shoulders steer",
         {press(B::LeftShoulder), release(B::LeftShoulder), press(B::RightShoulder)},
         {"+left", "-left", "+right"}},
        {"buttons with no meaning are one key with no name",
         {press(B::Back), press(B::Other), release(B::Back), release(B::Other)},
         {"+other", "-other"}},
        {"stick inside the dead zone", {stick(A::LeftX, 9000), stick(A::LeftY, -15999)}, {}},
        {"stick past it and back",
         {stick(A::LeftX, 20000), stick(A::LeftX, 12000), stick(A::LeftX, 9000)},
         {"+right", "-right"}},
        {"stick flips side in one move",
         {stick(A::LeftX, -32768), stick(A::LeftX, 32767)},
         {"+left", "-left", "+right"}},
        {"stick up and down",
         {stick(A::LeftY, -20000), stick(A::LeftY, 0), stick(A::LeftY, 17000)},
         {"+up", "-up", "+down"}},
        {"two sources, one key",
         {press(B::DpadRight), stick(A::LeftX, 30000), release(B::DpadRight), stick(A::LeftX, 0)},
         {"+right", "-right"}},
        {"two controllers, one key",
         {press(B::DpadLeft, 0), press(B::DpadLeft, 1), release(B::DpadLeft, 0),
          release(B::DpadLeft, 1)},
         {"+left", "-left"}},
        {"a press repeated is one press",
         {press(B::A), press(B::A), release(B::A), release(B::A)},
         {"+enter", "-enter"}},
        {"unplugged while held",
         {press(B::DpadUp, 3), stick(A::LeftX, -20000, 3), press(B::A, 4), unplug(3)},
         {"+up", "+left", "+enter", "-up", "-left"}},
    };
    for (const MapCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> seen;
        // A new mapper for each row, so nothing held at the end of one sequence reaches the next.
        // The list is declared before the mapper because the callback writes into it by reference.
        PadMapper mapper(
            [&](KeyCode k, bool down) { seen.push_back((down ? "+" : "-") + name(k)); });
        for (const Input& in : c.inputs) {
            switch (in.kind) {
            case Input::Button: mapper.button(in.pad, B(in.what), in.value != 0); break;
            case Input::Axis: mapper.axis(in.pad, A(in.what), in.value); break;
            case Input::Remove: mapper.removePad(in.pad); break;
            }
        }
        // Comparing whole lists also catches an extra, missing or reordered key.
        EXPECT_EQ(seen, c.keys);
    }
}

// Runs the real path: a state set on the virtual joystick becomes an SDL event, pollEvents passes
// it on, and the keyboard listener notes the resulting key in seen_.
class VirtualPad : public ::testing::Test {
protected:
    void SetUp() override {
        orbtest::useOffscreenVideo();
        // An offscreen window never has the focus, and SDL holds back controller input from
        // unfocused windows (a player's game does not want it either).
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        Director* d = Director::getInstance();
        d->reset();
        WindowConfig wc;
        wc.offscreen = true;
        wc.size = {90, 160};
        window_ = Window::create(wc);
        // A fatal failure here skips the test body but not TearDown, which therefore has to cope
        // with a window, joystick or device that was never made.
        ASSERT_NE(window_, nullptr) << "no offscreen GL context (SDL offscreen driver + Mesa)";
        ASSERT_TRUE(SDL_WasInit(SDL_INIT_GAMECONTROLLER)) << "controller subsystem not started";
        keys_ = EventListenerKeyboard::create();
        keys_->onKeyPressed = [this](KeyCode k, Event*) { seen_.push_back("+" + name(k)); };
        keys_->onKeyReleased = [this](KeyCode k, Event*) { seen_.push_back("-" + name(k)); };
        d->getEventDispatcher()->addEventListenerWithFixedPriority(keys_, 1);
    }
    // Undoes whatever is still in place, the joystick handle before its device and both before the
    // window goes.
    void TearDown() override {
        if (joystick_) SDL_JoystickClose(joystick_);
        // Zero is a valid device index, so -1 stands for none.
        if (device_ >= 0) SDL_JoystickDetachVirtual(device_);
        Director::getInstance()->reset();
        window_.reset();
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, nullptr);
    }
    // Plugs in a virtual controller with every standard button and axis.
    void plugIn() {
        // With the axis and button counts at SDL's maxima, the controller enum values serve
        // directly as indices in setButton and setAxis.
        device_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER,
                                            SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
        ASSERT_GE(device_, 0) << SDL_GetError();
        joystick_ = SDL_JoystickOpen(device_);
        ASSERT_NE(joystick_, nullptr) << SDL_GetError();
        window_->pollEvents();
    }
    // SDL applies a virtual state only at its next joystick update, so each change is polled at
    // once; a press and release set between two polls would leave no trace.
    void setButton(SDL_GameControllerButton b, bool down) {
        ASSERT_EQ(SDL_JoystickSetVirtualButton(joystick_, b, down ? 1 : 0), 0) << SDL_GetError();
        window_->pollEvents();
    }
    void setAxis(SDL_GameControllerAxis a, Sint16 v) {
        ASSERT_EQ(SDL_JoystickSetVirtualAxis(joystick_, a, v), 0) << SDL_GetError();
        window_->pollEvents();
    }

    std::unique_ptr<Window> window_;
    RefPtr<EventListenerKeyboard> keys_;
    std::vector<std::string> seen_;
    // Reset to -1 by whoever detaches the device, so that it is not detached twice.
    int device_ = -1;
    // Owned by the fixture while non-null; closing it early means clearing it too.
    SDL_Joystick* joystick_ = nullptr;
};

// The first half checks plugging in and the mapping, the second the release on unplugging. It
// relies on the right shoulder being left down in between.
TEST_F(VirtualPad, PluggedInMidRunItDrivesKeysAndUnpluggedItLetsGo) {
    window_->pollEvents();
    EXPECT_EQ(window_->getGamepadCount(), 0);
    plugIn();
    ASSERT_EQ(window_->getGamepadCount(), 1);

    setButton(SDL_CONTROLLER_BUTTON_START, true);
    setButton(SDL_CONTROLLER_BUTTON_START, false);
    setButton(SDL_CONTROLLER_BUTTON_A, true);
    setButton(SDL_CONTROLLER_BUTTON_A, false);
    setButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    setButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
    setAxis(SDL_CONTROLLER_AXIS_LEFTX, 5000); // inside the dead zone
    setAxis(SDL_CONTROLLER_AXIS_LEFTX, 28000);
    setAxis(SDL_CONTROLLER_AXIS_LEFTX, 0);
    // Not released here on purpose: it is the key still held when the controller is pulled out.
    setButton(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true);
    setButton(SDL_CONTROLLER_BUTTON_B, true);
    setButton(SDL_CONTROLLER_BUTTON_B, false);
    // Twelve changes give eleven keys, as the move to 5000 yields none. The first right pair is
    // the stick at 28000 and back at 0; the lone "+right" is the shoulder.
    EXPECT_EQ(seen_,
              (std::vector<std::string>{"+pause", "-pause", "+enter", "-enter", "+left", "-left",
                                        "+right", "-right", "+right", "+back", "-back"}));

    // Pulled out with the shoulder held: the right arrow is let go.
    seen_.clear();
    SDL_JoystickClose(joystick_);
    // Cleared, like the device index below, so that TearDown does not close or detach a second
    // time.
    joystick_ = nullptr;
    ASSERT_EQ(SDL_JoystickDetachVirtual(device_), 0) << SDL_GetError();
    device_ = -1;
    window_->pollEvents();
    EXPECT_EQ(window_->getGamepadCount(), 0);
    // Just one release: every other button was let go earlier and the stick is back at zero.
    EXPECT_EQ(seen_, (std::vector<std::string>{"-right"}));
}

} // namespace
