#include <cstring>

#include "runtime/runtime_checks.h"
#include "kernels/sort.h"
#include "measure/src/find_peaks/find_peaks_steps.h"

namespace quillet {

void orderPeaks(const CallContext* ctx, DynArray<double>* peakValues, DynArray<double>* peakLocations,
                const char sortOrder[7]) {
    // The steps before keep the peaks in ascending location order (the
    // scans and the union ascend, the distance step keeps their order), so
    // the stable sort by location gives the identity permutation; so does
    // the sort by height of peaks already in height order.
    if (std::memcmp(sortOrder, "descend", 7) != 0 || inSortedOrder(peakValues, SortDirection::Descend)) return;
    qrt_heapStackEnter();
    DynArray<int32_t>* idx = nullptr;
    dynArrayInit(ctx, &idx, 1, true);
    const CallContext sortCtx = childContext(ctx, QUILLET_SITE("sort"));
    sort(&sortCtx, peakValues, SortDirection::Descend, idx);
    reorderByPositions(ctx, peakLocations, idx);
    dynArrayFree(&idx);
    qrt_heapStackLeave();
}

}  // namespace quillet
