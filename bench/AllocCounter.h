// Counts heap allocations made through the global operator new (replaced in AllocCounter.cpp).
// Link into a benchmark binary and read the counter around the code under measurement.
#pragma once

#include <cstdint>

namespace bench {
// Allocations since the process started.
uint64_t allocationCount();
} // namespace bench
