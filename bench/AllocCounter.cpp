/*
 * Replaces global operator new and delete with versions over malloc and free. The forms of new
 * defined here end in one of two helpers, plain or aligned, which add one to a shared atomic
 * counter. Frees leave it alone, so it is a running total, not a count of live blocks.
 */
#include "AllocCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

// Every replaceable form of operator new and delete goes through malloc/free here, so that
// nothing allocated by one form is freed by another (ASan checks the pairing).
namespace {
// Constant-initialised, so allocations made by static constructors are counted too.
std::atomic<uint64_t> gAllocs{0};

void* countedAlloc(std::size_t n) {
    gAllocs.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which operator new would take for failure and throw.
    return std::malloc(n ? n : 1);
}
void* countedAlignedAlloc(std::size_t n, std::align_val_t al) {
    gAllocs.fetch_add(1, std::memory_order_relaxed);
    const std::size_t a = static_cast<std::size_t>(al);
    // Rounds the size up to a multiple of the alignment, as C11 aligned_alloc requires: 100 bytes
    // at 64 become 128.
    return std::aligned_alloc(a, (n + a - 1) / a * a);
}
} // namespace

namespace bench {
uint64_t allocationCount() { return gAllocs.load(std::memory_order_relaxed); }
} // namespace bench

void* operator new(std::size_t n) {
    if (void* p = countedAlloc(n)) return p;
    throw std::bad_alloc();
}
// Forwards without counting, so an array allocation adds one, not two.
void* operator new[](std::size_t n) { return ::operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return countedAlloc(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return countedAlloc(n); }
void* operator new(std::size_t n, std::align_val_t al) {
    if (void* p = countedAlignedAlloc(n, al)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n, std::align_val_t al) { return ::operator new(n, al); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
// free also accepts aligned_alloc memory, so the alignment can be ignored.
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
