#include "kernels/sort.h"

#include <algorithm>
#include <cstring>

#include "gateway/host_math.h"
#include "gateway/runtime_checks.h"

namespace quillet {
namespace {

constexpr int32_t kBlock = 256;
// Runs up to this many values are merged span by span, which keeps a span
// and its copy (12 bytes a value each) within a core's cache.
constexpr int32_t kCacheSpan = 16384;
// Merges of at least this many values are split in two halves that run side
// by side.
constexpr ptrdiff_t kSplitMerge = 64;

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

// Sorts a group of up to four values straight into place by stable ranks:
// each pair (a before b in input order) is compared once, a fixed set of
// comparisons, and the element that comes later in the stable order (b when
// the two are in order, else a) gains one. The ranks of a group are then
// distinct, equal values keep their input order, and no comparison waits
// for another.
template <SortDirection D>
inline void rankPair(double va, double vb, int32_t& ra, int32_t& rb) {
    const bool before = inOrder<D>(va, vb);
    rb += before;
    ra += !before;
}

template <SortDirection D>
inline void placeGroupOfFour(const double* v, const int32_t* p, double* x, int32_t* idx) {
    int32_t r0 = 0, r1 = 0, r2 = 0, r3 = 0;
    rankPair<D>(v[0], v[1], r0, r1);
    rankPair<D>(v[0], v[2], r0, r2);
    rankPair<D>(v[0], v[3], r0, r3);
    rankPair<D>(v[1], v[2], r1, r2);
    rankPair<D>(v[1], v[3], r1, r3);
    rankPair<D>(v[2], v[3], r2, r3);
    x[r0] = v[0];
    x[r1] = v[1];
    x[r2] = v[2];
    x[r3] = v[3];
    idx[r0] = p[0];
    idx[r1] = p[1];
    idx[r2] = p[2];
    idx[r3] = p[3];
}

// The final group of one to three values, the same way.
template <SortDirection D>
inline void placeShortGroup(const double* v, const int32_t* p, int32_t count, double* x, int32_t* idx) {
    int32_t rank[3] = {0, 0, 0};
    for (int32_t a = 0; a < count; ++a)
        for (int32_t b = a + 1; b < count; ++b) rankPair<D>(v[a], v[b], rank[a], rank[b]);
    for (int32_t a = 0; a < count; ++a) {
        x[rank[a]] = v[a];
        idx[rank[a]] = p[a];
    }
}

// A pair of buffers, values and positions, that merges read from or write to.
struct Lane {
    double* v;
    int32_t* p;
};

void copyLane(Lane src, int32_t count, Lane dst) {
    std::memcpy(dst.v, src.v, static_cast<size_t>(count) * sizeof(double));
    std::memcpy(dst.p, src.p, static_cast<size_t>(count) * sizeof(int32_t));
}

Lane offset(Lane lane, int32_t by) { return {lane.v + by, lane.p + by}; }

// Offset a when `first`, else b, by arithmetic: a ternary here may become a
// branch, which random data mispredicts half the time.
inline ptrdiff_t pick(bool first, ptrdiff_t a, ptrdiff_t b) { return b + (a - b) * static_cast<ptrdiff_t>(first); }

// One step from the front of a merge of candidates at offsets l and r of
// the source: writes whichever comes first (the left one when they are in
// order) with its position, and moves past it.
template <SortDirection D>
inline void frontStep(ptrdiff_t& l, ptrdiff_t& r, const double* sv, const int32_t* sp, double* ov, int32_t* op) {
    const bool left = inOrder<D>(sv[l], sv[r]);
    const ptrdiff_t taken = pick(left, l, r);
    *ov = sv[taken];
    *op = sp[taken];
    l += left;
    r += !left;
}

// One step from the back: writes whichever comes last (the right one when
// they are in order) and moves before it.
template <SortDirection D>
inline void backStep(ptrdiff_t& l, ptrdiff_t& r, const double* sv, const int32_t* sp, double* ov, int32_t* op) {
    const bool right = inOrder<D>(sv[l], sv[r]);
    const ptrdiff_t taken = pick(right, r, l);
    *ov = sv[taken];
    *op = sp[taken];
    r -= right;
    l -= !right;
}

// Stable merge of the sorted ranges src[l, le] and src[r, re] into
// dst[front, back]: the next element comes from the left range whenever it
// is in order with the right one. The merge runs from both ends at once,
// which gives the same result with two independent chains of comparisons:
// the front takes whichever comes first, the back whichever comes last (the
// right one when they are in order). For as many steps as the shorter range
// has elements neither end can run out of either range, so those steps test
// no bound; then both ends go on with bounds until one range is used up
// between them, and the rest of the other fills the gap in order.
template <SortDirection D>
void mergeRange(const double* sv, const int32_t* sp, ptrdiff_t l, ptrdiff_t le, ptrdiff_t r, ptrdiff_t re,
                Lane dst, ptrdiff_t front, ptrdiff_t back) {
    const ptrdiff_t left = le - l + 1, right = re - r + 1;
    const ptrdiff_t steps = left < right ? left : right;
    for (ptrdiff_t k = 0; k < steps; ++k) {
        frontStep<D>(l, r, sv, sp, dst.v + front + k, dst.p + front + k);
        backStep<D>(le, re, sv, sp, dst.v + back - k, dst.p + back - k);
    }
    front += steps;
    back -= steps;
    while (l <= le && r <= re) {
        frontStep<D>(l, r, sv, sp, dst.v + front, dst.p + front);
        ++front;
        if (l > le || r > re) break;
        backStep<D>(le, re, sv, sp, dst.v + back, dst.p + back);
        --back;
    }
    for (; l <= le; ++l, ++front) {
        dst.v[front] = sv[l];
        dst.p[front] = sp[l];
    }
    for (; r <= re; ++r, ++front) {
        dst.v[front] = sv[r];
        dst.p[front] = sp[r];
    }
}

// The number of left-run elements among the first `half` elements of the
// stable merge of lv[0, nl) and rv[0, nr): a binary search on the split,
// where a left element comes before a right one when they are in order.
template <SortDirection D>
ptrdiff_t leftShare(const double* lv, ptrdiff_t nl, const double* rv, ptrdiff_t nr, ptrdiff_t half) {
    ptrdiff_t lo = half > nr ? half - nr : 0;
    ptrdiff_t hi = half < nl ? half : nl;
    while (lo < hi) {
        const ptrdiff_t mid = lo + (hi - lo) / 2;
        if (inOrder<D>(lv[mid], rv[half - mid - 1])) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return lo;
}

// Stable merge of the runs src[0, nl) and src[nl, nl + nr) into dst. A long
// merge is split where its first half ends (the first half is the first i
// left and the first j right elements); the two halves, each from both
// ends, run side by side as four chains of comparisons for as long as none
// needs a bound, and each half is then completed on its own.
template <SortDirection D>
void mergeRuns(Lane src, int32_t nl, int32_t nr, Lane dst) {
    const double* sv = src.v;
    const int32_t* sp = src.p;
    if (nl == 0 || nr == 0 || inOrder<D>(sv[nl - 1], sv[nl])) {
        copyLane(src, nl + nr, dst);
        return;
    }
    const ptrdiff_t total = static_cast<ptrdiff_t>(nl) + nr;
    if (total < kSplitMerge) {
        mergeRange<D>(sv, sp, 0, nl - 1, nl, total - 1, dst, 0, total - 1);
        return;
    }
    const ptrdiff_t half = total / 2;
    const ptrdiff_t i = leftShare<D>(sv, nl, sv + nl, nr, half);
    const ptrdiff_t j = half - i;
    ptrdiff_t l1 = 0, le1 = i - 1, r1 = nl, re1 = nl + j - 1;
    ptrdiff_t l2 = i, le2 = nl - 1, r2 = nl + j, re2 = total - 1;
    const ptrdiff_t steps = std::min({i, j, nl - i, nr - j});
    double* v = dst.v;
    int32_t* p = dst.p;
    for (ptrdiff_t k = 0; k < steps; ++k) {
        frontStep<D>(l1, r1, sv, sp, v + k, p + k);
        backStep<D>(le1, re1, sv, sp, v + half - 1 - k, p + half - 1 - k);
        frontStep<D>(l2, r2, sv, sp, v + half + k, p + half + k);
        backStep<D>(le2, re2, sv, sp, v + total - 1 - k, p + total - 1 - k);
    }
    mergeRange<D>(sv, sp, l1, le1, r1, re1, dst, steps, half - 1 - steps);
    mergeRange<D>(sv, sp, l2, le2, r2, re2, dst, half + steps, total - 1 - steps);
}

// Two neighbouring pairs of equal runs, src[0, 2 run) and src[2 run, 4 run),
// merged side by side: four independent chains of comparisons.
template <SortDirection D>
void mergeTwoPairs(Lane src, int32_t run, Lane dst) {
    const double* sv = src.v;
    const int32_t* sp = src.p;
    if (inOrder<D>(sv[run - 1], sv[run]) || inOrder<D>(sv[3 * run - 1], sv[3 * run])) {
        mergeRuns<D>(src, run, run, dst);
        mergeRuns<D>(offset(src, 2 * run), run, run, offset(dst, 2 * run));
        return;
    }
    ptrdiff_t l1 = 0, r1 = run, le1 = run - 1, re1 = 2 * run - 1;
    ptrdiff_t l2 = 2 * run, r2 = 3 * run, le2 = 3 * run - 1, re2 = 4 * run - 1;
    double* v = dst.v;
    int32_t* p = dst.p;
    for (int32_t k = 0; k < run; ++k) {
        frontStep<D>(l1, r1, sv, sp, v + k, p + k);
        backStep<D>(le1, re1, sv, sp, v + 2 * run - 1 - k, p + 2 * run - 1 - k);
        frontStep<D>(l2, r2, sv, sp, v + 2 * run + k, p + 2 * run + k);
        backStep<D>(le2, re2, sv, sp, v + 4 * run - 1 - k, p + 4 * run - 1 - k);
    }
}

// Two runs of four merged by ranks: a left value goes after the right values
// strictly before it, a right value after the left values in order with it.
// Sixteen comparisons, none waiting for another.
template <SortDirection D>
inline void mergeFours(Lane src, Lane dst) {
    const double a0 = src.v[0], a1 = src.v[1], a2 = src.v[2], a3 = src.v[3];
    const double b0 = src.v[4], b1 = src.v[5], b2 = src.v[6], b3 = src.v[7];
    int32_t ra0 = 0, ra1 = 1, ra2 = 2, ra3 = 3;
    int32_t rb0 = 0, rb1 = 1, rb2 = 2, rb3 = 3;
    rankPair<D>(a0, b0, ra0, rb0);
    rankPair<D>(a0, b1, ra0, rb1);
    rankPair<D>(a0, b2, ra0, rb2);
    rankPair<D>(a0, b3, ra0, rb3);
    rankPair<D>(a1, b0, ra1, rb0);
    rankPair<D>(a1, b1, ra1, rb1);
    rankPair<D>(a1, b2, ra1, rb2);
    rankPair<D>(a1, b3, ra1, rb3);
    rankPair<D>(a2, b0, ra2, rb0);
    rankPair<D>(a2, b1, ra2, rb1);
    rankPair<D>(a2, b2, ra2, rb2);
    rankPair<D>(a2, b3, ra2, rb3);
    rankPair<D>(a3, b0, ra3, rb0);
    rankPair<D>(a3, b1, ra3, rb1);
    rankPair<D>(a3, b2, ra3, rb2);
    rankPair<D>(a3, b3, ra3, rb3);
    dst.v[ra0] = a0;
    dst.v[ra1] = a1;
    dst.v[ra2] = a2;
    dst.v[ra3] = a3;
    dst.v[rb0] = b0;
    dst.v[rb1] = b1;
    dst.v[rb2] = b2;
    dst.v[rb3] = b3;
    dst.p[ra0] = src.p[0];
    dst.p[ra1] = src.p[1];
    dst.p[ra2] = src.p[2];
    dst.p[ra3] = src.p[3];
    dst.p[rb0] = src.p[4];
    dst.p[rb1] = src.p[5];
    dst.p[rb2] = src.p[6];
    dst.p[rb3] = src.p[7];
}

// Merges the neighbouring pairs of runs of `run` values in src[0, count)
// into dst, two pairs at a time where it can.
template <SortDirection D>
void mergePairs(Lane src, int32_t count, int32_t run, Lane dst) {
    int32_t start = 0;
    if (run == 4) {
        for (; start + 8 <= count; start += 8) mergeFours<D>(offset(src, start), offset(dst, start));
        return;
    }
    for (; start + 4 * run <= count; start += 4 * run)
        mergeTwoPairs<D>(offset(src, start), run, offset(dst, start));
    for (; start + 2 * run <= count; start += 2 * run)
        mergeRuns<D>(offset(src, start), run, run, offset(dst, start));
}

// Sorts 256 values made of sorted runs of 4 by merging runs of 4, 8, ..., 128
// into runs of twice the length, back and forth between the block and
// fixed staging buffers; the six passes end in the block.
template <SortDirection D>
void mergePow2Block(Lane block) {
    double stageValues[kBlock];
    int32_t stageIdx[kBlock];
    Lane src = block;
    Lane dst{stageValues, stageIdx};
    for (int32_t run = 4; run < kBlock; run *= 2) {
        mergePairs<D>(src, kBlock, run, dst);
        const Lane done = dst;
        dst = src;
        src = done;
    }
}

// One pass of the bottom-up merge over `count` values made of full runs of
// `run` values and a shorter tail: an odd last full run is merged with the
// tail (the result is the new tail), then neighbouring full runs pairwise.
// Every element is written from src to dst.
template <SortDirection D>
void mergePass(Lane src, int32_t count, int32_t run, Lane dst) {
    const int32_t full = count / run;
    const int32_t tail = count - full * run;
    int32_t paired = full;
    if (full % 2 != 0) {
        paired = full - 1;
        mergeRuns<D>(offset(src, paired * run), run, tail, offset(dst, paired * run));
    } else {
        copyLane(offset(src, full * run), tail, offset(dst, full * run));
    }
    mergePairs<D>(src, paired * run, run, dst);
}

// Bottom-up merge of `count` values made of sorted runs of `run` values from
// the front and a shorter sorted tail, pass after pass while more than one
// full run is left; a single full run left is merged with the tail. The
// passes alternate between `data` and `work`; the result ends in `data`.
//
// The passes up to runs of kCacheSpan values are taken span by span, each
// span through all of them while it is in cache. That does the same merges:
// at those run lengths a span holds an even number of full runs, so the odd
// run and the tail of each pass lie in the part after the last whole span,
// which takes the same passes by itself.
template <SortDirection D>
void mergeBlock(Lane data, int32_t count, int32_t run, Lane work) {
    Lane src = data;
    Lane dst = work;
    bool swapped = false;
    int32_t span = run;
    while (span * 2 <= kCacheSpan) span *= 2;
    if (span > run && count >= 2 * span) {
        const int32_t whole = count / span * span;
        int32_t passes = 0;
        for (int32_t start = 0; start <= count - span; start += span) {
            Lane s = offset(src, start);
            Lane d = offset(dst, start);
            for (int32_t length = run; length < span; length *= 2) {
                mergePairs<D>(s, span, length, d);
                const Lane done = d;
                d = s;
                s = done;
            }
        }
        Lane s = offset(src, whole);
        Lane d = offset(dst, whole);
        for (int32_t length = run; length < span; length *= 2, ++passes) {
            mergePass<D>(s, count - whole, length, d);
            const Lane done = d;
            d = s;
            s = done;
        }
        if (passes % 2 != 0) {
            const Lane done = dst;
            dst = src;
            src = done;
            swapped = !swapped;
        }
        run = span;
    }
    for (; count / run > 1; run *= 2) {
        mergePass<D>(src, count, run, dst);
        const Lane done = dst;
        dst = src;
        src = done;
        swapped = !swapped;
    }
    if (count / run == 1 && count > run) {
        mergeRuns<D>(src, run, count - run, dst);
        src = dst;
        swapped = !swapped;
    }
    if (swapped) copyLane(src, count, data);
}

// Sorts the n values of w into x with their positions in idx; w and wi are
// then the merge scratch.
template <SortDirection D>
void sortIdx(int32_t n, double* w, int32_t* wi, double* x, int32_t* idx) {
    // NaNs go to the tail from the back; the other values are sorted in
    // groups of four as they come and written to the front.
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
            placeGroupOfFour<D>(groupValues, groupIdx, x + front, idx + front);
            front += 4;
            grouped = 0;
        }
    }
    // The final group of one to three values.
    placeShortGroup<D>(groupValues, groupIdx, grouped, x + front, idx + front);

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
            for (int32_t b = 0; b < blocks; ++b) mergePow2Block<D>({x + b * kBlock, idx + b * kBlock});
            const int32_t done = blocks * kBlock;
            mergeBlock<D>({x + done, idx + done}, m - done, 4, {w, wi});
            mergeBlock<D>({x, idx}, m, kBlock, {w, wi});
        } else {
            mergeBlock<D>({x, idx}, m, 4, {w, wi});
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
