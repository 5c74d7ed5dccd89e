// Shared by the skeleton tests: fixture paths and fixture reading (log capture is
// support/LogCapture.h).
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace orbtest {

inline std::string fixtureDir() {
    return std::string(ORB_SOURCE_DIR) + "/tests/engine/skeleton/fixtures/";
}

inline std::string readFixture(const std::string& name) {
    std::ifstream f(fixtureDir() + name, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

} // namespace orbtest
