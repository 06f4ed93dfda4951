#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <cstring>

#include "runtime/interrupt_poll.h"
#include "runtime/runtime_checks.h"
#include "kernels/vector_units.h"
#include "measure/src/find_peaks/find_peaks_steps.h"
#include "measure/src/find_peaks/height_levels.h"

namespace quillet {
namespace {

// Whether peak i could mark its right neighbour k or k mark i, by the bounds
// the marking itself computes (loc(k) <= d + loc(i), loc(i) >= loc(k) - d).
// Rounded sums grow with their terms, so when neither holds no peak at or
// before i reaches a peak at or after k, nor the other way round.
bool linked(double left, double right, double minPeakDistance) {
    return right <= minPeakDistance + left || left >= right - minPeakDistance;
}

#ifdef QUILLET_X86_FORMS
// The pairs (k, k + 1) four at a time while k + 4 < count, with the same
// sums, differences and comparisons in each lane as linked(): whether one is
// linked (anyLinkedAvx2), or the k of each pair not linked while there is
// room for four more (groupEndsAvx2). k is left at the first pair not tested.
__attribute__((target("avx2"))) int mask4Linked(const double* loc, int32_t k, __m256d d) {
    const __m256d left = _mm256_loadu_pd(loc + k);
    const __m256d right = _mm256_loadu_pd(loc + k + 1);
    const __m256d reaches = _mm256_cmp_pd(right, _mm256_add_pd(d, left), _CMP_LE_OQ);
    const __m256d reached = _mm256_cmp_pd(left, _mm256_sub_pd(right, d), _CMP_GE_OQ);
    return _mm256_movemask_pd(_mm256_or_pd(reaches, reached));
}

__attribute__((target("avx2"))) bool anyLinkedAvx2(const double* loc, int32_t& k, int32_t count,
                                                   double minPeakDistance) {
    const __m256d d = _mm256_set1_pd(minPeakDistance);
    for (; k + 4 < count; k += 4)
        if (mask4Linked(loc, k, d) != 0) return true;
    return false;
}

__attribute__((target("avx2"))) int32_t groupEndsAvx2(const double* loc, int32_t& k, int32_t count,
                                                      double minPeakDistance, int32_t* ends, int32_t room) {
    const __m256d d = _mm256_set1_pd(minPeakDistance);
    int32_t found = 0;
    for (; k + 4 < count && found + 4 <= room; k += 4) {
        for (unsigned apart = ~static_cast<unsigned>(mask4Linked(loc, k, d)) & 0xFu; apart != 0; apart &= apart - 1)
            ends[found++] = k + __builtin_ctz(apart);
    }
    return found;
}
#endif

// Whether any two neighbours are linked (most distances link none, a
// distance just above 1 among them).
bool anyLinked(const double* loc, int32_t count, double minPeakDistance) {
    int32_t k = 0;
#ifdef QUILLET_X86_FORMS
    if (hasAvx2() && anyLinkedAvx2(loc, k, count, minPeakDistance)) return true;
#endif
    for (; k + 1 < count; ++k)
        if (linked(loc[k], loc[k + 1], minPeakDistance)) return true;
    return false;
}

// The last peaks of the groups of linked neighbours from the one that starts
// at `first` on, at most `room` of them, into ends; returns how many. The
// last group ends at count - 1.
int32_t groupEnds(const double* loc, int32_t first, int32_t count, double minPeakDistance, int32_t* ends,
                  int32_t room) {
    int32_t k = first;
    int32_t found = 0;
#ifdef QUILLET_X86_FORMS
    if (hasAvx2()) found = groupEndsAvx2(loc, k, count, minPeakDistance, ends, room);
#endif
    for (; k + 1 < count && found < room; ++k)
        if (!linked(loc[k], loc[k + 1], minPeakDistance)) ends[found++] = k;
    if (k + 1 >= count && found < room) ends[found++] = count - 1;
    return found;
}

// The peaks first..last (0-based places).
struct Stretch {
    int32_t first;
    int32_t last;
};

// Sets active[p] for the peaks that are unmarked when their turn comes in
// height order. No mark crosses from one group of linked neighbours into
// another, so each group is taken by itself, as a stretch of peaks none of
// which an active peak outside it marks. The highest peak of such a stretch
// is active; it marks the peaks of the stretch within its bounds, and the
// peaks before those and the peaks after them are two stretches of the same
// kind: a peak after them is beyond hi, so its own lower bound, which grows
// with its location, is beyond every peak before them, and the other way
// round. A mark that falls outside the stretch falls on a peak marked before
// or on an active one, which the caller takes up.
//
// Of two stretches the shorter is taken first and the longer waits: each
// waiting stretch is at most half the one it came from, so at most 31 wait.
void markActivePeaks(const CallContext* ctx, const double* loc, int32_t count, double minPeakDistance,
                     HeightSearch& heights, bool* active) {
    Stretch waiting[32];
    int32_t ends[256];
    int32_t turns = 0;
    for (int32_t first = 0; first < count;) {
        pollInterruptFlag(ctx);
        const int32_t groups = groupEnds(loc, first, count, minPeakDistance, ends, 256);
        for (int32_t g = 0; g < groups; ++g) {
            Stretch s{first, ends[g]};
            first = s.last + 1;
            if (s.first == s.last) {  // a peak by itself
                active[s.first] = true;
                continue;
            }
            int32_t depth = 0;
            for (;;) {
                if (s.first > s.last) {
                    if (depth == 0) break;
                    s = waiting[--depth];
                    continue;
                }
                if (++turns % PollBlock == 0) pollInterruptFlag(ctx);
                const int32_t p = s.first == s.last ? s.first : highestPeak(heights, s.first, s.last);
                // Each turn leaves less to walk only while p is in the stretch.
                assertInvariant(ctx, s.first <= p && p <= s.last, QUILLET_SITE("p"));
                active[p] = true;
                const double lo = loc[p] - minPeakDistance;
                const double hi = minPeakDistance + loc[p];
                int32_t from = p;
                int32_t to = p;
                while (from > s.first && loc[from - 1] >= lo) --from;
                while (to < s.last && loc[to + 1] <= hi) ++to;
                const Stretch before{s.first, from - 1};
                const Stretch after{to + 1, s.last};
                if (from > s.first && to < s.last) {
                    const bool beforeIsShorter = from - s.first <= s.last - to;
                    waiting[depth++] = beforeIsShorter ? after : before;
                    s = beforeIsShorter ? before : after;
                } else {
                    s = from > s.first ? before : after;
                }
            }
        }
    }
}

// Whether the peak at loc `by` marks the one at `at`.
bool marks(double by, double at, double minPeakDistance) {
    return by - minPeakDistance <= at && at <= minPeakDistance + by;
}

}  // namespace

// Peak i (in height order) marks every peak k with
// loc(i) - d <= loc(k) <= d + loc(i) when i is unmarked at its turn (i is
// active), and the marked peaks go. The active peaks are found stretch by
// stretch from the highest down (markActivePeaks), the highest of a stretch
// from the maxima of groups of heights: the peaks are read in location
// order, never sorted by height.
//
// A mark can also fall on an active peak after its turn: the bounds are
// rounded, so a lower peak may reach a higher one that did not reach it.
// Such a mark comes from the nearest active peak on that side if from any,
// since the bounds grow with the location.
//
// The survivors stay in location order: orderPeaks, which always follows,
// gives the same result from them as from the survivors in height order,
// since both of its sorts are stable and locations are distinct.
void removePeaksSeparatedByLessThanMinPeakDistance(const CallContext* ctx, DynArray<double>* peakValues,
                                                   DynArray<double>* peakLocations, double minPeakDistance) {
    const int32_t count = numel(peakLocations);
    if (count == 0 || minPeakDistance == 1.0) return;
    checkSizeEqual(ctx, numel(peakValues), count, QUILLET_SITE("peakValues"));
    if (!anyLinked(peakLocations->data, count, minPeakDistance)) return;
    qrt_heapStackEnter();
    DynArray<double>* groupValues = nullptr;
    DynArray<int32_t>* groupPlaces = nullptr;
    DynArray<bool>* active = nullptr;
    dynArrayInit(ctx, &groupValues, 1, true);
    dynArrayInit(ctx, &groupPlaces, 1, true);
    dynArrayInit(ctx, &active, 1, true);

    double* loc = peakLocations->data;
    double* value = peakValues->data;
    const HeightLevels heights = buildHeightLevels(ctx, value, count, groupValues, groupPlaces);
    resizeColumn(ctx, active, count, QUILLET_SITE("active"));  // all false when fresh
    const bool* activeAt = active->data;
    HeightSearch search = heightSearchOf(heights);
    markActivePeaks(ctx, loc, count, minPeakDistance, search, active->data);

    // The active peaks to the front, in order: few are, so eight flags are
    // tested at once and only those with one set are looked at one by one.
    int32_t kept = 0;
    forEachBlock(ctx, 0, count, [&](int32_t start, int32_t end) {
        for (int32_t j = start; j < end; j += 8) {
            const int32_t stop = end - j > 8 ? j + 8 : end;
            uint64_t flags = 0;
            std::memcpy(&flags, activeAt + j, static_cast<size_t>(stop - j));
            if (flags == 0) continue;
            for (int32_t at = j; at < stop; ++at) {
                loc[kept] = loc[at];
                value[kept] = value[at];
                kept += activeAt[at];
            }
        }
    });
    // Then those marked by a neighbour after their turn go the same way.
    int32_t survivors = 0;
    double previous = 0.0;
    forEachBlock(ctx, 0, kept, [&](int32_t start, int32_t end) {
        for (int32_t t = start; t < end; ++t) {
            const double at = loc[t];
            const bool marked = (t > 0 && marks(previous, at, minPeakDistance)) ||
                                (t + 1 < kept && marks(loc[t + 1], at, minPeakDistance));
            previous = at;
            loc[survivors] = at;
            value[survivors] = value[t];
            survivors += !marked;
        }
    });
    peakLocations->size[0] = survivors;
    peakValues->size[0] = survivors;

    dynArrayFree(&active);
    dynArrayFree(&groupPlaces);
    dynArrayFree(&groupValues);
    qrt_heapStackLeave();
}

}  // namespace quillet
