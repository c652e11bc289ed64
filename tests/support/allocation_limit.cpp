#include "tests/support/allocation_limit.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Allocations still to serve before the one that fails; -1 while no
// FailingAllocation lives or after its failure.
std::atomic<long> remaining{-1};
std::atomic<bool> happened{false};

}  // namespace

namespace testsupport {

FailingAllocation::FailingAllocation(long succeeding) {
    happened = false;
    remaining = succeeding < 0 ? 0 : succeeding;
}

FailingAllocation::~FailingAllocation() { remaining = -1; }

bool FailingAllocation::failed() const { return happened; }

}  // namespace testsupport

// The replacement hands out malloc memory and takes it back with free; gcc
// cannot see that the pair matches.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
    long left = remaining.load();
    while (left >= 0) {
        if (left == 0) {
            if (remaining.compare_exchange_weak(left, -1)) {
                happened = true;
                throw std::bad_alloc();
            }
        } else if (remaining.compare_exchange_weak(left, left - 1)) {
            break;
        }
    }
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
// The nothrow forms too: the library allocates its state record with them,
// and a sanitizer's own nothrow new would hand out memory that the delete
// above gives back with free.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return ::operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
