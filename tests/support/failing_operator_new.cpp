#include "support/failing_operator_new.h"

#include <atomic>
#include <cstdlib>
#include <new>

// operator new below takes its blocks from malloc, so free is the match.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {

std::atomic<int64_t> newCountdown{0};
std::atomic<int64_t> newCalls{0};
std::atomic<bool> newFailureFired{false};

}  // namespace

// Replaces the global allocation functions of the test program that links
// this file (the host library's containers use them too, and the C++ API's).
void* operator new(std::size_t bytes) {
    newCalls.fetch_add(1, std::memory_order_relaxed);
    if (newCountdown.load(std::memory_order_relaxed) > 0 && newCountdown.fetch_sub(1) == 1) {
        newFailureFired = true;
        throw std::bad_alloc();
    }
    if (void* block = std::malloc(bytes == 0 ? 1 : bytes)) return block;
    throw std::bad_alloc();
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { operator delete(block); }

namespace quillet::test {

void failOperatorNewAt(int64_t k) {
    newFailureFired = false;
    newCountdown = k;
}

bool operatorNewFailureFired() { return newFailureFired; }

int64_t operatorNewCalls() { return newCalls.load(std::memory_order_relaxed); }

}  // namespace quillet::test
