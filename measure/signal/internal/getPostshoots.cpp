/*
 * Chooses the region after each transition and has setRegionExtremes record its extremes.
 * Transitions with a successor go through the loop, where the successor limits the region. The
 * last one is handled after it, because only the data can limit its region and its search also
 * decides the return value.
 */
#include "measure/signal/internal/getPostshoots.h"

#include "measure/signal/internal/samplePositions.h"
#include "runtime/host_math.h"
#include "runtime/runtime_checks.h"

namespace quillet {

bool getPostshoots(const CallContext* ctx, const DynArray<double>* x, const DynArray<double>* t, double upperLevel,
                   double lowerLevel, double upperStateBound, double lowerStateBound,
                   const DynArray<double>* durations, const DynArray<double>* polarity,
                   const DynArray<double>* preStateIndex, const DynArray<double>* postStateIndex,
                   ShootExtremes* postshoots) {
    const int32_t m = startShoots(ctx, durations, polarity, preStateIndex, postStateIndex, postshoots);
    if (m < 1) return true;

    // The return for m < 1 comes before this call, so it has no matching leave to make.
    qrt_heapStackEnter();
    DynArray<double>* finalLevel = nullptr;
    DynArray<double>* finalBound = nullptr;
    DynArray<double>* enterTime = nullptr;
    dynArrayInit(ctx, &finalLevel, 1, true);
    dynArrayInit(ctx, &finalBound, 1, true);
    dynArrayInit(ctx, &enterTime, 1, true);

    // The instant the waveform enters the band of its final state, between
    // q - 1 and the first state sample q.
    const ShootState finalState{upperLevel, lowerLevel, upperStateBound, lowerStateBound, postStateIndex, -1};
    shootReferences(ctx, x, t, polarity, finalState, finalLevel, finalBound, enterTime);

    const double span = upperLevel - lowerLevel;
    const int32_t nt = numel(t);
    for (int32_t i = 0; i < m - 1; ++i) {
        const double windowEnd = durations->data[i] * 3.0 + enterTime->data[i];
        const int32_t q = checkPosition(ctx, postStateIndex->data[i], nt, QUILLET_SITE("postStateIndex"));
        // nextPre may lie beyond t, unlike q, so only the search limit is cut to nt.
        const int32_t nextPre = checkPosition(ctx, preStateIndex->data[i + 1], INT32_MAX, QUILLET_SITE("preStateIndex"));
        // A first later instant beyond the successor's last state sample
        // ends the region there just as none at all does, so the search
        // stops at that sample.
        const int32_t k = firstInstantAfter(t, q, hm::imin(nextPre, nt), windowEnd);
        // With q = 20 and nextPre = 40, a first later instant at k = 31 ends the region at 30, and
        // k = 0 ends it at 39. If k equals q, e is not lowered and the region keeps its one
        // sample.
        int32_t e = k != 0 ? k : nextPre;
        if (e > q) --e;
        setRegionExtremes(ctx, postshoots, i, x, t, q, e, finalLevel->data[i], span);
    }
    const double windowEnd = durations->data[m - 1] * 3.0 + enterTime->data[m - 1];
    const int32_t q = checkPosition(ctx, postStateIndex->data[m - 1], nt, QUILLET_SITE("postStateIndex"));
    const int32_t k = firstInstantAfter(t, q, nt, windowEnd);
    const bool postWindowComplete = k != 0;
    // Without a later instant the region ends at the length of x, not of t. Otherwise it stops
    // just before k, or at q itself when k is q.
    int32_t e = numel(x);
    if (postWindowComplete) e = k > q ? k - 1 : k;
    setRegionExtremes(ctx, postshoots, m - 1, x, t, q, e, finalLevel->data[m - 1], span);

    dynArrayFree(&enterTime);
    dynArrayFree(&finalBound);
    dynArrayFree(&finalLevel);
    qrt_heapStackLeave();
    return postWindowComplete;
}

}  // namespace quillet
