// The run-time checks every computation relies on. The tests are inline; a
// failure goes to the host, which raises and unwinds the call.
#pragma once

#include <cstdint>

#include "runtime/host_runtime.h"
#include "runtime/message_ids.h"

namespace quillet {

// Typed message arguments for qrt_raiseError.
inline MessageArg messageInt(int32_t value) { return MessageArg{QRT_ARG_INT32, value, 0, nullptr}; }
inline MessageArg messageString(const char* text) {
    return MessageArg{QRT_ARG_STRING, 0, static_cast<int32_t>(__builtin_strlen(text)), text};
}

// The static site record of the current position in the current function;
// `name` is the array or operation the check guards.
#define QUILLET_SITE(name)                                                                      \
    __extension__({                                                                             \
        static const ::quillet::SiteRecord quilletSite{name, __func__, __FILE__, __LINE__, 0};  \
        &quilletSite;                                                                           \
    })

// A context for a call or check made at `site` from the function owning `ctx`.
inline CallContext childContext(const CallContext* ctx, const SiteRecord* site) {
    return CallContext{site, ctx->root, ctx};
}

inline int32_t checkIndex(const CallContext* ctx, int32_t index, int32_t lo, int32_t hi,
                          const SiteRecord* site) {
    if (__builtin_expect(index < lo || index > hi, 0)) qrt_failIndex(ctx, index, lo, hi, site);
    return index;
}

// NaN and fractions fail; infinities count as integral.
inline void checkInteger(const CallContext* ctx, double value, const SiteRecord* site) {
    if (!(__builtin_floor(value) == value)) qrt_failInteger(ctx, value, site);
}

inline void checkNonNegative(const CallContext* ctx, double value, const SiteRecord* site) {
    if (!(value >= 0.0)) qrt_failNonNegative(ctx, value, site);
}

inline void checkSizeEqual(const CallContext* ctx, int32_t expected, int32_t actual,
                           const SiteRecord* site) {
    if (expected != actual) qrt_failSizeEqual(ctx, expected, actual, site);
}

inline void checkSubAssignSize(const CallContext* ctx, int32_t targetCount, int32_t sourceCount,
                               const SiteRecord* site) {
    if (targetCount != sourceCount) qrt_failSubAssignSize(ctx, targetCount, sourceCount, site);
}

// A loop from `first` by `step` to `last` must have a step that moves toward
// the end and an iteration count that fits a 32-bit signed integer.
inline void checkLoopRange(const CallContext* ctx, double first, double step, double last,
                           const SiteRecord* site) {
    const double count = step == 0.0 ? -1.0 : __builtin_floor((last - first) / step) + 1.0;
    if (!(step != 0.0) || !(count <= 2147483647.0)) qrt_failLoopRange(ctx, first, step, last, site);
}

inline int32_t sizeMul(const CallContext* ctx, int32_t a, int32_t b, const SiteRecord* site) {
    const int64_t product = static_cast<int64_t>(a) * static_cast<int64_t>(b);
    if (product > INT32_MAX || product < INT32_MIN) qrt_failSizeMul(ctx, a, b, site);
    return static_cast<int32_t>(product);
}

// Counted-loop guard: a 32-bit loop whose end bound is the largest int32
// could never end, so it stops the call before the first iteration.
inline void checkForLoopBound(const CallContext* ctx, int32_t endBound, const SiteRecord* site) {
    if (__builtin_expect(endBound == INT32_MAX, 0)) {
        const MessageArg arg = messageString("int32");
        qrt_raiseError(ctx, site, msg::ForLoopOverflow, 1, &arg);
    }
}

// Internal assertion: guards invariants that consistent arrays never break.
inline void assertInvariant(const CallContext* ctx, bool holds, const SiteRecord* site) {
    if (__builtin_expect(!holds, 0)) qrt_raiseError(ctx, site, msg::AssertionFailed, 0, nullptr);
}

// Orientation check: cutting an array held with first dimension 1 to a
// selection of other than one position is refused.
inline void checkVectorSelection(const CallContext* ctx, int32_t firstDim, int32_t selected,
                                 const SiteRecord* site) {
    if (firstDim == 1 && selected != 1)
        qrt_raiseError(ctx, site, msg::PotentialVectorVector, 0, nullptr);
}

inline void checkMatrixSelection(const CallContext* ctx, int32_t firstDim, int32_t selected,
                                 const SiteRecord* site) {
    if (firstDim == 1 && selected != 1)
        qrt_raiseError(ctx, site, msg::PotentialMatrixMatrix, 0, nullptr);
}

// The address of the host's interrupt flag for this thread's calls, stored
// by moduleInitialize.
extern thread_local uint8_t* interruptFlag;

// Polls the host's interrupt flag (another thread or a signal handler sets
// it, hence the atomic load); the host raises when the user broke in.
inline void pollInterruptFlag(const CallContext* ctx) {
    if (__atomic_load_n(interruptFlag, __ATOMIC_RELAXED) != 0) qrt_pollInterrupt(ctx);
}

}  // namespace quillet
