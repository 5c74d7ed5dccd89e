// Scratch folders and FileUtils state for the file tests: each test gets a fresh folder under
// ORB_TEST_TMP and the singleton's root, search paths and writable folder are restored after.
#pragma once

#include "base/Log.h"
#include "platform/FileUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace orb::test {

namespace fs = std::filesystem;

inline void writeRaw(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

inline std::string readRaw(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::vector<std::string> listDir(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        dir_ = fs::path(ORB_TEST_TMP) / "files" / name;
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        auto* fu = FileUtils::getInstance();
        savedRoot_ = fu->getDefaultResourceRootPath();
        savedPaths_ = fu->getSearchPaths();
        oldSink_ = setLogSink([this](LogLevel, const std::string& tag, const std::string& line) {
            logs_.push_back(tag + ": " + line);
        });
    }
    void TearDown() override {
        setLogSink(oldSink_);
        auto* fu = FileUtils::getInstance();
        fu->setDefaultResourceRootPath(savedRoot_);
        fu->setSearchPaths(savedPaths_);
        fu->setWritablePath(""); // back to the lazily created default
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir_);
    }
    int logCount(const std::string& tag) const {
        int n = 0;
        for (const auto& l : logs_)
            n += l.rfind(tag + ": ", 0) == 0 ? 1 : 0;
        return n;
    }

    fs::path dir_;
    std::vector<std::string> logs_;

private:
    std::string savedRoot_;
    std::vector<std::string> savedPaths_;
    LogSink oldSink_;
};

} // namespace orb::test
