#include "kernels/sort.h"

#include <algorithm>
#include <cstring>

#include "gateway/host_math.h"
#include "gateway/runtime_checks.h"

namespace quillet {
namespace {

constexpr int32_t kBlock = 256;
// Runs up to this many entries are merged span by span, which keeps a span
// and its copy (16 bytes an entry each) within a core's cache.
constexpr int32_t kCacheSpan = 16384;
// Merges of at least this many entries are split in two halves that run
// side by side.
constexpr ptrdiff_t kSplitMerge = 64;

// The merges order integer keys, not doubles: an integer comparison feeds
// the conditional moves of a merge step directly, and one key order serves
// both directions. The key of a non-NaN value is its bit pattern with the
// magnitude bits of negative values flipped, so that signed keys order as
// the values do; -0 takes the key of +0, so the two stay equal. Descending
// sorts the complemented keys ascending, which reverses the order and keeps
// ties as ties. The sign of a zero rides in the top bit of its position and
// comes back when the values are written out.
using Key = int64_t;
using Entry = SortEntry;

constexpr Key kMagnitudeBits = INT64_MAX;
constexpr int64_t kNegativeZeroBits = INT64_MIN;
constexpr int32_t kPositionBits = INT32_MAX;

inline int64_t bitsOf(double value) {
    int64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

inline double valueOfBits(int64_t bits) {
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The key of a non-NaN value. Adding +0 turns -0 into +0 and leaves every
// other value as it is.
template <SortDirection D>
inline Key keyOf(double value) {
    const int64_t bits = bitsOf(value + 0.0);
    const Key key = bits ^ ((bits >> 63) & kMagnitudeBits);
    return D == SortDirection::Ascend ? key : ~key;
}

// The 1-based position of a non-NaN value, tagged when the value is -0: only
// then do its bits differ from those of the value plus +0, in the sign bit.
inline int32_t positionOf(double value, int32_t position) {
    const auto changed = static_cast<uint64_t>(bitsOf(value) ^ bitsOf(value + 0.0));
    return position | static_cast<int32_t>(static_cast<uint32_t>(changed >> 32));
}

template <SortDirection D>
inline double valueOf(const Entry& entry) {
    const Key key = D == SortDirection::Ascend ? entry.key : ~entry.key;
    return valueOfBits(entry.position < 0 ? kNegativeZeroBits : key ^ ((key >> 63) & kMagnitudeBits));
}

// Every comparison of the sort: the left element stays first unless it is
// strictly beyond the right one, which is what keeps equal values in order.
inline bool inOrder(Key left, Key right) { return left <= right; }

// Sorts a group of up to four keys straight into place by stable ranks:
// each pair (a before b in input order) is compared once, a fixed set of
// comparisons, and the element that comes later in the stable order (b when
// the two are in order, else a) gains one. The ranks of a group are then
// distinct, equal values keep their input order, and no comparison waits
// for another.
inline void rankPair(Key a, Key b, int32_t& ra, int32_t& rb) {
    const bool before = inOrder(a, b);
    rb += before;
    ra += !before;
}

// Writes an entry; its spare field keeps the zero its buffer was allocated
// with.
inline void put(Entry* entry, Key key, int32_t position) {
    entry->key = key;
    entry->position = position;
}

inline void placeGroupOfFour(const Key* keys, const int32_t* positions, Entry* out) {
    // bij: element i (before j in input order) goes after element j.
    const int32_t b01 = !inOrder(keys[0], keys[1]), b02 = !inOrder(keys[0], keys[2]);
    const int32_t b03 = !inOrder(keys[0], keys[3]), b12 = !inOrder(keys[1], keys[2]);
    const int32_t b13 = !inOrder(keys[1], keys[3]), b23 = !inOrder(keys[2], keys[3]);
    put(out + b01 + b02 + b03, keys[0], positions[0]);
    put(out + 1 - b01 + b12 + b13, keys[1], positions[1]);
    put(out + 2 - b02 - b12 + b23, keys[2], positions[2]);
    put(out + 3 - b03 - b13 - b23, keys[3], positions[3]);
}

// The final group of one to three values, the same way.
inline void placeShortGroup(const Key* keys, const int32_t* positions, int32_t count, Entry* out) {
    int32_t rank[3] = {0, 0, 0};
    for (int32_t a = 0; a < count; ++a)
        for (int32_t b = a + 1; b < count; ++b) rankPair(keys[a], keys[b], rank[a], rank[b]);
    for (int32_t a = 0; a < count; ++a) put(out + rank[a], keys[a], positions[a]);
}

// One step of a merge from the front (the back), with candidates l and r of
// the left and the right run: writes whichever comes first (last) to `out`
// and moves past (before) it. When the two are in order the front takes the
// left one and the back the right one. The compiler turns selections like
// these into branches, which random data mispredicts half the time, so on
// x86-64 the comparison and its conditional moves are written out; other
// targets, and the sanitizer build, take the portable form.
template <bool Front>
inline void mergeStep(const Entry*& l, const Entry*& r, Entry* out) {
#if defined(__x86_64__) && !defined(QUILLET_PORTABLE_MERGE_STEP)
    const Key kl = l->key;
    const Entry* taken = Front ? r : l;
    const Entry* moved;
    if constexpr (Front) {
        asm("cmp %[kr], %[kl]\n\t"
            "cmovle %[l], %[taken]\n\t"
            "lea 16(%[l]), %[moved]\n\t"
            "cmovle %[moved], %[l]\n\t"
            "lea 16(%[r]), %[moved]\n\t"
            "cmovg %[moved], %[r]"
            : [taken] "+r"(taken), [l] "+r"(l), [r] "+r"(r), [moved] "=r"(moved)
            : [kl] "r"(kl), [kr] "m"(r->key)
            : "cc");
    } else {
        asm("cmp %[kr], %[kl]\n\t"
            "cmovle %[r], %[taken]\n\t"
            "lea -16(%[r]), %[moved]\n\t"
            "cmovle %[moved], %[r]\n\t"
            "lea -16(%[l]), %[moved]\n\t"
            "cmovg %[moved], %[l]"
            : [taken] "+r"(taken), [l] "+r"(l), [r] "+r"(r), [moved] "=r"(moved)
            : [kl] "r"(kl), [kr] "m"(r->key)
            : "cc");
    }
    std::memcpy(out, taken, sizeof(Entry));
#else
    const bool ordered = inOrder(l->key, r->key);
    if constexpr (Front) {
        *out = ordered ? *l : *r;
        l += ordered;
        r += !ordered;
    } else {
        *out = ordered ? *r : *l;
        r -= ordered;
        l -= !ordered;
    }
#endif
}
static_assert(sizeof(Entry) == 16, "mergeStep moves entries 16 bytes at a time");

// Stable merge of the sorted ranges src[l, le] and src[r, re] into
// dst[front, back]: the next element comes from the left range whenever it
// is in order with the right one. The merge runs from both ends at once,
// which gives the same result with two independent chains of comparisons:
// the front takes whichever comes first, the back whichever comes last (the
// right one when they are in order). For as many steps as the shorter range
// has elements neither end can run out of either range, so those steps test
// no bound; then both ends go on with bounds until one range is used up
// between them, and the rest of the other fills the gap in order.
void mergeRange(const Entry* src, ptrdiff_t l, ptrdiff_t le, ptrdiff_t r, ptrdiff_t re, Entry* dst, ptrdiff_t front,
                ptrdiff_t back) {
    const ptrdiff_t steps = std::min(le - l, re - r) + 1;
    const Entry *fl = src + l, *fr = src + r, *bl = src + le, *br = src + re;
    for (ptrdiff_t k = 0; k < steps; ++k) {
        mergeStep<true>(fl, fr, dst + front + k);
        mergeStep<false>(bl, br, dst + back - k);
    }
    l = fl - src;
    r = fr - src;
    le = bl - src;
    re = br - src;
    front += steps;
    back -= steps;
    while (l <= le && r <= re) {
        const bool left = inOrder(src[l].key, src[r].key);
        dst[front++] = left ? src[l++] : src[r++];
        if (l > le || r > re) break;
        const bool right = inOrder(src[le].key, src[re].key);
        dst[back--] = right ? src[re--] : src[le--];
    }
    for (; l <= le; ++l) dst[front++] = src[l];
    for (; r <= re; ++r) dst[front++] = src[r];
}

// The number of left-run elements among the first `half` elements of the
// stable merge of left[0, nl) and right[0, nr): a binary search on the
// split, where a left element comes before a right one when they are in
// order.
ptrdiff_t leftShare(const Entry* left, ptrdiff_t nl, const Entry* right, ptrdiff_t nr, ptrdiff_t half) {
    ptrdiff_t lo = half > nr ? half - nr : 0;
    ptrdiff_t hi = half < nl ? half : nl;
    while (lo < hi) {
        const ptrdiff_t mid = lo + (hi - lo) / 2;
        if (inOrder(left[mid].key, right[half - mid - 1].key)) {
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
void mergeRuns(const Entry* src, int32_t nl, int32_t nr, Entry* dst) {
    const ptrdiff_t total = static_cast<ptrdiff_t>(nl) + nr;
    if (nl == 0 || nr == 0 || inOrder(src[nl - 1].key, src[nl].key)) {
        std::memcpy(dst, src, static_cast<size_t>(total) * sizeof(Entry));
        return;
    }
    if (total < kSplitMerge) {
        mergeRange(src, 0, nl - 1, nl, total - 1, dst, 0, total - 1);
        return;
    }
    const ptrdiff_t half = total / 2;
    const ptrdiff_t i = leftShare(src, nl, src + nl, nr, half);
    const ptrdiff_t j = half - i;
    const ptrdiff_t steps = std::min({i, j, nl - i, nr - j});
    const Entry *l1 = src, *r1 = src + nl, *le1 = src + i - 1, *re1 = src + nl + j - 1;
    const Entry *l2 = src + i, *r2 = src + nl + j, *le2 = src + nl - 1, *re2 = src + total - 1;
    for (ptrdiff_t k = 0; k < steps; ++k) {
        mergeStep<true>(l1, r1, dst + k);
        mergeStep<false>(le1, re1, dst + half - 1 - k);
        mergeStep<true>(l2, r2, dst + half + k);
        mergeStep<false>(le2, re2, dst + total - 1 - k);
    }
    mergeRange(src, l1 - src, le1 - src, r1 - src, re1 - src, dst, steps, half - 1 - steps);
    mergeRange(src, l2 - src, le2 - src, r2 - src, re2 - src, dst, half + steps, total - 1 - steps);
}

// Two neighbouring pairs of equal runs, src[0, 2 run) and src[2 run, 4 run),
// merged side by side: four independent chains of comparisons.
void mergeTwoPairs(const Entry* src, int32_t run, Entry* dst) {
    if (inOrder(src[run - 1].key, src[run].key) || inOrder(src[3 * run - 1].key, src[3 * run].key)) {
        mergeRuns(src, run, run, dst);
        mergeRuns(src + 2 * run, run, run, dst + 2 * run);
        return;
    }
    const Entry *l1 = src, *r1 = src + run, *le1 = src + run - 1, *re1 = src + 2 * run - 1;
    const Entry *l2 = src + 2 * run, *r2 = src + 3 * run, *le2 = src + 3 * run - 1, *re2 = src + 4 * run - 1;
    for (int32_t k = 0; k < run; ++k) {
        mergeStep<true>(l1, r1, dst + k);
        mergeStep<false>(le1, re1, dst + 2 * run - 1 - k);
        mergeStep<true>(l2, r2, dst + 2 * run + k);
        mergeStep<false>(le2, re2, dst + 4 * run - 1 - k);
    }
}

// Merges the neighbouring pairs of runs of `run` entries in src[0, count)
// into dst, two pairs at a time where it can.
void mergePairs(const Entry* src, int32_t count, int32_t run, Entry* dst) {
    int32_t start = 0;
    for (; start + 4 * run <= count; start += 4 * run) mergeTwoPairs(src + start, run, dst + start);
    for (; start + 2 * run <= count; start += 2 * run) mergeRuns(src + start, run, run, dst + start);
}

// Sorts 256 entries made of sorted runs of 4 by merging runs of 4, 8, ...,
// 128 into runs of twice the length, back and forth between the block and a
// fixed staging buffer; the six passes end in the block.
void mergePow2Block(Entry* block) {
    Entry stage[kBlock];
    Entry* src = block;
    Entry* dst = stage;
    for (int32_t run = 4; run < kBlock; run *= 2) {
        mergePairs(src, kBlock, run, dst);
        std::swap(src, dst);
    }
}

// One pass of the bottom-up merge over `count` entries made of full runs of
// `run` entries and a shorter tail: an odd last full run is merged with the
// tail (the result is the new tail), then neighbouring full runs pairwise.
// Every entry is written from src to dst.
void mergePass(const Entry* src, int32_t count, int32_t run, Entry* dst) {
    const int32_t full = count / run;
    const int32_t tail = count - full * run;
    int32_t paired = full;
    if (full % 2 != 0) {
        paired = full - 1;
        mergeRuns(src + paired * run, run, tail, dst + paired * run);
    } else {
        std::memcpy(dst + full * run, src + full * run, static_cast<size_t>(tail) * sizeof(Entry));
    }
    mergePairs(src, paired * run, run, dst);
}

// Bottom-up merge of `count` entries made of sorted runs of `run` entries
// from the front and a shorter sorted tail, pass after pass while more than
// one full run is left; a single full run left is merged with the tail. The
// passes alternate between `data` and `work`; the result ends in `data`.
//
// The passes up to runs of kCacheSpan entries are taken span by span, each
// span through all of them while it is in cache. That does the same merges:
// at those run lengths a span holds an even number of full runs, so the odd
// run and the tail of each pass lie in the part after the last whole span,
// which takes the same passes by itself.
void mergeBlock(Entry* data, int32_t count, int32_t run, Entry* work) {
    Entry* src = data;
    Entry* dst = work;
    int32_t span = run;
    while (span * 2 <= kCacheSpan) span *= 2;
    if (span > run && count >= 2 * span) {
        const int32_t whole = count / span * span;
        int32_t passes = 0;
        for (int32_t start = 0; start <= count - span; start += span) {
            Entry* s = src + start;
            Entry* d = dst + start;
            for (int32_t length = run; length < span; length *= 2) {
                mergePairs(s, span, length, d);
                std::swap(s, d);
            }
        }
        Entry* s = src + whole;
        Entry* d = dst + whole;
        for (int32_t length = run; length < span; length *= 2, ++passes) {
            mergePass(s, count - whole, length, d);
            std::swap(s, d);
        }
        if (passes % 2 != 0) std::swap(src, dst);
        run = span;
    }
    for (; count / run > 1; run *= 2) {
        mergePass(src, count, run, dst);
        std::swap(src, dst);
    }
    if (count / run == 1 && count > run) {
        mergeRuns(src, run, count - run, dst);
        std::swap(src, dst);
    }
    if (src != data) std::memcpy(data, src, static_cast<size_t>(count) * sizeof(Entry));
}

// Sorts the n values of x with their positions into idx, through the entry
// buffers a and b of n entries each.
template <SortDirection D>
void sortIdx(int32_t n, double* x, int32_t* idx, Entry* a, Entry* b) {
    // NaNs go to the tail of a from the back, as their bits; the other
    // values are sorted by their keys in groups of four as they come and
    // written to the front. Four values in a row without a NaN form a group
    // straight from the input.
    int32_t front = 0;
    int32_t nanCount = 0;
    Key groupKeys[4];
    int32_t groupPositions[4];
    int32_t grouped = 0;
    for (int32_t k = 0; k < n;) {
        if (grouped == 0 && k <= n - 4) {
            const double v0 = x[k], v1 = x[k + 1], v2 = x[k + 2], v3 = x[k + 3];
            if (!(hm::isNaN(v0) | hm::isNaN(v1) | hm::isNaN(v2) | hm::isNaN(v3))) {
                const Key keys[4] = {keyOf<D>(v0), keyOf<D>(v1), keyOf<D>(v2), keyOf<D>(v3)};
                const int32_t positions[4] = {positionOf(v0, k + 1), positionOf(v1, k + 2), positionOf(v2, k + 3),
                                              positionOf(v3, k + 4)};
                placeGroupOfFour(keys, positions, a + front);
                front += 4;
                k += 4;
                continue;
            }
        }
        const double value = x[k];
        ++k;
        if (hm::isNaN(value)) {
            ++nanCount;
            put(a + n - nanCount, bitsOf(value), k);
            continue;
        }
        groupKeys[grouped] = keyOf<D>(value);
        groupPositions[grouped] = positionOf(value, k);
        if (++grouped == 4) {
            placeGroupOfFour(groupKeys, groupPositions, a + front);
            front += 4;
            grouped = 0;
        }
    }
    // The final group of one to three values.
    placeShortGroup(groupKeys, groupPositions, grouped, a + front);

    const int32_t m = n - nanCount;
    if (m >= 2) {
        if (n > kBlock - 1) {
            const int32_t blocks = m / kBlock;
            for (int32_t k = 0; k < blocks; ++k) mergePow2Block(a + k * kBlock);
            const int32_t done = blocks * kBlock;
            mergeBlock(a + done, m - done, 4, b);
            mergeBlock(a, m, kBlock, b);
        } else {
            mergeBlock(a, m, 4, b);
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
