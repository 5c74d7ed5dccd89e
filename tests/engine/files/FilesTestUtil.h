// The file tests' fixture: each test gets a fresh folder under the scratch root, and the
// FileUtils singleton's root and search paths (and its writable folder) are restored after;
// every log line is captured so a test can count what a failure reported.
#pragma once

#include "support/Assets.h"
#include "support/LogCapture.h"
#include "support/TestDir.h"

#include "platform/FileUtils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace orbtest {

namespace fs = std::filesystem;

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = freshTestDir("files");
        state_ = std::make_unique<FileUtilsState>();
        log_ = std::make_unique<LogCapture>();
    }
    void TearDown() override {
        log_.reset();
        state_.reset();
        orb::FileUtils::getInstance()->setWritablePath(""); // back to the lazily created default
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir_);
    }
    int logCount(const std::string& tag) const { return int(log_->countTag(tag)); }
    void clearLogs() { log_->lines.clear(); }

    fs::path dir_;

private:
    std::unique_ptr<FileUtilsState> state_;
    std::unique_ptr<LogCapture> log_;
};

} // namespace orbtest
