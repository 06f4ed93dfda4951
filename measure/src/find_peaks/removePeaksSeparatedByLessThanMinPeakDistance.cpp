#include <cstring>

#include "gateway/runtime_checks.h"
#include "kernels/null_assignment.h"
#include "kernels/sort.h"
#include "measure/src/find_peaks/find_peaks_steps.h"

namespace quillet {

// Peak i (in height order) marks every peak k with
// loc(i) - d <= loc(k) <= d + loc(i). The peaks arrive in ascending
// location order, and the sort's permutation gives each peak's place in that
// order, so the peaks inside those bounds are found by walking outwards from
// peak i's place there: the same marks as comparing against every peak.
// When loc(i) itself is outside its bounds (d negative or NaN) they hold no
// peak at all.
void removePeaksSeparatedByLessThanMinPeakDistance(const CallContext* ctx, DynArray<double>* peakValues,
                                                   DynArray<double>* peakLocations, double minPeakDistance) {
    const int32_t count = numel(peakLocations);
    if (count == 0 || minPeakDistance == 1.0) return;
    rt::heapStackEnter();
    DynArray<int32_t>* idx = nullptr;
    DynArray<double>* byLocation = nullptr;
    DynArray<bool>* markedByLocation = nullptr;
    DynArray<bool>* marked = nullptr;
    dynArrayInit(ctx, &idx, 1, true);
    dynArrayInit(ctx, &byLocation, 1, true);
    dynArrayInit(ctx, &markedByLocation, 1, true);
    dynArrayInit(ctx, &marked, 1, true);

    const CallContext sortCtx = childContext(ctx, QUILLET_SITE("sort"));
    sort(&sortCtx, peakValues, SortDirection::Descend, idx);
    // The locations in their ascending order stay in byLocation; peakLocations
    // takes the order of the heights.
    dynArrayCopy(ctx, byLocation, peakLocations, QUILLET_SITE("peakLocations"));
    const double* loc = byLocation->data;
    for (int32_t i = 0; i < count; ++i)
        peakLocations->data[i] = loc[checkIndex(ctx, idx->data[i], 1, count, QUILLET_SITE("idx")) - 1];

    resizeColumn(ctx, markedByLocation, count, QUILLET_SITE("markedByLocation"));
    bool* markedAt = markedByLocation->data;
    for (int32_t q = 0; q < count; ++q) markedAt[q] = false;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t p = idx->data[i] - 1;
        if (markedAt[p]) continue;
        const double at = peakLocations->data[i];  // loc[p]
        const double lo = at - minPeakDistance;
        const double hi = minPeakDistance + at;
        if (!(lo <= at && at <= hi)) continue;
        for (int32_t q = p + 1; q < count && loc[q] <= hi; ++q) markedAt[q] = true;
        for (int32_t q = p - 1; q >= 0 && loc[q] >= lo; --q) markedAt[q] = true;
    }

    resizeColumn(ctx, marked, count, QUILLET_SITE("marked"));
    for (int32_t i = 0; i < count; ++i) marked->data[i] = markedAt[idx->data[i] - 1];
    const CallContext valuesCtx = childContext(ctx, QUILLET_SITE("nullAssignment"));
    nullAssignment(&valuesCtx, peakValues, marked);
    const CallContext locationsCtx = childContext(ctx, QUILLET_SITE("nullAssignment"));
    nullAssignment(&locationsCtx, peakLocations, marked);

    dynArrayFree(&marked);
    dynArrayFree(&markedByLocation);
    dynArrayFree(&byLocation);
    dynArrayFree(&idx);
    rt::heapStackLeave();
}

}  // namespace quillet
