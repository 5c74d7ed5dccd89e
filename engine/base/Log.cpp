// Logging: formatting, the replaceable sink and level, the lines said once, and the
// programming-error handler.
#include "base/Log.h"

#include "base/ProgrammingError.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <tuple>
#include <vector>

namespace orb {
namespace {
// A static inside the function is built on the first call, so logging works even from another
// file's static initialiser.
LogSink& sink() {
    static LogSink s;
    return s;
}
ProgrammingErrorHandler& errorHandler() {
    static ProgrammingErrorHandler h;
    return h;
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
using SaidLine = std::tuple<LogLevel, std::string, std::string>; // level, tag, text
std::set<SaidLine>& saidOnce() {
    static std::set<SaidLine> s;
    return s;
}

// Uses up `ap`, so the caller may only call va_end on it afterwards.
std::string formatLine(const char* fmt, va_list ap) {
    char buf[1024];
    va_list again;
    // The first vsnprintf consumes `ap`; a second pass needs its own copy.
    va_copy(again, ap);
    const int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
    std::string line;
    // `n` excludes the terminator: 1023 characters fit in `buf`, while 1024 would lose the last
    // one and are formatted again into 1025 bytes.
    if (n >= static_cast<int>(sizeof buf)) {
        std::vector<char> big(static_cast<size_t>(n) + 1);
        std::vsnprintf(big.data(), big.size(), fmt, again);
        line.assign(big.data(), static_cast<size_t>(n));
    } else if (n > 0) {
        // A formatting error (negative `n`) leaves the line empty, as empty text does.
        line.assign(buf, static_cast<size_t>(n));
    }
    va_end(again);
    return line;
}

void emit(LogLevel l, const char* tag, const std::string& line) {
    if (sink()) {
        sink()(l, tag, line);
    } else {
        std::fprintf(stderr, "%s/%s: %s\n", levelName(l), tag, line.c_str());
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
    // Tested before formatting, so a dropped line costs little. At Silent (4) even Error (3) is
    // dropped.
    if (l < level()) return;
    va_list ap;
    va_start(ap, fmt);
    const std::string line = formatLine(fmt, ap);
    va_end(ap);
    emit(l, tag, line);
}

void logLineOnce(LogLevel l, const char* tag, const char* fmt, ...) {
    // A line dropped here is not remembered, so it can still be said once the level allows it.
    if (l < level()) return;
    va_list ap;
    va_start(ap, fmt);
    std::string line = formatLine(fmt, ap);
    va_end(ap);
    // The key holds the formatted text, so one call site with different arguments yields separate
    // lines.
    if (!saidOnce().emplace(l, tag, line).second) return;
    emit(l, tag, line);
}

void forgetLinesSaidOnce() { saidOnce().clear(); }

ProgrammingErrorHandler setProgrammingErrorHandler(ProgrammingErrorHandler h) {
    ProgrammingErrorHandler old = std::move(errorHandler());
    errorHandler() = std::move(h);
    return old;
}

void programmingError(const char* tag, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    const std::string line = "programming error: " + formatLine(fmt, ap);
    va_end(ap);
    // Said whatever the level: the process ends because of it.
    emit(LogLevel::Error, tag, line);
    // A handler that throws leaves from here and skips the abort.
    if (errorHandler()) errorHandler()(tag, line);
    std::abort();
}

} // namespace orb
