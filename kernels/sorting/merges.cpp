#include "kernels/sorting/merges.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "runtime/interrupt_poll.h"
#include "runtime/runtime_checks.h"
#include "kernels/sorting/forms.h"
#include "kernels/vector_units.h"

namespace quillet::sorting {
namespace {

// Runs up to this many elements are merged span by span, which keeps a span
// and its copy (12 bytes an element each) within a core's cache.
constexpr int32_t kCacheSpan = 16384;
// Merges of at least this many elements are split in two halves that run
// side by side.
constexpr ptrdiff_t kSplitMerge = 64;
// The chains of comparisons of a long merge run in blocks of this many
// steps (up to four elements each), polling the interrupt flag before every
// block after the first: a merge of a few thousand elements never polls,
// the last merges of a long sort poll as often as the other long loops.
constexpr ptrdiff_t kPollSteps = PollBlock / 4;

// Calls step(k) for k = first, ..., last - 1 in order, in blocks of
// kPollSteps steps with a poll between blocks.
template <class Step>
inline void pollingSteps(const CallContext* ctx, ptrdiff_t first, ptrdiff_t last, Step&& step) {
    for (ptrdiff_t start = first; start < last; start += kPollSteps) {
        if (start != first) pollInterruptFlag(ctx);
        const ptrdiff_t end = std::min(last, start + kPollSteps);
        for (ptrdiff_t k = start; k < end; ++k) step(k);
    }
}

// The key of a packed entry, which need not be 8-byte aligned: read with
// memcpy (one unaligned load), and named in place only as the memory operand
// of the assembly merge step, never bound to a C++ reference.
using UnalignedKey = int64_t __attribute__((__may_alias__, __aligned__(1)));

// Reading a lane through cursors that a merge step moves one element at a
// time: for entries, addresses held as integers (so that an end may step
// before the first entry without a pointer outside the buffer), for columns,
// indices. Assembly: whether the merge steps take their x86-64 form.
template <bool Assembly>
struct EntryReader {
    using Cursor = uintptr_t;
    static constexpr ptrdiff_t kStep = sizeof(Entry);
    static constexpr bool kAssembly = Assembly;
    const Entry* base;

    EntryReader from(ptrdiff_t by) const { return {base + by}; }
    Cursor at(ptrdiff_t i) const { return reinterpret_cast<Cursor>(base) + static_cast<Cursor>(i * kStep); }
    ptrdiff_t index(Cursor c) const { return static_cast<ptrdiff_t>(c - reinterpret_cast<Cursor>(base)) / kStep; }
    Key key(Cursor c) const {
        Key k;
        std::memcpy(&k, reinterpret_cast<const void*>(c), sizeof k);
        return k;
    }
    const UnalignedKey* keyAddress(Cursor c) const { return reinterpret_cast<const UnalignedKey*>(c); }
    int32_t position(Cursor c) const { return reinterpret_cast<const Entry*>(c)->position; }
};

template <bool Assembly>
struct ColumnReader {
    using Cursor = ptrdiff_t;
    static constexpr ptrdiff_t kStep = 1;
    static constexpr bool kAssembly = Assembly;
    const KeyCell* keys;
    const int32_t* positions;

    ColumnReader from(ptrdiff_t by) const { return {keys + by, positions + by}; }
    Cursor at(ptrdiff_t i) const { return i; }
    ptrdiff_t index(Cursor c) const { return c; }
    Key key(Cursor c) const { return keys[c]; }
    const KeyCell* keyAddress(Cursor c) const { return keys + c; }
    int32_t position(Cursor c) const { return positions[c]; }
};

struct EntryWriter {
    Entry* base;

    EntryWriter from(ptrdiff_t by) const { return {base + by}; }
    void put(ptrdiff_t o, Key key, int32_t position) const { putEntry(base + o, key, position); }
};

struct ColumnWriter {
    KeyCell* keys;
    int32_t* positions;

    ColumnWriter from(ptrdiff_t by) const { return {keys + by, positions + by}; }
    void put(ptrdiff_t o, Key key, int32_t position) const {
        keys[o] = key;
        positions[o] = position;
    }
};

template <class R>
inline Key keyOfElement(const R& src, ptrdiff_t i) {
    return src.key(src.at(i));
}

template <class R, class W>
inline void copyElement(const R& src, ptrdiff_t i, const W& dst, ptrdiff_t o) {
    const auto c = src.at(i);
    dst.put(o, src.key(c), src.position(c));
}

template <class R, class W>
void copyElements(const R& src, ptrdiff_t count, const W& dst) {
    if constexpr (std::is_same_v<R, EntryReader<R::kAssembly>> && std::is_same_v<W, EntryWriter>) {
        std::memcpy(dst.base, src.base, static_cast<size_t>(count) * sizeof(Entry));
    } else {
        for (ptrdiff_t i = 0; i < count; ++i) copyElement(src, i, dst, i);
    }
}

// One step of a merge from the front (the back), with candidates l and r of
// the left and the right run: writes whichever comes first (last) to
// position o of dst and moves past (before) it. When the two are in order
// the front takes the left one and the back the right one. The compiler
// turns selections like these into branches, which random data mispredicts
// half the time, so on x86-64 the comparison and its conditional moves are
// written out (readers of the assembly form); other targets, and the
// sanitizer build, take the portable form.
template <bool Front, class R, class W>
inline void mergeStep(const R& src, typename R::Cursor& l, typename R::Cursor& r, const W& dst, ptrdiff_t o) {
    using Cursor = typename R::Cursor;
    // `first` is the candidate taken when the two are in order.
    Cursor& first = Front ? l : r;
    Cursor& second = Front ? r : l;
    constexpr ptrdiff_t by = Front ? R::kStep : -R::kStep;
#ifdef QUILLET_X86_FORMS
    if constexpr (R::kAssembly) {
        const Key kl = src.key(l);
        Cursor taken = second;
        Cursor moved;
        asm("cmp %[kr], %[kl]\n\t"
            "cmovle %[first], %[taken]\n\t"
            "lea %c[by](%[first]), %[moved]\n\t"
            "cmovle %[moved], %[first]\n\t"
            "lea %c[by](%[second]), %[moved]\n\t"
            "cmovg %[moved], %[second]"
            : [taken] "+r"(taken), [first] "+r"(first), [second] "+r"(second), [moved] "=r"(moved)
            : [kl] "r"(kl), [kr] "m"(*src.keyAddress(r)), [by] "i"(by)
            : "cc");
        dst.put(o, src.key(taken), src.position(taken));
        return;
    }
#endif
    const bool ordered = inOrder(src.key(l), src.key(r));
    const Cursor taken = ordered ? first : second;
    first += static_cast<Cursor>(ordered ? by : 0);
    second += static_cast<Cursor>(ordered ? 0 : by);
    dst.put(o, src.key(taken), src.position(taken));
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
template <class R, class W>
void mergeRange(const CallContext* ctx, const R& src, ptrdiff_t l, ptrdiff_t le, ptrdiff_t r, ptrdiff_t re,
                const W& dst, ptrdiff_t front, ptrdiff_t back) {
    const ptrdiff_t steps = std::min(le - l, re - r) + 1;
    typename R::Cursor fl = src.at(l), fr = src.at(r), bl = src.at(le), br = src.at(re);
    pollingSteps(ctx, 0, steps, [&](ptrdiff_t k) {
        mergeStep<true>(src, fl, fr, dst, front + k);
        mergeStep<false>(src, bl, br, dst, back - k);
    });
    l = src.index(fl);
    r = src.index(fr);
    le = src.index(bl);
    re = src.index(br);
    front += steps;
    back -= steps;
    for (ptrdiff_t sincePoll = 0; l <= le && r <= re;) {
        if (++sincePoll == kPollSteps) {
            pollInterruptFlag(ctx);
            sincePoll = 0;
        }
        const bool left = inOrder(keyOfElement(src, l), keyOfElement(src, r));
        copyElement(src, left ? l++ : r++, dst, front++);
        if (l > le || r > re) break;
        const bool right = inOrder(keyOfElement(src, le), keyOfElement(src, re));
        copyElement(src, right ? re-- : le--, dst, back--);
    }
    for (; l <= le; ++l) copyElement(src, l, dst, front++);
    for (; r <= re; ++r) copyElement(src, r, dst, front++);
}

// The number of left-run elements among the first `half` elements of the
// stable merge of the runs src[0, nl) and src[nl, nl + nr): a binary search
// on the split, where a left element comes before a right one when they
// are in order.
template <class R>
ptrdiff_t leftShare(const R& src, ptrdiff_t nl, ptrdiff_t nr, ptrdiff_t half) {
    ptrdiff_t lo = half > nr ? half - nr : 0;
    ptrdiff_t hi = half < nl ? half : nl;
    while (lo < hi) {
        const ptrdiff_t mid = lo + (hi - lo) / 2;
        if (inOrder(keyOfElement(src, mid), keyOfElement(src, nl + half - mid - 1))) {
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
template <class R, class W>
void mergeRuns(const CallContext* ctx, const R& src, int32_t nl, int32_t nr, const W& dst) {
    const ptrdiff_t total = static_cast<ptrdiff_t>(nl) + nr;
    if (nl == 0 || nr == 0 || inOrder(keyOfElement(src, nl - 1), keyOfElement(src, nl))) {
        copyElements(src, total, dst);
        return;
    }
    if (total < kSplitMerge) {
        mergeRange(ctx, src, 0, nl - 1, nl, total - 1, dst, 0, total - 1);
        return;
    }
    const ptrdiff_t half = total / 2;
    const ptrdiff_t i = leftShare(src, nl, nr, half);
    const ptrdiff_t j = half - i;
    const ptrdiff_t steps = std::min({i, j, nl - i, nr - j});
    typename R::Cursor l1 = src.at(0), r1 = src.at(nl), le1 = src.at(i - 1), re1 = src.at(nl + j - 1);
    typename R::Cursor l2 = src.at(i), r2 = src.at(nl + j), le2 = src.at(nl - 1), re2 = src.at(total - 1);
    pollingSteps(ctx, 0, steps, [&](ptrdiff_t k) {
        mergeStep<true>(src, l1, r1, dst, k);
        mergeStep<false>(src, le1, re1, dst, half - 1 - k);
        mergeStep<true>(src, l2, r2, dst, half + k);
        mergeStep<false>(src, le2, re2, dst, total - 1 - k);
    });
    mergeRange(ctx, src, src.index(l1), src.index(le1), src.index(r1), src.index(re1), dst, steps,
               half - 1 - steps);
    mergeRange(ctx, src, src.index(l2), src.index(le2), src.index(r2), src.index(re2), dst, half + steps,
               total - 1 - steps);
}

// Two neighbouring pairs of equal runs, src[0, 2 run) and src[2 run, 4 run),
// merged side by side: four independent chains of comparisons.
template <class R, class W>
void mergeTwoPairs(const CallContext* ctx, const R& src, int32_t run, const W& dst) {
    if (inOrder(keyOfElement(src, run - 1), keyOfElement(src, run)) ||
        inOrder(keyOfElement(src, 3 * run - 1), keyOfElement(src, 3 * run))) {
        mergeRuns(ctx, src, run, run, dst);
        mergeRuns(ctx, src.from(2 * run), run, run, dst.from(2 * run));
        return;
    }
    typename R::Cursor l1 = src.at(0), r1 = src.at(run), le1 = src.at(run - 1), re1 = src.at(2 * run - 1);
    typename R::Cursor l2 = src.at(2 * run), r2 = src.at(3 * run), le2 = src.at(3 * run - 1),
                       re2 = src.at(4 * run - 1);
    pollingSteps(ctx, 0, run, [&](ptrdiff_t k) {
        mergeStep<true>(src, l1, r1, dst, k);
        mergeStep<false>(src, le1, re1, dst, 2 * run - 1 - k);
        mergeStep<true>(src, l2, r2, dst, 2 * run + k);
        mergeStep<false>(src, le2, re2, dst, 4 * run - 1 - k);
    });
}

// Merges the neighbouring pairs of runs of `run` elements in src[0, count)
// into dst, two pairs at a time where it can, polling the interrupt flag
// once per PollBlock elements.
template <class R, class W>
void mergePairs(const CallContext* ctx, const R& src, int32_t count, int32_t run, const W& dst) {
    int32_t start = 0;
    for (int32_t nextPoll = PollBlock; start + 4 * run <= count; start += 4 * run) {
        if (start >= nextPoll) {
            pollInterruptFlag(ctx);
            nextPoll = start + PollBlock;
        }
        mergeTwoPairs(ctx, src.from(start), run, dst.from(start));
    }
    for (; start + 2 * run <= count; start += 2 * run) mergeRuns(ctx, src.from(start), run, run, dst.from(start));
}

// One pass of the bottom-up merge over `count` elements made of full runs
// of `run` elements and a shorter tail: an odd last full run is merged with
// the tail (the result is the new tail), then neighbouring full runs
// pairwise. Every element is written from src to dst.
template <class R, class W>
void mergePass(const CallContext* ctx, const R& src, int32_t count, int32_t run, const W& dst) {
    const int32_t full = count / run;
    const int32_t tail = count - full * run;
    int32_t paired = full;
    if (full % 2 != 0) {
        paired = full - 1;
        mergeRuns(ctx, src.from(paired * run), run, tail, dst.from(paired * run));
    } else {
        copyElements(src.from(full * run), tail, dst.from(full * run));
    }
    mergePairs(ctx, src, paired * run, run, dst);
}

Lane offset(Lane lane, int32_t by) {
    if (lane.entries != nullptr) return entryLane(lane.entries + by);
    return columnLane(lane.keys + by, lane.positions + by);
}

template <bool Assembly, class F>
void withLayoutsIn(Lane src, Lane dst, F&& f) {
    if (src.entries != nullptr) {
        const EntryReader<Assembly> reader{src.entries};
        if (dst.entries != nullptr) return f(reader, EntryWriter{dst.entries});
        return f(reader, ColumnWriter{dst.keys, dst.positions});
    }
    const ColumnReader<Assembly> reader{src.keys, src.positions};
    if (dst.entries != nullptr) return f(reader, EntryWriter{dst.entries});
    f(reader, ColumnWriter{dst.keys, dst.positions});
}

// Calls f with the reader of src and the writer of dst for their layouts
// and the forms in use.
template <class F>
void withLayouts(Lane src, Lane dst, F&& f) {
#ifdef QUILLET_X86_FORMS
    if (assemblyMerges()) return withLayoutsIn<true>(src, dst, f);
#endif
    withLayoutsIn<false>(src, dst, f);
}

void pairsPass(const CallContext* ctx, Lane src, int32_t count, int32_t run, Lane dst) {
    withLayouts(src, dst, [&](const auto& r, const auto& w) { mergePairs(ctx, r, count, run, w); });
}

void fullPass(const CallContext* ctx, Lane src, int32_t count, int32_t run, Lane dst) {
    withLayouts(src, dst, [&](const auto& r, const auto& w) { mergePass(ctx, r, count, run, w); });
}

void runsMerge(const CallContext* ctx, Lane src, int32_t nl, int32_t nr, Lane dst) {
    withLayouts(src, dst, [&](const auto& r, const auto& w) { mergeRuns(ctx, r, nl, nr, w); });
}

}  // namespace

void mergePow2Block(const CallContext* ctx, Entry* block, int32_t run) {
    Entry stage[kBlock];
    Lane src = entryLane(block);
    Lane dst = entryLane(stage);
    for (; run < kBlock; run *= 2) {
        pairsPass(ctx, src, kBlock, run, dst);
        std::swap(src, dst);
    }
    if (src.entries != block) std::memcpy(block, src.entries, sizeof stage);
}

Lane mergeBlock(const CallContext* ctx, Lane data, int32_t count, int32_t run, Lane work) {
    Lane src = data;
    Lane dst = work;
    int32_t span = run;
    while (span * 2 <= kCacheSpan) span *= 2;
    if (span > run && count >= 2 * span) {
        const int32_t whole = count / span * span;
        int32_t passes = 0;
        for (int32_t start = 0, nextPoll = PollBlock; start <= count - span; start += span) {
            if (start >= nextPoll) {
                pollInterruptFlag(ctx);
                nextPoll = start + PollBlock;
            }
            Lane s = offset(src, start);
            Lane d = offset(dst, start);
            for (int32_t length = run; length < span; length *= 2) {
                pairsPass(ctx, s, span, length, d);
                std::swap(s, d);
            }
        }
        Lane s = offset(src, whole);
        Lane d = offset(dst, whole);
        for (int32_t length = run; length < span; length *= 2, ++passes) {
            fullPass(ctx, s, count - whole, length, d);
            std::swap(s, d);
        }
        if (passes % 2 != 0) std::swap(src, dst);
        run = span;
    }
    for (; count / run > 1; run *= 2) {
        pollInterruptFlag(ctx);
        fullPass(ctx, src, count, run, dst);
        std::swap(src, dst);
    }
    if (count / run == 1 && count > run) {
        pollInterruptFlag(ctx);
        runsMerge(ctx, src, run, count - run, dst);
        std::swap(src, dst);
    }
    return src;
}

}  // namespace quillet::sorting
