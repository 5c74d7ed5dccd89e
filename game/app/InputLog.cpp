// InputLog: text form, recorder and player of the input stream.
//
// Reading is all-or-nothing: a malformed line, or a recording that stops before its end line,
// rejects the recording with the reason (and the line number where there is one).
// The recorder owns its two listeners and removes them when it goes; the player delivers
// events in recorded order and never looks back. Main thread only.
#include "app/InputLog.h"

#include "scene/Director.h"
#include "scene/Event.h"
#include "scene/EventDispatcher.h"

#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace Kiv::Run {
namespace {

// These words are the file format: writeInputLog prints them and kindFromName finds a kind by
// comparing against them, so changing one makes existing recordings unreadable.
const char* kindName(InputEvent::Kind k) {
    switch (k) {
    case InputEvent::Kind::TouchBegan: return "touch-began";
    case InputEvent::Kind::TouchMoved: return "touch-moved";
    case InputEvent::Kind::TouchEnded: return "touch-ended";
    case InputEvent::Kind::TouchCancelled: return "touch-cancelled";
    case InputEvent::Kind::KeyDown: return "key-down";
    case InputEvent::Kind::KeyUp: return "key-up";
    case InputEvent::Kind::FocusLost: return "focus-lost";
    case InputEvent::Kind::FocusGained: return "focus-gained";
    }
    // Reached only by a value outside the enumerators; kindFromName has no kind spelled this way,
    // so a line carrying it would be refused on reading.
    return "?";
}

// Reverses kindName by trying each kind in the list, so the spellings live in one place. A new
// kind must be added to this list as well as to kindName, or it could be written but not read
// back. `out` is left alone when nothing matches.
bool kindFromName(const std::string& s, InputEvent::Kind& out) {
    for (auto k :
         {InputEvent::Kind::TouchBegan, InputEvent::Kind::TouchMoved, InputEvent::Kind::TouchEnded,
          InputEvent::Kind::TouchCancelled, InputEvent::Kind::KeyDown, InputEvent::Kind::KeyUp,
          InputEvent::Kind::FocusLost, InputEvent::Kind::FocusGained}) {
        if (s == kindName(k)) {
            out = k;
            return true;
        }
    }
    return false;
}

// Decides the shape of an event line for both writer and reader: touches carry a location and take
// five tokens, other kinds stop after the id and take three.
bool isTouch(InputEvent::Kind k) {
    switch (k) {
    case InputEvent::Kind::TouchBegan:
    case InputEvent::Kind::TouchMoved:
    case InputEvent::Kind::TouchEnded:
    case InputEvent::Kind::TouchCancelled: return true;
    default: return false;
    }
}

bool isFocus(InputEvent::Kind k) {
    return k == InputEvent::Kind::FocusLost || k == InputEvent::Kind::FocusGained;
}

} // namespace

// Writes the header first because LogReader takes the first line that isn't blank as the header,
// and "end" last because it refuses any text after that.
std::string writeInputLog(const InputLog& log) {
    std::string out = "veltranix-input " + std::to_string(kInputLogVersion) + "\n";
    // Large enough for the longest line formatted here: a touch with a 20-digit frame, a 15-letter
    // kind, an 11-character id and two 15-character floats comes to about 81 characters.
    char line[160];
    std::snprintf(line, sizeof line, "seed %ld\nframes %" PRIu64 "\n", log.seed, log.frames);
    out += line;
    if (!log.abilities.empty()) {
        out += "abilities ";
        for (size_t i = 0; i < log.abilities.size(); ++i)
            out += std::string(i ? "," : "") + Kiv::Abilities::name(log.abilities[i]);
        out += "\n";
    }
    // Tests whether a level is present, not its value, so level 0 is written too.
    if (log.level) out += "level " + std::to_string(*log.level) + "\n";
    if (log.start != Start::Game) out += std::string("start ") + startName(log.start) + "\n";
    for (const InputEvent& e : log.events) {
        if (isTouch(e.kind)) {
            // For example, touch 0 beginning at (240, 160.5) before step 12 becomes "12
            // touch-began 0 240 160.5".
            std::snprintf(line, sizeof line, "%" PRIu64 " %s %d %.9g %.9g\n", e.frame,
                          kindName(e.kind), e.id, double(e.location.x), double(e.location.y));
        } else {
            std::snprintf(line, sizeof line, "%" PRIu64 " %s %d\n", e.frame, kindName(e.kind),
                          e.id);
        }
        out += line;
    }
    return out + "end\n";
}

namespace {

// Whole-token numbers: a token is the number or the line is malformed (a stream would read "6"
// from "6x" and stop).
bool tokenToU64(const std::string& t, uint64_t& out) {
    // strtoull by itself would skip leading spaces and accept a sign, turning "-1" into a huge
    // number, so the first character must be a digit.
    if (t.empty() || t[0] < '0' || t[0] > '9') return false;
    // strtoull sets errno on overflow but doesn't clear it on success; without this reset an older
    // error would reject a good number.
    errno = 0;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(t.c_str(), &end, 10);
    if (errno != 0 || *end != '\0') return false;
    out = v;
    return true;
}

bool tokenToLong(const std::string& t, long& out) {
    // Steps over one minus sign so that the digit test looks at the character after it: "-5"
    // passes, while "-", "+5" and "--5" fail.
    const size_t i = !t.empty() && t[0] == '-' ? 1 : 0;
    if (i >= t.size() || t[i] < '0' || t[i] > '9') return false;
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(t.c_str(), &end, 10);
    if (errno != 0 || *end != '\0') return false;
    out = v;
    return true;
}

bool tokenToInt(const std::string& t, int& out) {
    long v = 0;
    // long is wider than int on some platforms, so the range is checked before narrowing;
    // 2147483648 is refused rather than wrapped.
    if (!tokenToLong(t, v) || v < INT32_MIN || v > INT32_MAX) return false;
    out = int(v);
    return true;
}

bool tokenToFloat(const std::string& t, float& out) {
    // The allowed characters keep out the other spellings strtof understands, such as "inf", "nan"
    // and hexadecimal. Malformed mixes of allowed ones, such as "1e" or "1.2.3", are caught below
    // because strtof stops before the end.
    if (t.empty() || t.find_first_not_of("0123456789.eE+-") != std::string::npos) return false;
    errno = 0;
    char* end = nullptr;
    const float v = std::strtof(t.c_str(), &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// Splits on any run of whitespace, so extra spaces don't matter and the carriage return left by a
// Windows line ending disappears.
std::vector<std::string> tokens(const std::string& line) {
    std::istringstream ls(line);
    std::vector<std::string> out;
    for (std::string t; ls >> t;)
        out.push_back(t);
    return out;
}

} // namespace

namespace {

// A recording being read, one line's tokens at a time. Each reader returns "" for a line it
// took, else what is wrong with it.
struct LogReader {
    InputLog log;
    bool haveHeader = false, haveSeed = false, haveFrames = false, haveEnd = false;
    bool oldVersion = false;
    uint64_t lastFrame = 0;
    size_t inLastFrame = 0; // events read so far in step lastFrame

    // Needs at least one token, which readInputLog ensures by skipping blank lines. The order of
    // the tests is the grammar: nothing after "end", the header before all else, then settings,
    // and whatever is not a setting must be an event.
    std::string line(const std::vector<std::string>& t) {
        if (haveEnd) return "text after the end line";
        if (!haveHeader) return header(t);
        if (t[0] == "end") {
            haveEnd = true;
            return t.size() == 1 ? "" : "bad end line";
        }
        bool taken = false;
        std::string why = setting(t, taken);
        return taken ? why : event(t);
    }

    std::string header(const std::vector<std::string>& t) {
        if (t.size() != 2 || t[0] != "veltranix-input") return "not a veltranix input recording";
        long version = 0;
        if (!tokenToLong(t[1], version) || version < kOldestInputLogVersion ||
            version > kInputLogVersion)
            return "a recording of version " + t[1] + ", not " +
                   std::to_string(kOldestInputLogVersion) + " to " +
                   std::to_string(kInputLogVersion);
        // Remembered for event(), which refuses focus events in a recording whose version predates
        // them.
        oldVersion = version < kInputLogVersion;
        haveHeader = true;
        return "";
    }

    // The lines that describe the run (seed, length, attacks, level, first scene).
    std::string setting(const std::vector<std::string>& t, bool& taken) {
        // Set before any parsing so that a known keyword with a bad value reports its own error;
        // only an unknown first token clears it and lets line() try the tokens as an event.
        taken = true;
        if (t[0] == "seed") {
            haveSeed = t.size() == 2 && tokenToLong(t[1], log.seed);
            return haveSeed ? "" : "bad seed";
        }
        if (t[0] == "abilities") {
            std::string why;
            if (t.size() == 2 && Kiv::Abilities::parseList(t[1], log.abilities, why)) return "";
            return "bad abilities" + (why.empty() ? std::string() : ": " + why);
        }
        if (t[0] == "level") {
            // Parsed into a local so that log.level stays unset unless the value is within 0 to
            // kMaxLevel.
            long level = -1;
            if (t.size() != 2 || !tokenToLong(t[1], level) || level < 0 || level > kMaxLevel)
                return "bad level (0 to " + std::to_string(kMaxLevel) + ")";
            log.level = static_cast<int>(level);
            return "";
        }
        if (t[0] == "start") {
            for (Start where : {Start::Intro, Start::Menu, Start::Game}) {
                if (t.size() == 2 && t[1] == startName(where)) {
                    log.start = where;
                    return "";
                }
            }
            return "bad start (intro, menu or game)";
        }
        if (t[0] == "frames") {
            if (t.size() != 2 || !tokenToU64(t[1], log.frames)) return "bad frame count";
            if (log.frames == 0 || log.frames > kMaxFrames)
                return "frame count out of range (1 to " + std::to_string(kMaxFrames) + ")";
            haveFrames = true;
            return "";
        }
        taken = false;
        return "";
    }

    std::string event(const std::vector<std::string>& t) {
        InputEvent e;
        if (!tokenToU64(t[0], e.frame)) return "expected a frame number";
        // Equal frames are fine, since one step may hold several events. Steps must not decrease,
        // because InputPlayer walks the list once from front to back.
        if (e.frame < lastFrame) return "frames go backwards";
        // Counts the run of events sharing a step, starting again at 1 when the step changes. With
        // a cap of 64, the 65th event of one step is refused before it is stored.
        inLastFrame = e.frame == lastFrame && !log.events.empty() ? inLastFrame + 1 : 1;
        lastFrame = e.frame;
        if (inLastFrame > kMaxInputsPerStep)
            return "more than " + std::to_string(kMaxInputsPerStep) + " input events in step " +
                   std::to_string(e.frame);
        if (t.size() < 2 || !kindFromName(t[1], e.kind) || (oldVersion && isFocus(e.kind)))
            return "unknown event kind";
        if (t.size() < 3 || !tokenToInt(t[2], e.id)) return "missing id";
        // Frame, kind and id make three tokens; x and y bring a touch to five. The exact count is
        // checked last, so a missing part gets its own message before surplus text does.
        const size_t want = isTouch(e.kind) ? 5 : 3;
        if (isTouch(e.kind) && (t.size() < 5 || !tokenToFloat(t[3], e.location.x) ||
                                !tokenToFloat(t[4], e.location.y)))
            return "missing touch location";
        if (t.size() != want) return "unexpected text after the event";
        log.events.push_back(e);
        return "";
    }

    // What the whole recording lacks, once every line is read ("" when nothing).
    std::string missing() const {
        if (!haveHeader) return "empty recording";
        if (!haveSeed || !haveFrames) return "recording lacks its seed or frame count";
        if (!haveEnd) return "truncated recording (no end line)";
        return "";
    }
};

} // namespace

// Parses into the reader's own log and moves it to `out` only after missing() finds nothing, so a
// failure leaves the caller's log as it was and sets only `error`.
bool readInputLog(const std::string& text, InputLog& out, std::string& error) {
    std::istringstream in(text);
    std::string line;
    LogReader reader;
    for (int lineNo = 1; std::getline(in, line); ++lineNo) {
        const std::vector<std::string> t = tokens(line);
        // Blank lines are skipped but still counted, so the number in an error matches what a text
        // editor shows.
        if (t.empty()) continue;
        if (std::string why = reader.line(t); !why.empty()) {
            error = "line " + std::to_string(lineNo) + ": " + why;
            return false;
        }
    }
    if (std::string why = reader.missing(); !why.empty()) {
        error = why;
        return false;
    }
    out = std::move(reader.log);
    return true;
}

// Measures each run of neighbouring events with the same frame, i at its start and j just past its
// end. Events of one step must therefore be adjacent. With 65 events in step 7 the result is {7,
// 65}; exactly 64 passes.
std::optional<CrowdedStep> crowdedStep(const std::vector<InputEvent>& events) {
    for (size_t i = 0; i < events.size();) {
        size_t j = i;
        while (j < events.size() && events[j].frame == events[i].frame)
            ++j;
        if (j - i > kMaxInputsPerStep) return CrowdedStep{events[i].frame, j - i};
        i = j;
    }
    return std::nullopt;
}

// Sends the event into the dispatcher's own entry points, so listeners are reached the same way as
// for live input. For keys, `id` is the key code that the recorder stored as an int.
void deliver(const InputEvent& e) {
    orb::EventDispatcher* d = orb::Director::getInstance()->getEventDispatcher();
    switch (e.kind) {
    case InputEvent::Kind::TouchBegan: d->dispatchTouchBegan(e.id, e.location); break;
    case InputEvent::Kind::TouchMoved: d->dispatchTouchMoved(e.id, e.location); break;
    case InputEvent::Kind::TouchEnded: d->dispatchTouchEnded(e.id, e.location); break;
    case InputEvent::Kind::TouchCancelled: d->dispatchTouchCancelled(e.id, e.location); break;
    case InputEvent::Kind::KeyDown: d->dispatchKey(static_cast<orb::KeyCode>(e.id), true); break;
    case InputEvent::Kind::KeyUp: d->dispatchKey(static_cast<orb::KeyCode>(e.id), false); break;
    case InputEvent::Kind::FocusLost: d->dispatchFocus(false); break;
    case InputEvent::Kind::FocusGained: d->dispatchFocus(true); break;
    }
}

// The three callbacks capture `this` and append to events_, so the recorder must stay at one
// address while installed, which its deleted copy operations ensure. The frame is asked for as
// each event arrives, giving stamps in arrival order.
InputRecorder::InputRecorder(std::function<uint64_t()> frameNow) : frameNow_(std::move(frameNow)) {
    orb::EventDispatcher::InputObserver observer;
    observer.onTouch = [this](orb::EventTouch::Code code, int id, orb::Vec2 location) {
        InputEvent::Kind kind = InputEvent::Kind::TouchBegan;
        switch (code) {
        case orb::EventTouch::Code::Began: kind = InputEvent::Kind::TouchBegan; break;
        case orb::EventTouch::Code::Moved: kind = InputEvent::Kind::TouchMoved; break;
        case orb::EventTouch::Code::Ended: kind = InputEvent::Kind::TouchEnded; break;
        case orb::EventTouch::Code::Cancelled: kind = InputEvent::Kind::TouchCancelled; break;
        }
        events_.push_back(InputEvent{frameNow_(), kind, id, location});
    };
    observer.onKey = [this](orb::KeyCode k, bool pressed) {
        events_.push_back(InputEvent{frameNow_(),
                                     pressed ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp,
                                     int(k),
                                     {}});
    };
    // Focus has neither id nor location, so both are zero; the id is still written, since the
    // reader demands one on every event line.
    observer.onFocus = [this](bool focused) {
        events_.push_back(
            InputEvent{frameNow_(),
                       focused ? InputEvent::Kind::FocusGained : InputEvent::Kind::FocusLost,
                       0,
                       {}});
    };
    orb::Director::getInstance()->getEventDispatcher()->setInputObserver(std::move(observer));
}

// Installs an empty observer so that the dispatcher no longer holds callbacks pointing at this
// object.
InputRecorder::~InputRecorder() {
    orb::Director::getInstance()->getEventDispatcher()->setInputObserver({});
}

// Delivers everything due up to and including `frame`, so events of a step that was never asked
// for arrive at the next call instead of blocking the queue. With events at steps 3, 3 and 5,
// calls for 3, 4 and 5 deliver two, none and one.
void InputPlayer::deliverFrame(uint64_t frame) {
    // next_ moves on before deliver() runs, so an event is never handed out twice.
    while (next_ < events_.size() && events_[next_].frame <= frame)
        deliver(events_[next_++]);
}

} // namespace Kiv::Run
