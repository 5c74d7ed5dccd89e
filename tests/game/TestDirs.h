// Scratch folders and log capture shared by the foundation tests.
//
// Each test gets its own empty folder under ORB_TEST_TMP (named after the test) and points
// the engine's writable directory at it, so nothing touches the player's real saved data.
#pragma once

#include "base/Log.h"
#include "platform/FileUtils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace foundation_test {

// A fresh, empty writable folder for the running test; returns its path (ends with '/').
inline std::string freshWritableDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name)
        if (c == '/') c = '_';
    const std::filesystem::path dir = std::filesystem::path(ORB_TEST_TMP) / "game" / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string path = dir.string() + "/";
    orb::FileUtils::getInstance()->setWritablePath(path);
    return path;
}

struct LoggedLine {
    orb::LogLevel level;
    std::string tag;
    std::string line;
};

// Captures every log line while alive (debug lines included), then restores the old sink.
class LogCapture {
public:
    LogCapture() : oldLevel_(orb::getLogLevel()) {
        orb::setLogLevel(orb::LogLevel::Debug);
        old_ = orb::setLogSink([this](orb::LogLevel l, const std::string& t, const std::string& s) {
            lines.push_back({l, t, s});
        });
    }
    ~LogCapture() {
        orb::setLogSink(old_);
        orb::setLogLevel(oldLevel_);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    int countAtLeast(orb::LogLevel level) const {
        int n = 0;
        for (const auto& l : lines)
            if (l.level >= level) ++n;
        return n;
    }

    std::vector<LoggedLine> lines;

private:
    orb::LogSink old_;
    orb::LogLevel oldLevel_;
};

// File names in `dir`, sorted.
inline std::vector<std::string> filesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace foundation_test
