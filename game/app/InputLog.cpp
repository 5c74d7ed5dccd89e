// InputLog: text form, recorder and player of the input stream.
//
// Reading is all-or-nothing: a malformed line rejects the recording with its line number.
// The recorder owns its two listeners and removes them when it goes; the player delivers
// events in recorded order and never looks back. Main thread only.
#include "app/InputLog.h"

#include "scene/Director.h"
#include "scene/Event.h"
#include "scene/EventDispatcher.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace Kiv::Run {
namespace {

const char* kindName(InputEvent::Kind k) {
    switch (k) {
    case InputEvent::Kind::TouchBegan: return "touch-began";
    case InputEvent::Kind::TouchMoved: return "touch-moved";
    case InputEvent::Kind::TouchEnded: return "touch-ended";
    case InputEvent::Kind::TouchCancelled: return "touch-cancelled";
    case InputEvent::Kind::KeyDown: return "key-down";
    case InputEvent::Kind::KeyUp: return "key-up";
    }
    return "?";
}

bool kindFromName(const std::string& s, InputEvent::Kind& out) {
    for (auto k :
         {InputEvent::Kind::TouchBegan, InputEvent::Kind::TouchMoved, InputEvent::Kind::TouchEnded,
          InputEvent::Kind::TouchCancelled, InputEvent::Kind::KeyDown, InputEvent::Kind::KeyUp}) {
        if (s == kindName(k)) {
            out = k;
            return true;
        }
    }
    return false;
}

bool isTouch(InputEvent::Kind k) {
    return k != InputEvent::Kind::KeyDown && k != InputEvent::Kind::KeyUp;
}

} // namespace

std::string writeInputLog(const InputLog& log) {
    std::string out = "veltranix-input 1\n";
    char line[160];
    std::snprintf(line, sizeof line, "seed %ld\nframes %" PRIu64 "\n", log.seed, log.frames);
    out += line;
    for (const InputEvent& e : log.events) {
        if (isTouch(e.kind)) {
            std::snprintf(line, sizeof line, "%" PRIu64 " %s %d %.9g %.9g\n", e.frame,
                          kindName(e.kind), e.id, double(e.location.x), double(e.location.y));
        } else {
            std::snprintf(line, sizeof line, "%" PRIu64 " %s %d\n", e.frame, kindName(e.kind),
                          e.id);
        }
        out += line;
    }
    return out;
}

bool readInputLog(const std::string& text, InputLog& out, std::string& error) {
    std::istringstream in(text);
    std::string line;
    InputLog log;
    int lineNo = 0;
    bool haveHeader = false, haveSeed = false, haveFrames = false;
    uint64_t lastFrame = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.empty()) continue;
        std::istringstream ls(line);
        auto fail = [&](const char* why) {
            error = "line " + std::to_string(lineNo) + ": " + why;
            return false;
        };
        if (!haveHeader) {
            std::string magic;
            int version = 0;
            if (!(ls >> magic >> version) || magic != "veltranix-input" || version != 1)
                return fail("not a veltranix input recording (version 1)");
            haveHeader = true;
            continue;
        }
        std::string first;
        ls >> first;
        if (first == "seed") {
            if (!(ls >> log.seed)) return fail("bad seed");
            haveSeed = true;
            continue;
        }
        if (first == "frames") {
            if (!(ls >> log.frames)) return fail("bad frame count");
            haveFrames = true;
            continue;
        }
        char* end = nullptr;
        const unsigned long long frame = std::strtoull(first.c_str(), &end, 10);
        if (first.empty() || *end != '\0') return fail("expected a frame number");
        if (frame < lastFrame) return fail("frames go backwards");
        lastFrame = frame;
        InputEvent e;
        e.frame = frame;
        std::string kind;
        if (!(ls >> kind) || !kindFromName(kind, e.kind)) return fail("unknown event kind");
        if (!(ls >> e.id)) return fail("missing id");
        if (isTouch(e.kind) && !(ls >> e.location.x >> e.location.y))
            return fail("missing touch location");
        log.events.push_back(e);
    }
    if (!haveHeader) {
        error = "empty recording";
        return false;
    }
    if (!haveSeed || !haveFrames) {
        error = "recording lacks its seed or frame count";
        return false;
    }
    out = std::move(log);
    return true;
}

void deliver(const InputEvent& e) {
    orb::EventDispatcher* d = orb::Director::getInstance()->getEventDispatcher();
    switch (e.kind) {
    case InputEvent::Kind::TouchBegan: d->dispatchTouchBegan(e.id, e.location); break;
    case InputEvent::Kind::TouchMoved: d->dispatchTouchMoved(e.id, e.location); break;
    case InputEvent::Kind::TouchEnded: d->dispatchTouchEnded(e.id, e.location); break;
    case InputEvent::Kind::TouchCancelled: d->dispatchTouchCancelled(e.id, e.location); break;
    case InputEvent::Kind::KeyDown: d->dispatchKey(static_cast<orb::KeyCode>(e.id), true); break;
    case InputEvent::Kind::KeyUp: d->dispatchKey(static_cast<orb::KeyCode>(e.id), false); break;
    }
}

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
    orb::Director::getInstance()->getEventDispatcher()->setInputObserver(std::move(observer));
}

InputRecorder::~InputRecorder() {
    orb::Director::getInstance()->getEventDispatcher()->setInputObserver({});
}

void InputPlayer::deliverFrame(uint64_t frame) {
    while (next_ < events_.size() && events_[next_].frame <= frame)
        deliver(events_[next_++]);
}

} // namespace Kiv::Run
