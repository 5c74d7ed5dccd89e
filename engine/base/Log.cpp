/*
 * Formats printf-style messages and passes each to the installed sink, or to stderr when there is
 * none. The sink and the level are function-local statics, built on first use, so logging also
 * works during static initialisation. Messages under the level are dropped before any formatting.
 */
#include "base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace orb {
namespace {
LogSink& sink() {
    static LogSink s;
    return s;
}
LogLevel& level() {
    static LogLevel l = LogLevel::Debug;
    return l;
}
const char* levelName(LogLevel l) {
    switch (l) {
    case LogLevel::Debug: return "D";
    case LogLevel::Info: return "I";
    case LogLevel::Warn: return "W";
    case LogLevel::Error: return "E";
    default: return "?";
    }
}
} // namespace

LogSink setLogSink(LogSink s) {
    LogSink old = std::move(sink());
    sink() = std::move(s);
    return old;
}
void setLogLevel(LogLevel l) { level() = l; }
LogLevel getLogLevel() { return level(); }

void logLine(LogLevel l, const char* tag, const char* fmt, ...) {
    if (l < level()) return;
    char buf[1024];
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    std::string line;
    // `vsnprintf` returns the full length wanted: 1500 means the text was cut, so it is formatted
    // again into 1501 bytes. The arguments must be restarted, as the first pass used them up.
    if (n >= static_cast<int>(sizeof buf)) {
        std::vector<char> big(static_cast<size_t>(n) + 1);
        va_start(ap, fmt);
        std::vsnprintf(big.data(), big.size(), fmt, ap);
        va_end(ap);
        line.assign(big.data(), static_cast<size_t>(n));
    } else if (n > 0) {
        line.assign(buf, static_cast<size_t>(n));
    }
    if (sink()) {
        sink()(l, tag, line);
    } else {
        std::fprintf(stderr, "%s/%s: %s\n", levelName(l), tag, line.c_str());
    }
}

} // namespace orb
