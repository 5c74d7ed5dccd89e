// A scratch folder named after the running GoogleTest test ("Suite.Name", '/' of parameterised
// names replaced), emptied for each test. Header-only because it needs gtest, which the
// benchmarks do not link.
#pragma once

#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <string>

namespace orbtest {

// "Suite.Name" of the running test, safe as a file name.
inline std::string currentTestName() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "none";
    for (char& c : name)
        if (c == '/') c = '_';
    return name;
}

// An empty folder scratchRoot()/area/<Suite.Name> for the running test.
inline fs::path freshTestDir(const std::string& area) {
    return freshScratchDir(area, currentTestName());
}

} // namespace orbtest
