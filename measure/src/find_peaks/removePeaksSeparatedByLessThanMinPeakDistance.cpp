#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "runtime/host_math.h"
#include "runtime/runtime_checks.h"
#include "kernels/dyn_array_for_write.h"
#include "kernels/sort.h"
#include "kernels/vector_units.h"
#include "measure/src/find_peaks/find_peaks_steps.h"

namespace quillet {
namespace {

// Groups of at most this many peaks are put in height order by insertion
// in a local buffer; larger ones by the sort.
constexpr int32_t kSmallGroup = 32;

// Whether peak i could mark its right neighbour k or k mark i, by the bounds
// the marking itself computes (loc(k) <= d + loc(i), loc(i) >= loc(k) - d).
// Rounded sums grow with their terms, so when neither holds no peak at or
// before i reaches a peak at or after k, nor the other way round.
bool linked(double left, double right, double minPeakDistance) {
    return right <= minPeakDistance + left || left >= right - minPeakDistance;
}

#ifdef QUILLET_X86_FORMS
// linked() for the pairs (k, k + 1) from k = i, four at a time while k + 4
// < count: the same sums, differences and comparisons in each lane. Returns
// the first k not tested, or -1 when a pair is linked.
__attribute__((target("avx2"))) int32_t anyLinkedAvx2(const double* loc, int32_t count, double minPeakDistance) {
    const __m256d d = _mm256_set1_pd(minPeakDistance);
    int32_t k = 0;
    for (; k + 4 < count; k += 4) {
        const __m256d left = _mm256_loadu_pd(loc + k);
        const __m256d right = _mm256_loadu_pd(loc + k + 1);
        const __m256d reaches = _mm256_cmp_pd(right, _mm256_add_pd(d, left), _CMP_LE_OQ);
        const __m256d reached = _mm256_cmp_pd(left, _mm256_sub_pd(right, d), _CMP_GE_OQ);
        if (_mm256_movemask_pd(_mm256_or_pd(reaches, reached)) != 0) return -1;
    }
    return k;
}
#endif

// Whether any two neighbours are linked (most distances link none, a
// distance just above 1 among them).
bool anyLinked(const double* loc, int32_t count, double minPeakDistance) {
    int32_t k = 0;
#ifdef QUILLET_X86_FORMS
    if (hasAvx2()) {
        k = anyLinkedAvx2(loc, count, minPeakDistance);
        if (k < 0) return true;
    }
#endif
    for (; k + 1 < count; ++k)
        if (linked(loc[k], loc[k + 1], minPeakDistance)) return true;
    return false;
}

// order[0, m): the 0-based places s + j of the group's peaks, by height
// descending; of equal heights the one at the smaller location first, as the
// stable sort puts them.
void orderSmallGroup(const double* value, int32_t s, int32_t m, int32_t* order) {
    for (int32_t j = 0; j < m; ++j) {
        const double v = value[s + j];
        int32_t at = j;
        while (at > 0 && value[order[at - 1]] < v) {
            order[at] = order[at - 1];
            --at;
        }
        order[at] = s + j;
    }
}

}  // namespace

// Peak i (in height order) marks every peak k with
// loc(i) - d <= loc(k) <= d + loc(i). The peaks arrive in ascending location
// order, which splits them into groups: a new group starts where two
// neighbours are too far apart for either to mark the other, and then no mark
// crosses from one group into another. Each group is therefore taken by
// itself, its peaks in height order (stable), every unmarked one marking the
// peaks within its bounds by walking outwards from its place: the same marks
// as taking all peaks in height order and comparing against every peak. A
// peak whose own location is outside its bounds (d negative or NaN) marks
// nothing, and a group of one is left as it is.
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
    DynArray<bool>* marked = nullptr;
    DynArray<int32_t>* groupOrder = nullptr;
    DynArray<int32_t>* keptPlaces = nullptr;
    DynArray<double>* keptValues = nullptr;
    dynArrayInit(ctx, &marked, 1, true);
    dynArrayInit(ctx, &groupOrder, 1, true);
    dynArrayInit(ctx, &keptPlaces, 1, true);
    dynArrayInit(ctx, &keptValues, 1, true);

    // No mark is made before the first group of more than one peak: the
    // marks are made room for there, and when there is none, every peak
    // stays where it is.
    bool* markedAt = nullptr;
    const double* loc = peakLocations->data;
    double* value = peakValues->data;
    const CallContext sortCtx = childContext(ctx, QUILLET_SITE("sort"));
    int32_t small[kSmallGroup];
    for (int32_t s = 0, e = 0; s < count; s = e + 1) {
        e = s;
        while (e + 1 < count && linked(loc[e], loc[e + 1], minPeakDistance)) ++e;
        const int32_t m = e - s + 1;
        if (m == 1) continue;
        if (markedAt == nullptr) {
            resizeColumn(ctx, marked, count, QUILLET_SITE("marked"));  // all false when fresh
            markedAt = marked->data;
        }
        const int32_t* order = small;
        // A large group's values are sorted where they stand (no copy of
        // them): each peak left unmarked when its turn comes keeps its value
        // aside, and those values go back to their places after the marks.
        // Every peak that survives is among them; the other places of the
        // group are left for the compaction to pass over.
        const bool sorted = m > kSmallGroup;
        int32_t aside = 0;
        if (sorted) {
            sort(&sortCtx, value + s, m, SortDirection::Descend, groupOrder);
            for (int32_t j = 0; j < m; ++j)
                groupOrder->data[j] = s + checkIndex(ctx, groupOrder->data[j], 1, m, QUILLET_SITE("idx")) - 1;
            order = groupOrder->data;
        } else {
            orderSmallGroup(value, s, m, small);
        }
        for (int32_t i = 0; i < m; ++i) {
            const int32_t p = order[i];
            if (markedAt[p]) continue;
            if (sorted) {
                if (aside == keptPlaces->capacity || aside == keptValues->capacity) {
                    const int32_t room = hm::imin(m, 2 * aside + 64);
                    reserveForWrite(ctx, keptPlaces, room, aside, QUILLET_SITE("keptPlaces"));
                    reserveForWrite(ctx, keptValues, room, aside, QUILLET_SITE("keptValues"));
                }
                keptPlaces->data[aside] = p;
                keptValues->data[aside++] = value[s + i];
            }
            const double lo = loc[p] - minPeakDistance;
            const double hi = minPeakDistance + loc[p];
            if (!(lo <= loc[p] && loc[p] <= hi)) continue;
            for (int32_t q = p + 1; q <= e && loc[q] <= hi; ++q) markedAt[q] = true;
            for (int32_t q = p - 1; q >= s && loc[q] >= lo; --q) markedAt[q] = true;
        }
        for (int32_t k = 0; k < aside; ++k) value[keptPlaces->data[k]] = keptValues->data[k];
    }

    if (markedAt != nullptr) {
        // Every peak is written to the next free place, which advances only
        // for a survivor.
        double* keptAt = peakLocations->data;
        double* keptValue = peakValues->data;
        int32_t kept = 0;
        for (int32_t j = 0; j < count; ++j) {
            keptAt[kept] = keptAt[j];
            keptValue[kept] = keptValue[j];
            kept += !markedAt[j];
        }
        peakLocations->size[0] = kept;
        peakValues->size[0] = kept;
    }

    dynArrayFree(&keptValues);
    dynArrayFree(&keptPlaces);
    dynArrayFree(&groupOrder);
    dynArrayFree(&marked);
    qrt_heapStackLeave();
}

}  // namespace quillet
