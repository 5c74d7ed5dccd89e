// Log capture: while a LogCapture lives, every line the engine logs goes into its list instead
// of stderr; the previous sink (and level) come back when it is destroyed. A new capture
// forgets the lines said once so far (ORB_LOGW_ONCE), so each test sees its own first one.
//
// Captures nest (the innermost one receives). Main thread only.
#pragma once

#include "base/Log.h"

#include <cstddef>
#include <string>
#include <vector>

namespace orbtest {

struct LoggedLine {
    orb::LogLevel level;
    std::string tag;
    std::string line;
    // "TAG: line", the form the default sink prints.
    std::string text() const { return tag + ": " + line; }
};

class LogCapture {
public:
    // Captures at the current log level.
    LogCapture();
    // Captures from `level` up (e.g. Debug, to see lines that are normally dropped).
    explicit LogCapture(orb::LogLevel level);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Lines whose "TAG: line" text contains `needle`.
    size_t count(const std::string& needle) const;
    // Lines logged under `tag`.
    size_t countTag(const std::string& tag) const;
    // Lines at `level` or above.
    size_t countAtLeast(orb::LogLevel level) const;
    // Every line as "TAG: line", one per row (for failure messages).
    std::string dump() const;

    std::vector<LoggedLine> lines;

private:
    orb::LogSink old_;
    orb::LogLevel oldLevel_;
};

} // namespace orbtest
