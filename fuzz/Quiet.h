// Shared by the fuzz targets: parsers log one line per bad input, and a fuzzer feeds millions
// of them, so the log goes nowhere while fuzzing.
#pragma once

#include "base/Log.h"

namespace fuzz {

inline void silenceLog() {
    orb::setLogSink([](orb::LogLevel, const std::string&, const std::string&) {});
}

} // namespace fuzz
