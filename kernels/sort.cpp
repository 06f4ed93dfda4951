#include "kernels/sort.h"

#include <cstring>

#include "gateway/host_math.h"
#include "gateway/runtime_checks.h"

namespace quillet {
namespace {

constexpr int32_t kBlock = 256;

// Every comparison of the sort: the left element stays first unless it is
// strictly beyond the right one, which is what keeps equal values in order.
template <SortDirection D>
inline bool inOrder(double left, double right) {
    if constexpr (D == SortDirection::Ascend) {
        return left <= right;
    } else {
        return left >= right;
    }
}

// Compare-exchange of neighbours a and a + 1, swapping only a strictly
// out-of-order pair.
template <SortDirection D>
inline void exchange(double* v, int32_t* p, int32_t a) {
    const double va = v[a], vb = v[a + 1];
    const int32_t pa = p[a], pb = p[a + 1];
    const bool keep = inOrder<D>(va, vb);
    v[a] = keep ? va : vb;
    v[a + 1] = keep ? vb : va;
    p[a] = keep ? pa : pb;
    p[a + 1] = keep ? pb : pa;
}

// Odd-even transposition network for four values: it only exchanges
// neighbours, so two equal values never pass each other.
template <SortDirection D>
inline void sortGroupOfFour(double* v, int32_t* p) {
    exchange<D>(v, p, 0);
    exchange<D>(v, p, 2);
    exchange<D>(v, p, 1);
    exchange<D>(v, p, 0);
    exchange<D>(v, p, 2);
    exchange<D>(v, p, 1);
}

// The last one to three values, by direct comparisons of neighbours.
template <SortDirection D>
inline void sortShortGroup(double* v, int32_t* p, int32_t count) {
    if (count == 2) {
        exchange<D>(v, p, 0);
    } else if (count == 3) {
        exchange<D>(v, p, 0);
        exchange<D>(v, p, 1);
        exchange<D>(v, p, 0);
    }
}

// Merges the sorted runs l (nl values) and r (nr values) into out; the
// comparison picks without a branch so random data costs no mispredictions.
template <SortDirection D>
inline void mergeInto(const double* lv, const int32_t* li, int32_t nl, const double* rv, const int32_t* ri,
                      int32_t nr, double* ov, int32_t* oi) {
    int32_t i = 0, j = 0, k = 0;
    while (i < nl && j < nr) {
        const double a = lv[i], b = rv[j];
        const bool left = inOrder<D>(a, b);
        ov[k] = left ? a : b;
        oi[k] = left ? li[i] : ri[j];
        i += left;
        j += !left;
        ++k;
    }
    std::memcpy(ov + k, lv + i, static_cast<size_t>(nl - i) * sizeof(double));
    std::memcpy(oi + k, li + i, static_cast<size_t>(nl - i) * sizeof(int32_t));
    std::memcpy(ov + k + (nl - i), rv + j, static_cast<size_t>(nr - j) * sizeof(double));
    std::memcpy(oi + k + (nl - i), ri + j, static_cast<size_t>(nr - j) * sizeof(int32_t));
}

// Merges the neighbouring runs v[0, nl) and v[nl, nl + nr) in place. The left
// run is staged in the work vectors; the right run is read where it lies,
// which is safe because the output never overtakes it, and what is left of
// it at the end is already in place.
template <SortDirection D>
void mergeRuns(double* v, int32_t* p, int32_t nl, int32_t nr, double* wv, int32_t* wi) {
    if (nr == 0 || inOrder<D>(v[nl - 1], v[nl])) return;  // already one run
    std::memcpy(wv, v, static_cast<size_t>(nl) * sizeof(double));
    std::memcpy(wi, p, static_cast<size_t>(nl) * sizeof(int32_t));
    const double* rv = v + nl;
    const int32_t* ri = p + nl;
    int32_t i = 0, j = 0, k = 0;
    while (i < nl && j < nr) {
        const double a = wv[i], b = rv[j];
        const bool left = inOrder<D>(a, b);
        v[k] = left ? a : b;
        p[k] = left ? wi[i] : ri[j];
        i += left;
        j += !left;
        ++k;
    }
    std::memcpy(v + k, wv + i, static_cast<size_t>(nl - i) * sizeof(double));
    std::memcpy(p + k, wi + i, static_cast<size_t>(nl - i) * sizeof(int32_t));
}

// Sorts 256 values made of sorted runs of 4 by merging runs of 4, 8, ..., 128
// into runs of twice the length, back and forth between the block and
// fixed staging buffers; the six passes end in the block.
template <SortDirection D>
void mergePow2Block(double* v, int32_t* p) {
    double stageValues[kBlock];
    int32_t stageIdx[kBlock];
    double* srcV = v;
    int32_t* srcP = p;
    double* dstV = stageValues;
    int32_t* dstP = stageIdx;
    for (int32_t run = 4; run < kBlock; run *= 2) {
        for (int32_t start = 0; start < kBlock; start += 2 * run)
            mergeInto<D>(srcV + start, srcP + start, run, srcV + start + run, srcP + start + run, run,
                         dstV + start, dstP + start);
        double* tv = srcV;
        srcV = dstV;
        dstV = tv;
        int32_t* tp = srcP;
        srcP = dstP;
        dstP = tp;
    }
}

// Bottom-up merge of `count` values made of sorted runs of `run` values from
// the front and a shorter sorted tail. In each pass an odd last full run is
// first merged with the tail, then neighbouring full runs pairwise; a single
// full run left is merged with the tail.
template <SortDirection D>
void mergeBlock(double* v, int32_t* p, int32_t count, int32_t run, double* wv, int32_t* wi) {
    int32_t full = count / run;
    int32_t tail = count - full * run;
    while (full > 1) {
        if (full % 2 != 0) {
            const int32_t last = (full - 1) * run;
            mergeRuns<D>(v + last, p + last, run, tail, wv, wi);
            tail += run;
            --full;
        }
        for (int32_t pair = 0; pair < full; pair += 2)
            mergeRuns<D>(v + pair * run, p + pair * run, run, run, wv, wi);
        full /= 2;
        run *= 2;
    }
    if (full == 1) mergeRuns<D>(v, p, run, tail, wv, wi);
}

// Sorts the n values of w into x with their positions in idx; w and wi are
// then the merge scratch.
template <SortDirection D>
void sortIdx(int32_t n, double* w, int32_t* wi, double* x, int32_t* idx) {
    // NaNs go to the tail from the back; the other values are sorted in
    // groups of four and written to the front.
    int32_t front = 0;
    int32_t nanCount = 0;
    double groupValues[4];
    int32_t groupIdx[4];
    int32_t grouped = 0;
    for (int32_t k = 0; k < n; ++k) {
        const double value = w[k];
        if (hm::isNaN(value)) {
            ++nanCount;
            x[n - nanCount] = value;
            idx[n - nanCount] = k + 1;
            continue;
        }
        groupValues[grouped] = value;
        groupIdx[grouped] = k + 1;
        if (++grouped == 4) {
            sortGroupOfFour<D>(groupValues, groupIdx);
            std::memcpy(x + front, groupValues, sizeof groupValues);
            std::memcpy(idx + front, groupIdx, sizeof groupIdx);
            front += 4;
            grouped = 0;
        }
    }
    sortShortGroup<D>(groupValues, groupIdx, grouped);
    std::memcpy(x + front, groupValues, static_cast<size_t>(grouped) * sizeof(double));
    std::memcpy(idx + front, groupIdx, static_cast<size_t>(grouped) * sizeof(int32_t));

    // The NaNs stand in reverse input order: turn them round.
    for (int32_t lo = n - nanCount, hi = n - 1; lo < hi; ++lo, --hi) {
        const double tv = x[lo];
        x[lo] = x[hi];
        x[hi] = tv;
        const int32_t ti = idx[lo];
        idx[lo] = idx[hi];
        idx[hi] = ti;
    }

    const int32_t m = n - nanCount;
    if (m >= 2) {
        if (n > kBlock - 1) {
            const int32_t blocks = m / kBlock;
            for (int32_t b = 0; b < blocks; ++b) mergePow2Block<D>(x + b * kBlock, idx + b * kBlock);
            const int32_t done = blocks * kBlock;
            mergeBlock<D>(x + done, idx + done, m - done, 4, w, wi);
            mergeBlock<D>(x, idx, m, kBlock, w, wi);
        } else {
            mergeBlock<D>(x, idx, m, 4, w, wi);
        }
    }

    // Descending order puts the NaNs first, still in input order.
    if (D == SortDirection::Descend && nanCount > 0 && m > 0) {
        std::memcpy(w, x + m, static_cast<size_t>(nanCount) * sizeof(double));
        std::memcpy(wi, idx + m, static_cast<size_t>(nanCount) * sizeof(int32_t));
        std::memmove(x + nanCount, x, static_cast<size_t>(m) * sizeof(double));
        std::memmove(idx + nanCount, idx, static_cast<size_t>(m) * sizeof(int32_t));
        std::memcpy(x, w, static_cast<size_t>(nanCount) * sizeof(double));
        std::memcpy(idx, wi, static_cast<size_t>(nanCount) * sizeof(int32_t));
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
    DynArray<double>* workValues = nullptr;
    DynArray<int32_t>* workIdx = nullptr;
    dynArrayInit(ctx, &workValues, 1, true);
    dynArrayInit(ctx, &workIdx, 1, true);
    resizeColumn(ctx, workValues, n, QUILLET_SITE("workValues"));
    resizeColumn(ctx, workIdx, n, QUILLET_SITE("workIdx"));
    std::memcpy(workValues->data, x->data, static_cast<size_t>(n) * sizeof(double));
    if (direction == SortDirection::Ascend) {
        sortIdx<SortDirection::Ascend>(n, workValues->data, workIdx->data, x->data, idx->data);
    } else {
        sortIdx<SortDirection::Descend>(n, workValues->data, workIdx->data, x->data, idx->data);
    }
    dynArrayFree(&workIdx);
    dynArrayFree(&workValues);
    rt::heapStackLeave();
}

}  // namespace quillet
