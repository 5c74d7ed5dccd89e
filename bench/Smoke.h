// The smoke run of the benchmarks: with VELTRANIX_BENCH_SMOKE set (scripts/test, through ctest)
// every benchmark runs once, so that a broken set-up or precondition fails the test run; no
// figure is checked there. Header only; read once per call, main thread.
#pragma once

#include <cstdint>
#include <cstdlib>

namespace bench {

// True in the smoke run (VELTRANIX_BENCH_SMOKE set to anything but "0" or "").
inline bool smokeRun() {
    const char* v = std::getenv("VELTRANIX_BENCH_SMOKE");
    return v != nullptr && *v != '\0' && *v != '0';
}

// A benchmark's fixed iteration count: `n`, or 1 in the smoke run.
inline int64_t iterations(int64_t n) { return smokeRun() ? 1 : n; }

} // namespace bench
