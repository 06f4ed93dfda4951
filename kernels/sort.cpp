#include "kernels/sort.h"

#include "gateway/host_math.h"
#include "gateway/runtime_checks.h"
#include "kernels/sorting/groups.h"
#include "kernels/sorting/merges.h"

namespace quillet {
namespace {

using namespace sorting;

// Sorts the n values of x with their positions into idx, through the entry
// buffers a and b of n entries each.
template <SortDirection D>
void sortIdx(int32_t n, double* x, int32_t* idx, Entry* a, Entry* b) {
    // NaNs go to the tail of a from the back, as their bits; the other
    // values are sorted by their keys in groups of sixteen as they come and
    // written to the front. Sixteen values in a row without a NaN form a
    // group straight from the input.
    int32_t front = 0;
    int32_t nanCount = 0;
    Group group;
    int32_t grouped = 0;
    for (int32_t k = 0; k < n;) {
        if (grouped == 0 && k <= n - kGroup) {
            if (groupFromInput<D>(x + k, k + 1, group)) {
                placeGroup(group, kGroup, a + front);
                front += kGroup;
                k += kGroup;
                continue;
            }
        }
        const double value = x[k];
        ++k;
        if (hm::isNaN(value)) {
            ++nanCount;
            putEntry(a + n - nanCount, bitsOf(value), k);
            continue;
        }
        addToGroup<D>(group, grouped, value, k);
        if (++grouped == kGroup) {
            placeGroup(group, kGroup, a + front);
            front += kGroup;
            grouped = 0;
        }
    }
    // The final, shorter group.
    placeGroup(group, grouped, a + front);

    const int32_t m = n - nanCount;
    if (m >= 2) {
        if (n > kBlock - 1) {
            const int32_t blocks = m / kBlock;
            for (int32_t k = 0; k < blocks; ++k) mergePow2Block(a + k * kBlock, kGroup);
            const int32_t done = blocks * kBlock;
            mergeBlock(a + done, m - done, kGroup, b);
            mergeBlock(a, m, kBlock, b);
        } else {
            mergeBlock(a, m, kGroup, b);
        }
    }

    // Ascending order puts the NaNs last, descending first; they stand in
    // reverse input order at the tail of a.
    const int32_t nanStart = D == SortDirection::Ascend ? m : 0;
    const int32_t valueStart = D == SortDirection::Ascend ? 0 : nanCount;
    for (int32_t k = 0; k < nanCount; ++k) {
        const Entry& nan = a[n - 1 - k];
        x[nanStart + k] = valueOfBits(nan.key);
        idx[nanStart + k] = nan.position;
    }
    for (int32_t k = 0; k < m; ++k) {
        x[valueStart + k] = valueOf<D>(a[k]);
        idx[valueStart + k] = a[k].position & kPositionBits;
    }
}

}  // namespace

void sort(const CallContext* ctx, DynArray<double>* x, SortDirection direction, DynArray<int32_t>* idx) {
    const int32_t n = numel(x);
    checkForLoopBound(ctx, n, QUILLET_SITE("sort"));
    resizeColumn(ctx, idx, n, QUILLET_SITE("idx"));
    if (n == 1) idx->data[0] = 1;
    if (n <= 1) return;

    rt::heapStackEnter();
    DynArray<SortEntry>* entries = nullptr;
    DynArray<SortEntry>* work = nullptr;
    dynArrayInit(ctx, &entries, 1, true);
    dynArrayInit(ctx, &work, 1, true);
    resizeColumn(ctx, entries, n, QUILLET_SITE("entries"));
    resizeColumn(ctx, work, n, QUILLET_SITE("work"));
    if (direction == SortDirection::Ascend) {
        sortIdx<SortDirection::Ascend>(n, x->data, idx->data, entries->data, work->data);
    } else {
        sortIdx<SortDirection::Descend>(n, x->data, idx->data, entries->data, work->data);
    }
    dynArrayFree(&work);
    dynArrayFree(&entries);
    rt::heapStackLeave();
}

}  // namespace quillet
