#include "measure/signal/internal/getSettling.h"

#include "measure/signal/internal/linterp.h"
#include "measure/signal/internal/polaritySelect.h"
#include "measure/signal/internal/samplePositions.h"
#include "measure/src/transition_values.h"
#include "runtime/host_math.h"
#include "runtime/runtime_checks.h"

namespace quillet {
namespace {

struct SettlingPoint {
    double instant;
    double value;
};

// linterp on one element, through one-element views on the stack.
double linterpScalar(const CallContext* ctx, double x1, double x2, double y1, double y2, double y) {
    int32_t one = 1;
    double result = 0.0;
    const DynArray<double> a1{&x1, &one, 1, 1, false};
    const DynArray<double> a2{&x2, &one, 1, 1, false};
    const DynArray<double> b1{&y1, &one, 1, 1, false};
    const DynArray<double> b2{&y2, &one, 1, 1, false};
    const DynArray<double> level{&y, &one, 1, 1, false};
    int32_t resultCount = 1;
    DynArray<double> out{&result, &resultCount, 1, 1, false};
    linterp(ctx, &a1, &a2, &b1, &b2, &level, &out);
    return result;
}

// The band edge crossed after the last sample of iStart..iEnd outside the
// band around `level`, and the waveform's value there; NaN when the last
// sample of the range is still outside.
SettlingPoint getSettlingPoint(const CallContext* ctx, const DynArray<double>* x, const DynArray<double>* t,
                               int32_t iStart, int32_t iEnd, double level, double range, double pctTol) {
    const double tol = (range * pctTol) / 100.0;
    const double* v = x->data;
    int32_t idx = 0;
    for (int32_t j = iEnd; j >= iStart; --j) {
        if (hm::abs(v[j - 1] - level) > tol) {
            idx = j;
            break;
        }
    }
    // No sample outside the band: the last one of an empty selection.
    if (idx == 0) checkIndex(ctx, 1, 1, 0, QUILLET_SITE("idx"));
    if (idx == iEnd) return SettlingPoint{hm::nanValue(), hm::nanValue()};
    const double devBefore = v[idx - 1] - level;
    const double devAfter = v[idx] - level;
    const double bandEdge = ((range * hm::sign(devBefore)) * pctTol) / 100.0;
    const CallContext linterpCtx = childContext(ctx, QUILLET_SITE("linterp"));
    const double instant = linterpScalar(&linterpCtx, t->data[idx - 1], t->data[idx], devBefore, devAfter, bandEdge);
    const double value = linterpScalar(&linterpCtx, v[idx - 1], v[idx], t->data[idx - 1], t->data[idx], instant);
    return SettlingPoint{instant, value};
}

}  // namespace

bool getSettling(const CallContext* ctx, const DynArray<double>* x, const DynArray<double>* t, double upperLevel,
                 double lowerLevel, double pctTol, double settlingSeekDuration, const DynArray<double>* polarity,
                 const DynArray<double>* midCrossTimes, const DynArray<double>* preStateIndex,
                 const DynArray<double>* postStateIndex, DynArray<double>* settlingTimes,
                 DynArray<double>* settlingValues, DynArray<double>* settlingInstants) {
    const int32_t m = numel(polarity);
    checkSizeEqual(ctx, m, numel(midCrossTimes), QUILLET_SITE("midCrossTimes"));
    checkSizeEqual(ctx, m, numel(preStateIndex), QUILLET_SITE("preStateIndex"));
    checkSizeEqual(ctx, m, numel(postStateIndex), QUILLET_SITE("postStateIndex"));
    checkForLoopBound(ctx, m, QUILLET_SITE("polarity"));
    const int32_t cols = m > 0 ? 1 : 0;
    resizeMatrix(ctx, settlingTimes, m, cols, QUILLET_SITE("settlingTimes"));
    resizeMatrix(ctx, settlingValues, m, cols, QUILLET_SITE("settlingValues"));
    resizeMatrix(ctx, settlingInstants, m, cols, QUILLET_SITE("settlingInstants"));
    if (m < 1) return true;

    qrt_heapStackEnter();
    DynArray<double>* finalLevel = nullptr;
    dynArrayInit(ctx, &finalLevel, 1, true);
    const CallContext selectCtx = childContext(ctx, QUILLET_SITE("polaritySelect"));
    polaritySelect(&selectCtx, polarity, upperLevel, lowerLevel, finalLevel);

    const double range = upperLevel - lowerLevel;
    const int32_t nx = numel(x);
    const int32_t nt = numel(t);
    const CallContext pointCtx = childContext(ctx, QUILLET_SITE("getSettlingPoint"));
    bool settleWindowComplete = true;
    for (int32_t i = 0; i < m; ++i) {
        const bool last = i == m - 1;
        const double seekEnd = settlingSeekDuration + midCrossTimes->data[i];
        // q may lie beyond t: then no instant follows the window.
        const int32_t q = checkPosition(ctx, postStateIndex->data[i], INT32_MAX, QUILLET_SITE("postStateIndex"));
        // k: the first sample later than the window's end. Before the last
        // transition it counts only up to the successor's last state sample,
        // so the search stops there.
        int32_t searchEnd = nt;
        if (!last)
            searchEnd = hm::imin(
                checkPosition(ctx, preStateIndex->data[i + 1], INT32_MAX, QUILLET_SITE("preStateIndex")), nt);
        const int32_t k = firstInstantAfter(t, q, searchEnd, seekEnd);
        if (last) settleWindowComplete = k != 0;
        SettlingPoint point{hm::nanValue(), hm::nanValue()};
        // Reached the final state before the window closes: t(q) <= seekEnd.
        if (k != 0 && !(t->data[q - 1] > seekEnd)) {
            const int32_t iStart = checkPosition(ctx, preStateIndex->data[i], nx, QUILLET_SITE("preStateIndex"));
            checkIndex(ctx, k, 1, nx, QUILLET_SITE("x"));
            point = getSettlingPoint(&pointCtx, x, t, iStart, k, finalLevel->data[i], range, pctTol);
        }
        settlingInstants->data[i] = point.instant;
        settlingValues->data[i] = point.value;
        settlingTimes->data[i] = transition_value::settlingTime(point.instant, midCrossTimes->data[i]);
    }

    dynArrayFree(&finalLevel);
    qrt_heapStackLeave();
    return settleWindowComplete;
}

}  // namespace quillet
