// InputLog: the input of a game with the fixed step it arrived in, as recorded by --record and
// fed back by --replay, so that a headless replay reproduces a game exactly.
//
// The text form is line based ("veltranix-input 3", "seed N", "frames N", "abilities A,B" when
// the attacks were forced, "level N" when the games started at a level, "start intro" or
// "start menu" when the run began there, one event a
// line (touches, keys, and the window losing or regaining focus, which pauses a game), then
// "end", which the reader requires, so a recording cut anywhere, even inside a number, is
// refused rather than replayed short); floats are written with nine significant digits, which
// round-trips every float. The
// recorder is the dispatcher's input observer, so it sees every raw input from any source
// (window, autoplay) before any listener, including touches a button swallows. Main thread
// only.
#pragma once

#include "app/RunOptions.h"

#include "base/Math.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Kiv::Run {

// The text form's version (2: the end line; 3: focus events). Version 2 recordings, which
// cannot hold focus events, still read.
constexpr int kInputLogVersion = 3;
constexpr int kOldestInputLogVersion = 2;
// The most input events one step may hold: far more than hands or a stalled window deliver,
// and a cap on what one step of a replay may cost (every event is a dispatch over the scene).
constexpr size_t kMaxInputsPerStep = 64;

struct InputEvent {
    enum class Kind {
        TouchBegan,
        TouchMoved,
        TouchEnded,
        TouchCancelled,
        KeyDown,
        KeyUp,
        FocusLost,
        FocusGained
    };
    uint64_t frame = 0; // the fixed step it is delivered before
    Kind kind = Kind::TouchBegan;
    int id = 0;         // touch id, or the engine's key code (0 for focus)
    orb::Vec2 location; // design space (touches only)

    bool operator==(const InputEvent&) const = default;
};

struct InputLog {
    long seed = 0;
    uint64_t frames = 0; // length of the recorded run in fixed steps (1 to kMaxFrames)
    // The attacks the run was forced to (--ability); written only when there are some, as the
    // line "abilities A,B", so a recording of an ordinary game reads as before.
    std::vector<Kiv::Abilities::Id> abilities;
    // The level every game of the run started at (--level); written only when there is one, as
    // the line "level N", so a recording without it reads as before.
    std::optional<int> level;
    // The run's first scene; written only when it is not a game, as the line "start intro" or
    // "start menu", so a recording that starts in a game reads as before.
    Start start = Start::Game;
    std::vector<InputEvent> events;
};

// The text form of `log`.
std::string writeInputLog(const InputLog& log);
// Parses the text form; false with `error` set on anything malformed, truncated or out of range,
// including a step with more than kMaxInputsPerStep events (nothing is half-read).
bool readInputLog(const std::string& text, InputLog& out, std::string& error);
// The first step of `events` (in step order) holding more than kMaxInputsPerStep of them, and
// how many it holds; nullopt when none does.
struct CrowdedStep {
    uint64_t frame = 0;
    size_t count = 0;
};
std::optional<CrowdedStep> crowdedStep(const std::vector<InputEvent>& events);
// Delivers one event through the Director's event dispatcher.
void deliver(const InputEvent& event);

// Records every touch and key event the dispatcher delivers, stamped with `frameNow()`.
class InputRecorder {
public:
    explicit InputRecorder(std::function<uint64_t()> frameNow);
    ~InputRecorder();
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    const std::vector<InputEvent>& events() const { return events_; }

private:
    std::function<uint64_t()> frameNow_;
    std::vector<InputEvent> events_;
};

// Feeds a log back: `deliverFrame(n)` delivers every event of step n, in recorded order.
class InputPlayer {
public:
    explicit InputPlayer(std::vector<InputEvent> events) : events_(std::move(events)) {}
    void deliverFrame(uint64_t frame);
    // Every recorded event has been delivered.
    bool done() const { return next_ >= events_.size(); }

private:
    std::vector<InputEvent> events_;
    size_t next_ = 0;
};

} // namespace Kiv::Run
