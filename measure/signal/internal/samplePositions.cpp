/*
 * Validates sample positions held as doubles, searches instants for the first one past a limit,
 * and interpolates where a waveform crosses a bound next to given positions. boundCrossingInstants
 * converts positions with checkPosition, gathers the two samples around each crossing into scratch
 * columns and leaves the arithmetic to linterp.
 */
#include "measure/signal/internal/samplePositions.h"

#include "measure/signal/internal/linterp.h"

#include "runtime/runtime_checks.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quillet {

int32_t checkPosition(const CallContext* ctx, double position, int32_t count, const SiteRecord* site) {
    checkInteger(ctx, position, site);
    if (!(position >= 1.0 && position <= static_cast<double>(count))) {
        // Infinities and values beyond int32 are reported at the end of its range.
        const double reported = position < -2147483648.0 ? -2147483648.0
                                : position > 2147483647.0 ? 2147483647.0
                                                          : position;
        // The value is limited to the int32 range first because converting a double outside it is
        // undefined behaviour.
        qrt_failIndex(ctx, static_cast<int32_t>(reported), 1, count, site);
    }
    return static_cast<int32_t>(position);
}

// Two instants at a time where the processor has SSE2, the first of a pair
// that passes taken first.
int32_t firstInstantAfter(const DynArray<double>* t, int32_t from, int32_t to, double bound) {
    const double* instants = t->data;
    int32_t j = from;
#if defined(__SSE2__)
    const __m128d limit = _mm_set1_pd(bound);
    // j is 1-based, so the load at j - 1 reads t(j) and t(j + 1); the loop condition keeps both
    // within to.
    for (; j + 1 <= to; j += 2) {
        const int passing = _mm_movemask_pd(_mm_cmpgt_pd(_mm_loadu_pd(instants + j - 1), limit));
        // Bit 0 of the mask stands for t(j) and bit 1 for t(j + 1): masks 1 and 3 return j, mask 2
        // returns j + 1.
        if (passing != 0) return (passing & 1) != 0 ? j : j + 1;
    }
#endif
    // Handles the single instant left over from the pairs, or the whole range without SSE2.
    for (; j <= to; ++j) {
        if (instants[j - 1] > bound) return j;
    }
    return 0;
}

void boundCrossingInstants(const CallContext* ctx, const DynArray<double>* x, const DynArray<double>* t,
                           const DynArray<double>* positions, int32_t offset, const DynArray<double>* bound,
                           DynArray<double>* instants) {
    const int32_t m = numel(positions);
    checkForLoopBound(ctx, m, QUILLET_SITE("positions"));
    qrt_heapStackEnter();
    DynArray<double>* tFirst = nullptr;
    DynArray<double>* tSecond = nullptr;
    DynArray<double>* xFirst = nullptr;
    DynArray<double>* xSecond = nullptr;
    dynArrayInit(ctx, &tFirst, 1, true);
    dynArrayInit(ctx, &tSecond, 1, true);
    dynArrayInit(ctx, &xFirst, 1, true);
    dynArrayInit(ctx, &xSecond, 1, true);
    resizeColumn(ctx, tFirst, m, QUILLET_SITE("tFirst"));
    resizeColumn(ctx, tSecond, m, QUILLET_SITE("tSecond"));
    resizeColumn(ctx, xFirst, m, QUILLET_SITE("xFirst"));
    resizeColumn(ctx, xSecond, m, QUILLET_SITE("xSecond"));
    const int32_t nx = numel(x);
    const int32_t nt = numel(t);
    for (int32_t i = 0; i < m; ++i) {
        // INT32_MAX leaves the upper limit open here, because the real one depends on the offset
        // and is checked on first below.
        const int32_t p = checkPosition(ctx, positions->data[i], INT32_MAX, QUILLET_SITE("positions"));
        const int32_t first = p + offset;
        // first + 1 must be a sample too, so first runs to the length - 1.
        checkIndex(ctx, first, 1, nt - 1, QUILLET_SITE("t"));
        checkIndex(ctx, first, 1, nx - 1, QUILLET_SITE("x"));
        // For position 4 and offset -1, first is 3 and the samples gathered are 3 and 4; with
        // offset 0 they are 4 and 5.
        tFirst->data[i] = t->data[first - 1];
        tSecond->data[i] = t->data[first];
        xFirst->data[i] = x->data[first - 1];
        xSecond->data[i] = x->data[first];
    }
    const CallContext linterpCtx = childContext(ctx, QUILLET_SITE("linterp"));
    // The length of bound is not checked in this function; linterp compares it with the m gathered
    // samples.
    linterp(&linterpCtx, tFirst, tSecond, xFirst, xSecond, bound, instants);
    dynArrayFree(&xSecond);
    dynArrayFree(&xFirst);
    dynArrayFree(&tSecond);
    dynArrayFree(&tFirst);
    qrt_heapStackLeave();
}

}  // namespace quillet
