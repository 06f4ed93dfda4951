#include "runtime/runtime_checks.h"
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
//
// The locations are put in height order and the marked ones deleted in one
// gather, which writes only the survivors: the same list as reordering all
// of them and deleting by the mask.
void removePeaksSeparatedByLessThanMinPeakDistance(const CallContext* ctx, DynArray<double>* peakValues,
                                                   DynArray<double>* peakLocations, double minPeakDistance) {
    const int32_t count = numel(peakLocations);
    if (count == 0 || minPeakDistance == 1.0) return;
    qrt_heapStackEnter();
    DynArray<int32_t>* idx = nullptr;
    DynArray<bool>* markedByLocation = nullptr;
    DynArray<bool>* marked = nullptr;
    DynArray<double>* survivingLocations = nullptr;
    dynArrayInit(ctx, &idx, 1, true);
    dynArrayInit(ctx, &markedByLocation, 1, true);
    dynArrayInit(ctx, &marked, 1, true);
    dynArrayInit(ctx, &survivingLocations, 1, true);

    const CallContext sortCtx = childContext(ctx, QUILLET_SITE("sort"));
    sort(&sortCtx, peakValues, SortDirection::Descend, idx);

    const double* loc = peakLocations->data;  // still ascending
    resizeColumn(ctx, markedByLocation, count, QUILLET_SITE("markedByLocation"));  // all false when fresh
    bool* markedAt = markedByLocation->data;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t p = checkIndex(ctx, idx->data[i], 1, count, QUILLET_SITE("idx")) - 1;
        if (markedAt[p]) continue;
        const double lo = loc[p] - minPeakDistance;
        const double hi = minPeakDistance + loc[p];
        if (!(lo <= loc[p] && loc[p] <= hi)) continue;
        for (int32_t q = p + 1; q < count && loc[q] <= hi; ++q) markedAt[q] = true;
        for (int32_t q = p - 1; q >= 0 && loc[q] >= lo; --q) markedAt[q] = true;
    }

    resizeColumn(ctx, marked, count, QUILLET_SITE("marked"));
    int32_t survivors = 0;
    for (int32_t i = 0; i < count; ++i) {
        marked->data[i] = markedAt[idx->data[i] - 1];
        survivors += !marked->data[i];
    }
    resizeColumn(ctx, survivingLocations, survivors, QUILLET_SITE("survivingLocations"));
    for (int32_t i = 0, k = 0; i < count; ++i)
        if (!marked->data[i]) survivingLocations->data[k++] = loc[idx->data[i] - 1];
    const CallContext valuesCtx = childContext(ctx, QUILLET_SITE("nullAssignment"));
    nullAssignment(&valuesCtx, peakValues, marked);
    const CallContext copyCtx = childContext(ctx, QUILLET_SITE("peakLocations"));
    dynArrayCopy(&copyCtx, peakLocations, survivingLocations, QUILLET_SITE("peakLocations"));

    dynArrayFree(&survivingLocations);
    dynArrayFree(&marked);
    dynArrayFree(&markedByLocation);
    dynArrayFree(&idx);
    qrt_heapStackLeave();
}

}  // namespace quillet
