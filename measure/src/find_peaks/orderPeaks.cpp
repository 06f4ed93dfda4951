#include <cstring>

#include "runtime/runtime_checks.h"
#include "kernels/sort.h"
#include "measure/src/find_peaks/find_peaks_steps.h"

namespace quillet {

void orderPeaks(const CallContext* ctx, DynArray<double>* peakValues, DynArray<double>* peakLocations,
                const char sortOrder[7]) {
    if (numel(peakLocations) == 0) return;
    // Peaks already in the chosen order stay as they are: a stable sort of
    // them gives the identity permutation.
    const bool byHeight = std::memcmp(sortOrder, "descend", 7) == 0;
    if (byHeight ? inSortedOrder(peakValues, SortDirection::Descend)
                 : inSortedOrder(peakLocations, SortDirection::Ascend))
        return;
    qrt_heapStackEnter();
    DynArray<int32_t>* idx = nullptr;
    dynArrayInit(ctx, &idx, 1, true);
    const CallContext sortCtx = childContext(ctx, QUILLET_SITE("sort"));
    if (byHeight) {
        sort(&sortCtx, peakValues, SortDirection::Descend, idx);
        reorderByPositions(ctx, peakLocations, idx);
    } else {
        sort(&sortCtx, peakLocations, SortDirection::Ascend, idx);
        reorderByPositions(ctx, peakValues, idx);
    }
    dynArrayFree(&idx);
    qrt_heapStackLeave();
}

}  // namespace quillet
