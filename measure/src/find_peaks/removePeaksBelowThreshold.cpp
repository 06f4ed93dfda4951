#include "runtime/host_math.h"
#include "runtime/interrupt_poll.h"
#include "runtime/runtime_checks.h"
#include "kernels/dyn_array_for_write.h"
#include "kernels/elementwise.h"
#include "kernels/null_assignment.h"
#include "kernels/set_ops.h"
#include "measure/src/find_peaks/find_peaks_steps.h"

namespace quillet {
namespace {

// Without a +Inf sample the steps come down to one pass: the union with no
// +Inf location is the remaining list itself (distinct integers are each a
// run of their own), and the kept candidates and their values
// are written straight to the results.
void keepRisingEnoughWithoutPosInf(const CallContext* ctx, const DynArray<double>* yWork,
                                   const DynArray<double>* locations, double threshold,
                                   DynArray<double>* peakLocations, DynArray<double>* peakValues) {
    const int32_t n = numel(yWork);
    const int32_t count = numel(locations);
    resizeColumnForWrite(ctx, peakLocations, count, QUILLET_SITE("peakLocations"));
    resizeColumnForWrite(ctx, peakValues, count, QUILLET_SITE("peakValues"));
    const double* y = yWork->data;
    const double* loc = locations->data;
    double* keptAt = peakLocations->data;
    double* keptValue = peakValues->data;
    int32_t kept = 0;
    for (int32_t j = 0; j < count; ++j) {
        if ((j & (PollBlock - 1)) == 0) pollInterruptFlag(ctx);
        const auto at = static_cast<int32_t>(loc[j]);
        const double before = y[checkIndex(ctx, at - 1, 1, n, QUILLET_SITE("yWork")) - 1];
        const double after = y[checkIndex(ctx, at + 1, 1, n, QUILLET_SITE("yWork")) - 1];
        const double value = y[at - 1];
        // fmin of the two rises, neither of which is NaN: a candidate rises
        // strictly from its predecessor and its successor is not above it.
        const double fromBefore = value - before;
        const double fromAfter = value - after;
        const double rise = fromAfter < fromBefore ? fromAfter : fromBefore;
        // Written every time, kept only when it rises enough: no branch.
        keptAt[kept] = loc[j];
        keptValue[kept] = value;
        kept += !(threshold > rise);
    }
    peakLocations->size[0] = kept;
    peakValues->size[0] = kept;
}

}  // namespace

void removePeaksBelowThreshold(const CallContext* ctx, const DynArray<double>* y, DynArray<double>* yWork,
                               DynArray<double>* locations, double threshold,
                               const DynArray<double>* posInfLocations, DynArray<double>* peakLocations,
                               DynArray<double>* peakValues) {
    if (numel(posInfLocations) == 0) {
        keepRisingEnoughWithoutPosInf(ctx, y, locations, threshold, peakLocations, peakValues);
        return;
    }
    // A +Inf sample exists only when the signal is the private copy yWork,
    // which the +Inf samples are given back to below.
    assertInvariant(ctx, y == yWork && yWork->ownsData, QUILLET_SITE("yWork"));
    qrt_heapStackEnter();
    DynArray<bool>* belowThreshold = nullptr;
    DynArray<int32_t>* deleted = nullptr;
    DynArray<int32_t>* fromRemaining = nullptr;
    DynArray<int32_t>* fromPosInf = nullptr;
    dynArrayInit(ctx, &belowThreshold, 1, true);
    dynArrayInit(ctx, &deleted, 1, true);
    dynArrayInit(ctx, &fromRemaining, 1, true);
    dynArrayInit(ctx, &fromPosInf, 1, true);

    const int32_t n = numel(yWork);
    const int32_t count = numel(locations);
    resizeColumn(ctx, belowThreshold, count, QUILLET_SITE("belowThreshold"));
    const double* signal = yWork->data;
    for (int32_t j = 0; j < count; ++j) {
        if ((j & (PollBlock - 1)) == 0) pollInterruptFlag(ctx);
        const auto at = static_cast<int32_t>(locations->data[j]);
        const double before = signal[checkIndex(ctx, at - 1, 1, n, QUILLET_SITE("yWork")) - 1];
        const double after = signal[checkIndex(ctx, at + 1, 1, n, QUILLET_SITE("yWork")) - 1];
        const double value = signal[at - 1];
        const double rise = hm::fmin(value - before, value - after);
        belowThreshold->data[j] = threshold > rise;
    }
    const CallContext findCtx = childContext(ctx, QUILLET_SITE("find"));
    find(&findCtx, belowThreshold, deleted);
    const CallContext deleteCtx = childContext(ctx, QUILLET_SITE("nullAssignment"));
    nullAssignment(&deleteCtx, locations, deleted);
    dynArrayFree(&deleted);
    dynArrayFree(&belowThreshold);

    const int32_t posInfCount = numel(posInfLocations);
    for (int32_t k = 0; k < posInfCount; ++k) {
        const auto at = static_cast<int32_t>(posInfLocations->data[k]);
        yWork->data[checkIndex(ctx, at, 1, n, QUILLET_SITE("yWork")) - 1] = hm::infValue();
    }

    const CallContext unionCtx = childContext(ctx, QUILLET_SITE("union"));
    setUnion(&unionCtx, locations, posInfLocations, peakLocations, fromRemaining, fromPosInf);
    dynArrayFree(&fromPosInf);
    dynArrayFree(&fromRemaining);
    const int32_t peakCount = numel(peakLocations);
    resizeColumn(ctx, peakValues, peakCount, QUILLET_SITE("peakValues"));
    for (int32_t k = 0; k < peakCount; ++k) {
        const auto at = static_cast<int32_t>(peakLocations->data[k]);
        peakValues->data[k] = signal[checkIndex(ctx, at, 1, n, QUILLET_SITE("yWork")) - 1];
    }

    qrt_heapStackLeave();
}

}  // namespace quillet
