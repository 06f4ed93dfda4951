/*
 * Rearranges a column in place by a list of 1-based positions: element i of the result is the old
 * element idx(i), so idx = [3 1 2] turns [10 20 30] into [30 10 20].
 */
#include <cstring>

#include "runtime/interrupt_poll.h"
#include "runtime/runtime_checks.h"
#include "kernels/dyn_array_for_write.h"
#include "measure/src/find_peaks/find_peaks_steps.h"

namespace quillet {

void reorderByPositions(const CallContext* ctx, DynArray<double>* companion, const DynArray<int32_t>* idx) {
    const int32_t count = numel(idx);
    checkSizeEqual(ctx, numel(companion), count, QUILLET_SITE("companion"));
    qrt_heapStackEnter();
    // The old values are read from a copy, since a position may point at an element already
    // overwritten.
    DynArray<double>* before = nullptr;
    dynArrayInit(ctx, &before, 1, true);
    resizeColumnForWrite(ctx, before, count, QUILLET_SITE("before"));
    std::memcpy(before->data, companion->data, static_cast<size_t>(count) * sizeof(double));
    forEachBlock(ctx, 0, count, [&](int32_t start, int32_t end) {
        for (int32_t i = start; i < end; ++i)
            companion->data[i] = before->data[checkIndex(ctx, idx->data[i], 1, count, QUILLET_SITE("idx")) - 1];
    });
    dynArrayFree(&before);
    qrt_heapStackLeave();
}

}  // namespace quillet
