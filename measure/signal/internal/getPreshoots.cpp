#include "measure/signal/internal/getPreshoots.h"

#include "measure/signal/internal/samplePositions.h"
#include "runtime/host_math.h"
#include "runtime/runtime_checks.h"

namespace quillet {
namespace {

// The largest instant of t(1..through), NaN ignored (-Inf for none), kept
// across transitions: their limits grow, so t is read once in all. A limit
// below the last one (positions out of order) starts the scan again.
struct RunningMax {
    int32_t through;
    double value;
};

// Four running maxima take turns, so that the scan is not one chain of
// comparisons; the value is only compared, so which of equal ones (0, -0)
// is kept does not matter.
double instantsMaxThrough(const DynArray<double>* t, RunningMax* running, int32_t through) {
    if (through < running->through) *running = RunningMax{0, -hm::infValue()};
    const double* v = t->data;
    double m0 = running->value, m1 = m0, m2 = m0, m3 = m0;
    int32_t j = running->through;
    for (; j + 4 <= through; j += 4) {
        m0 = v[j] > m0 ? v[j] : m0;
        m1 = v[j + 1] > m1 ? v[j + 1] : m1;
        m2 = v[j + 2] > m2 ? v[j + 2] : m2;
        m3 = v[j + 3] > m3 ? v[j + 3] : m3;
    }
    for (; j < through; ++j) m0 = v[j] > m0 ? v[j] : m0;
    m0 = m1 > m0 ? m1 : m0;
    m2 = m3 > m2 ? m3 : m2;
    running->value = m2 > m0 ? m2 : m0;
    running->through = through;
    return running->value;
}

}  // namespace

void getPreshoots(const CallContext* ctx, const DynArray<double>* x, const DynArray<double>* t, double upperLevel,
                  double lowerLevel, double upperStateBound, double lowerStateBound,
                  const DynArray<double>* durations, const DynArray<double>* polarity,
                  const DynArray<double>* preStateIndex, const DynArray<double>* postStateIndex,
                  ShootExtremes* preshoots) {
    const int32_t m = startShoots(ctx, durations, polarity, preStateIndex, postStateIndex, preshoots);
    if (m < 1) return;

    qrt_heapStackEnter();
    DynArray<double>* initialLevel = nullptr;
    DynArray<double>* initialBound = nullptr;
    DynArray<double>* leaveTime = nullptr;
    dynArrayInit(ctx, &initialLevel, 1, true);
    dynArrayInit(ctx, &initialBound, 1, true);
    dynArrayInit(ctx, &leaveTime, 1, true);

    // The instant the waveform leaves the band of its initial state, between
    // the last state sample p and p + 1.
    const ShootState initialState{lowerLevel, upperLevel, lowerStateBound, upperStateBound, preStateIndex, 0};
    shootReferences(ctx, x, t, polarity, initialState, initialLevel, initialBound, leaveTime);

    const double span = upperLevel - lowerLevel;
    const int32_t nt = numel(t);
    RunningMax running{0, -hm::infValue()};
    for (int32_t i = 0; i < m; ++i) {
        const double windowStart = leaveTime->data[i] - durations->data[i] * 3.0;
        const int32_t p = checkPosition(ctx, preStateIndex->data[i], nt, QUILLET_SITE("preStateIndex"));
        // s: the lowest k in 1..p with t(k) > windowStart, or p when none.
        int32_t s;
        if (i < 2) {
            s = firstInstantAfter(t, 1, p, windowStart);
        } else {
            // From the third transition on, a k before the previous
            // postStateIndex moves s up to it; such a k exists exactly when
            // the largest instant before it passes the test.
            const int32_t previousPost =
                checkPosition(ctx, postStateIndex->data[i - 1], nt, QUILLET_SITE("postStateIndex"));
            const int32_t before = hm::imin(previousPost - 1, p);
            s = instantsMaxThrough(t, &running, before) > windowStart
                    ? previousPost
                    : firstInstantAfter(t, previousPost, p, windowStart);
        }
        if (s == 0) s = p;
        setRegionExtremes(ctx, preshoots, i, x, t, s, p, initialLevel->data[i], span);
    }

    dynArrayFree(&leaveTime);
    dynArrayFree(&initialBound);
    dynArrayFree(&initialLevel);
    qrt_heapStackLeave();
}

}  // namespace quillet
