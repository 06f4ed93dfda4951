#include "kernels/sort.h"

#include "runtime/host_math.h"
#include "runtime/interrupt_poll.h"
#include "runtime/runtime_checks.h"
#include "kernels/dyn_array_for_write.h"
#include "kernels/sorting/groups.h"
#include "kernels/sorting/merges.h"

namespace quillet {
namespace {

using namespace sorting;

// Writes the m sorted values and their positions, element k being
// element(k) = {key, tagged position}, to x and idx from position `start`.
// The elements may be x and idx themselves, as keys and tagged positions
// from position 0: the walk from the back moves each value up only over
// what has been read.
template <SortDirection D, class Element>
void writeSorted(const CallContext* ctx, int32_t m, int32_t start, double* x, int32_t* idx, Element element) {
    for (int32_t k = m - 1; k >= 0; --k) {
        if ((k & (PollBlock - 1)) == 0) pollInterruptFlag(ctx);
        const auto [key, position] = element(k);
        x[start + k] = valueOf<D>(key, position);
        idx[start + k] = position & kPositionBits;
    }
}

struct KeyAndPosition {
    Key key;
    int32_t position;
};

template <SortDirection D>
void writeSorted(const CallContext* ctx, Lane sorted, int32_t m, int32_t start, double* x, int32_t* idx) {
    if (sorted.entries != nullptr) {
        writeSorted<D>(ctx, m, start, x, idx, [&](int32_t k) {
            return KeyAndPosition{sorted.entries[k].key, sorted.entries[k].position};
        });
    } else {
        writeSorted<D>(ctx, m, start, x, idx,
                       [&](int32_t k) { return KeyAndPosition{sorted.keys[k], sorted.positions[k]}; });
    }
}

// Sorts the n values of x with their positions into idx. The entry buffer a
// of n entries holds the groups and the NaNs; the merges run between a, a
// fixed staging buffer and x and idx themselves, which are read only while
// the groups are made.
template <SortDirection D>
void sortIdx(const CallContext* ctx, int32_t n, double* x, int32_t* idx, Entry* a) {
    // NaNs go to the tail of a from the back, as their bits; the other
    // values are sorted by their keys in groups of sixteen as they come and
    // written to the front. Sixteen values in a row without a NaN form a
    // group straight from the input.
    int32_t front = 0;
    int32_t nanCount = 0;
    Group group;
    int32_t grouped = 0;
    for (int32_t k = 0, nextPoll = PollBlock; k < n;) {
        if (k >= nextPoll) {
            pollInterruptFlag(ctx);
            nextPoll = k + PollBlock;
        }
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
    Entry stage[kBlock];
    Lane sorted = entryLane(a);
    if (m >= 2) {
        if (n > kBlock - 1) {
            const int32_t blocks = m / kBlock;
            for (int32_t k = 0; k < blocks; ++k) {
                if (k % (PollBlock / kBlock + 1) == 0) pollInterruptFlag(ctx);
                mergePow2Block(ctx, a + k * kBlock, kGroup);
            }
            pollInterruptFlag(ctx);
            const int32_t done = blocks * kBlock;
            const Lane tail = mergeBlock(ctx, entryLane(a + done), m - done, kGroup, entryLane(stage));
            if (tail.entries != a + done) std::memcpy(a + done, stage, static_cast<size_t>(m - done) * sizeof(Entry));
            sorted = mergeBlock(ctx, entryLane(a), m, kBlock, columnLane(reinterpret_cast<KeyCell*>(x), idx));
        } else {
            sorted = mergeBlock(ctx, entryLane(a), m, kGroup, entryLane(stage));
        }
    }

    // Ascending order puts the NaNs last, descending first; they stand in
    // reverse input order at the tail of a.
    writeSorted<D>(ctx, sorted, m, D == SortDirection::Ascend ? 0 : nanCount, x, idx);
    const int32_t nanStart = D == SortDirection::Ascend ? m : 0;
    for (int32_t k = 0; k < nanCount; ++k) {
        const Entry& nan = a[n - 1 - k];
        x[nanStart + k] = valueOfBits(nan.key);
        idx[nanStart + k] = nan.position;
    }
}

// Counts the neighbour pairs in order in blocks, so that the loop has no
// branch per element; stops at the first block with a pair out of order.
template <class InOrder>
bool allPairsInOrder(const double* x, int32_t n, InOrder inOrderPair) {
    constexpr int32_t kCheckBlock = 64;
    int32_t i = 0;
    for (; i + kCheckBlock < n; i += kCheckBlock) {
        int32_t ordered = 0;
        for (int32_t k = i; k < i + kCheckBlock; ++k) ordered += inOrderPair(x[k], x[k + 1]);
        if (ordered != kCheckBlock) return false;
    }
    for (; i + 1 < n; ++i)
        if (!inOrderPair(x[i], x[i + 1])) return false;
    return true;
}

bool inOrderOf(const double* x, int32_t n, SortDirection direction) {
    if (direction == SortDirection::Ascend) return allPairsInOrder(x, n, [](double a, double b) { return a <= b; });
    return allPairsInOrder(x, n, [](double a, double b) { return a >= b; });
}

}  // namespace

bool inSortedOrder(const DynArray<double>* x, SortDirection direction) {
    return inOrderOf(x->data, numel(x), direction);
}

void sort(const CallContext* ctx, DynArray<double>* x, SortDirection direction, DynArray<int32_t>* idx) {
    sort(ctx, x->data, numel(x), direction, idx);
}

void sort(const CallContext* ctx, double* x, int32_t n, SortDirection direction, DynArray<int32_t>* idx) {
    checkForLoopBound(ctx, n, QUILLET_SITE("sort"));
    resizeColumnForWrite(ctx, idx, n, QUILLET_SITE("idx"));
    if (n == 1 || inOrderOf(x, n, direction)) {
        for (int32_t i = 0; i < n; ++i) idx->data[i] = i + 1;
        return;
    }

    qrt_heapStackEnter();
    DynArray<SortEntry>* entries = nullptr;
    dynArrayInit(ctx, &entries, 1, true);
    resizeColumnForWrite(ctx, entries, n, QUILLET_SITE("entries"));  // the groups and NaNs fill it
    if (direction == SortDirection::Ascend) {
        sortIdx<SortDirection::Ascend>(ctx, n, x, idx->data, entries->data);
    } else {
        sortIdx<SortDirection::Descend>(ctx, n, x, idx->data, entries->data);
    }
    dynArrayFree(&entries);
    qrt_heapStackLeave();
}

}  // namespace quillet
