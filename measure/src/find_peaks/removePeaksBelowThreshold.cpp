#include "runtime/host_math.h"
#include "runtime/runtime_checks.h"
#include "kernels/elementwise.h"
#include "kernels/null_assignment.h"
#include "kernels/set_ops.h"
#include "measure/src/find_peaks/find_peaks_steps.h"

namespace quillet {

void removePeaksBelowThreshold(const CallContext* ctx, DynArray<double>* yWork, DynArray<double>* locations,
                               double threshold, const DynArray<double>* posInfLocations,
                               DynArray<double>* peakLocations, DynArray<double>* peakValues) {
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
    const double* y = yWork->data;
    for (int32_t j = 0; j < count; ++j) {
        const auto at = static_cast<int32_t>(locations->data[j]);
        const double before = y[checkIndex(ctx, at - 1, 1, n, QUILLET_SITE("yWork")) - 1];
        const double after = y[checkIndex(ctx, at + 1, 1, n, QUILLET_SITE("yWork")) - 1];
        const double value = y[at - 1];
        const double rise = hm::fmin(value - before, value - after);
        belowThreshold->data[j] = threshold > rise;
    }
    const CallContext findCtx = childContext(ctx, QUILLET_SITE("find"));
    find(&findCtx, belowThreshold, deleted);
    const CallContext deleteCtx = childContext(ctx, QUILLET_SITE("nullAssignment"));
    nullAssignment(&deleteCtx, locations, deleted);
    dynArrayFree(&deleted);
    dynArrayFree(&belowThreshold);

    // yWork borrows X only when X holds no infinity, and then there is no
    // +Inf sample to give back.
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
        peakValues->data[k] = y[checkIndex(ctx, at, 1, n, QUILLET_SITE("yWork")) - 1];
    }

    qrt_heapStackLeave();
}

}  // namespace quillet
