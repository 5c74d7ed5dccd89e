// Logging: one line under a tag ("main", "SAVE", "SKELETON", ...), printf-style.
//
// Lines go to stderr by default; tests may install a sink to capture them. Not thread-safe
// (the engine is single-threaded). Debug lines can be silenced with setLogLevel. A line that
// every new game or menu would repeat (missing art) is said once per process with the _ONCE
// forms, which remember each line they have said.
#pragma once

#include <functional>
#include <string>

namespace orb {

enum class LogLevel { Debug = 0, Info = 1, Warn = 2, Error = 3, Silent = 4 };

using LogSink = std::function<void(LogLevel, const std::string& tag, const std::string& line)>;

// Replaces the sink; an empty function restores stderr. Returns the previous sink.
LogSink setLogSink(LogSink sink);
// Lines below `level` are dropped.
void setLogLevel(LogLevel level);
LogLevel getLogLevel();

void logLine(LogLevel level, const char* tag, const char* fmt, ...)
    __attribute__((format(printf, 3, 4)));
// As logLine, but a line already said this way (same level, tag and text) is dropped.
void logLineOnce(LogLevel level, const char* tag, const char* fmt, ...)
    __attribute__((format(printf, 3, 4)));
// Forgets the lines logLineOnce has said, so each may be said once more (tests).
void forgetLinesSaidOnce();

} // namespace orb

#define ORB_LOGD(tag, ...) ::orb::logLine(::orb::LogLevel::Debug, tag, __VA_ARGS__)
#define ORB_LOGI(tag, ...) ::orb::logLine(::orb::LogLevel::Info, tag, __VA_ARGS__)
#define ORB_LOGW(tag, ...) ::orb::logLine(::orb::LogLevel::Warn, tag, __VA_ARGS__)
#define ORB_LOGE(tag, ...) ::orb::logLine(::orb::LogLevel::Error, tag, __VA_ARGS__)
#define ORB_LOGW_ONCE(tag, ...) ::orb::logLineOnce(::orb::LogLevel::Warn, tag, __VA_ARGS__)
