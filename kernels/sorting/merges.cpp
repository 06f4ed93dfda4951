#include "kernels/sorting/merges.h"

#include <algorithm>

namespace quillet::sorting {
namespace {

// Runs up to this many entries are merged span by span, which keeps a span
// and its copy (12 bytes an entry each) within a core's cache.
constexpr int32_t kCacheSpan = 16384;
// Merges of at least this many entries are split in two halves that run
// side by side.
constexpr ptrdiff_t kSplitMerge = 64;

// The candidates of a merge are addresses held as integers, so that an end
// may step before the first entry without forming a pointer outside the
// buffer; only candidates inside it are read.
using Cursor = uintptr_t;
constexpr ptrdiff_t kEntryBytes = sizeof(Entry);

inline Cursor at(const Entry* src, ptrdiff_t index) {
    return reinterpret_cast<Cursor>(src) + static_cast<Cursor>(index * kEntryBytes);
}

inline ptrdiff_t indexOf(const Entry* src, Cursor cursor) {
    return static_cast<ptrdiff_t>(cursor - reinterpret_cast<Cursor>(src)) / kEntryBytes;
}

inline const Entry& entryAt(Cursor cursor) { return *reinterpret_cast<const Entry*>(cursor); }

// One step of a merge from the front (the back), with candidates l and r of
// the left and the right run: writes whichever comes first (last) to `out`
// and moves past (before) it. When the two are in order the front takes the
// left one and the back the right one. The compiler turns selections like
// these into branches, which random data mispredicts half the time, so on
// x86-64 the comparison and its conditional moves are written out; other
// targets, and the sanitizer build, take the portable form.
template <bool Front>
inline void mergeStep(Cursor& l, Cursor& r, Entry* out) {
    // `first` is the candidate taken when the two are in order.
    Cursor& first = Front ? l : r;
    Cursor& second = Front ? r : l;
    constexpr ptrdiff_t by = Front ? kEntryBytes : -kEntryBytes;
#if defined(__x86_64__) && !defined(QUILLET_PORTABLE_SORT)
    const Key kl = entryAt(l).key;
    Cursor taken = second;
    Cursor moved;
    asm("cmp %[kr], %[kl]\n\t"
        "cmovle %[first], %[taken]\n\t"
        "lea %c[by](%[first]), %[moved]\n\t"
        "cmovle %[moved], %[first]\n\t"
        "lea %c[by](%[second]), %[moved]\n\t"
        "cmovg %[moved], %[second]"
        : [taken] "+r"(taken), [first] "+r"(first), [second] "+r"(second), [moved] "=r"(moved)
        : [kl] "r"(kl), [kr] "m"(entryAt(r).key), [by] "i"(by)
        : "cc");
#else
    const bool ordered = inOrder(entryAt(l).key, entryAt(r).key);
    const Cursor taken = ordered ? first : second;
    first += static_cast<Cursor>(ordered ? by : 0);
    second += static_cast<Cursor>(ordered ? 0 : by);
#endif
    std::memcpy(out, &entryAt(taken), sizeof(Entry));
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
void mergeRange(const Entry* src, ptrdiff_t l, ptrdiff_t le, ptrdiff_t r, ptrdiff_t re, Entry* dst, ptrdiff_t front,
                ptrdiff_t back) {
    const ptrdiff_t steps = std::min(le - l, re - r) + 1;
    Cursor fl = at(src, l), fr = at(src, r), bl = at(src, le), br = at(src, re);
    for (ptrdiff_t k = 0; k < steps; ++k) {
        mergeStep<true>(fl, fr, dst + front + k);
        mergeStep<false>(bl, br, dst + back - k);
    }
    l = indexOf(src, fl);
    r = indexOf(src, fr);
    le = indexOf(src, bl);
    re = indexOf(src, br);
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
    Cursor l1 = at(src, 0), r1 = at(src, nl), le1 = at(src, i - 1), re1 = at(src, nl + j - 1);
    Cursor l2 = at(src, i), r2 = at(src, nl + j), le2 = at(src, nl - 1), re2 = at(src, total - 1);
    for (ptrdiff_t k = 0; k < steps; ++k) {
        mergeStep<true>(l1, r1, dst + k);
        mergeStep<false>(le1, re1, dst + half - 1 - k);
        mergeStep<true>(l2, r2, dst + half + k);
        mergeStep<false>(le2, re2, dst + total - 1 - k);
    }
    mergeRange(src, indexOf(src, l1), indexOf(src, le1), indexOf(src, r1), indexOf(src, re1), dst, steps,
               half - 1 - steps);
    mergeRange(src, indexOf(src, l2), indexOf(src, le2), indexOf(src, r2), indexOf(src, re2), dst, half + steps,
               total - 1 - steps);
}

// Two neighbouring pairs of equal runs, src[0, 2 run) and src[2 run, 4 run),
// merged side by side: four independent chains of comparisons.
void mergeTwoPairs(const Entry* src, int32_t run, Entry* dst) {
    if (inOrder(src[run - 1].key, src[run].key) || inOrder(src[3 * run - 1].key, src[3 * run].key)) {
        mergeRuns(src, run, run, dst);
        mergeRuns(src + 2 * run, run, run, dst + 2 * run);
        return;
    }
    Cursor l1 = at(src, 0), r1 = at(src, run), le1 = at(src, run - 1), re1 = at(src, 2 * run - 1);
    Cursor l2 = at(src, 2 * run), r2 = at(src, 3 * run), le2 = at(src, 3 * run - 1), re2 = at(src, 4 * run - 1);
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

}  // namespace

void mergePow2Block(Entry* block, int32_t run) {
    Entry stage[kBlock];
    Entry* src = block;
    Entry* dst = stage;
    for (; run < kBlock; run *= 2) {
        mergePairs(src, kBlock, run, dst);
        std::swap(src, dst);
    }
    if (src != block) std::memcpy(block, src, sizeof stage);
}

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

}  // namespace quillet::sorting
