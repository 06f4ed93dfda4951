// Long loops poll the host's interrupt flag once per block of elements, so
// that a call on a long signal ends soon after the user breaks in. The
// elements are visited in the same order as by the plain loop (every sum
// keeps its order); the poll costs one load per block.
#pragma once

#include <cstdint>

#include "runtime/runtime_checks.h"

namespace quillet {

inline constexpr int32_t PollBlock = 1 << 16;

// Calls body(start, end) on consecutive blocks [start, end) of at most
// PollBlock elements covering [first, last), polling before each block.
template <class Body>
inline void forEachBlock(const CallContext* ctx, int32_t first, int32_t last, Body&& body) {
    for (int32_t start = first; start < last;) {
        const int32_t end = last - start > PollBlock ? start + PollBlock : last;
        pollInterruptFlag(ctx);
        body(start, end);
        start = end;
    }
}

}  // namespace quillet
