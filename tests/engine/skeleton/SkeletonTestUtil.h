// Helpers shared by the skeleton tests: fixture paths, file reading, log capture.
#pragma once

#include "base/Log.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace skeltest {

inline std::string fixtureDir() {
    return std::string(ORB_SOURCE_DIR) + "/tests/engine/skeleton/fixtures/";
}

inline std::string readFixture(const std::string& name) {
    std::ifstream f(fixtureDir() + name, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Collects log lines while alive.
class LogCapture {
public:
    LogCapture() {
        prev_ = orb::setLogSink([this](orb::LogLevel, const std::string& tag,
                                       const std::string& l) { lines.push_back(tag + ": " + l); });
    }
    ~LogCapture() { orb::setLogSink(prev_); }
    size_t count(const std::string& needle) const {
        size_t n = 0;
        for (const auto& l : lines)
            if (l.find(needle) != std::string::npos) ++n;
        return n;
    }
    std::vector<std::string> lines;

private:
    orb::LogSink prev_;
};

} // namespace skeltest
