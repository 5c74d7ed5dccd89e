// LogCapture (see LogCapture.h).
#include "support/LogCapture.h"

namespace orbtest {

LogCapture::LogCapture() : LogCapture(orb::getLogLevel()) {}

// The old level is read before setLogLevel changes it, so the destructor can restore it.
LogCapture::LogCapture(orb::LogLevel level) : oldLevel_(orb::getLogLevel()) {
    // A line said once in an earlier test is said again for this one.
    orb::forgetLinesSaidOnce();
    orb::setLogLevel(level);
    // The sink holds `this`, so it must be replaced before this object dies.
    old_ = orb::setLogSink([this](orb::LogLevel l, const std::string& tag, const std::string& s) {
        lines.push_back({l, tag, s});
    });
}

// Nested captures must end innermost first, since an inner one's `old_` is the outer one's sink.
LogCapture::~LogCapture() {
    orb::setLogSink(old_);
    orb::setLogLevel(oldLevel_);
}

// Counts lines, not occurrences: "a a" logged once adds 1 for "a".
size_t LogCapture::count(const std::string& needle) const {
    size_t n = 0;
    for (const auto& l : lines)
        n += l.text().find(needle) != std::string::npos ? 1 : 0;
    return n;
}

size_t LogCapture::countTag(const std::string& tag) const {
    size_t n = 0;
    for (const auto& l : lines)
        n += l.tag == tag ? 1 : 0;
    return n;
}

// Relies on LogLevel values rising with severity.
size_t LogCapture::countAtLeast(orb::LogLevel level) const {
    size_t n = 0;
    for (const auto& l : lines)
        n += l.level >= level ? 1 : 0;
    return n;
}

std::string LogCapture::dump() const {
    std::string out;
    for (const auto& l : lines)
        out += l.text() + "\n";
    return out;
}

} // namespace orbtest
