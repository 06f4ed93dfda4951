#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "runtime/host_math.h"
#include "runtime/runtime_checks.h"
#include "kernels/dyn_array_for_write.h"
#include "kernels/vector_units.h"
#include "measure/src/find_peaks/find_peaks_steps.h"

namespace quillet {
namespace {

constexpr int32_t kBlock = 4096;

// The scan of one block: samples i - 1, i and i + 1 (0-based) are prev, cur
// and next; a peak at i goes to loc and value at `count`. The room holds a
// few entries more than the block can keep, for writes that are not kept.
struct Scan {
    const double* y;
    int32_t n;
    double minPeakHeight;
    double threshold;
    double* loc;
    double* value;
    int32_t i;
    int32_t count;
    bool infinite;
};

bool isInfinite(double v) { return hm::abs(v) == hm::infValue(); }

// Steps from position i while i < end (a flat run may carry i past end).
void stepsTo(Scan& s, int32_t end) {
    const double* y = s.y;
    double prev = y[s.i - 1];
    double cur = y[s.i];
    int32_t i = s.i;
    int32_t count = s.count;
    bool infinite = s.infinite;
    while (i < end) {
        const double next = y[i + 1];
        infinite |= isInfinite(next);
        const bool rise = prev < cur;
        if (__builtin_expect(next == cur, 0) && rise) {
            int32_t off = i + 2;
            while (off < s.n && y[off] == cur) ++off;
            if (off < s.n && !(y[off] > cur) && cur > s.minPeakHeight && !(s.threshold > 0.0)) {
                s.loc[count] = i + 1;
                s.value[count++] = cur;
            }
            // The samples of the flat run rise into nothing; go on at the
            // first one off it, whose predecessor equals cur.
            i = off;
            prev = cur;
            if (off < s.n) {
                cur = y[off];
                infinite |= isInfinite(cur);
            }
            continue;
        }
        const double fromBefore = cur - prev;
        const double fromAfter = cur - next;
        const double smallerRise = fromAfter < fromBefore ? fromAfter : fromBefore;
        // Written every step, kept only when it passes: no branch to mispredict.
        s.loc[count] = i + 1;
        s.value[count] = cur;
        count += rise & (next < cur) & (cur > s.minPeakHeight) & !(s.threshold > smallerRise);
        prev = cur;
        cur = next;
        ++i;
    }
    s.i = i;
    s.count = count;
    s.infinite = infinite;
}

#ifdef QUILLET_X86_FORMS
// For each mask of four lanes, the 32-bit halves of its set lanes moved to
// the front in order.
struct CompressTable {
    int32_t halves[16][8];
};

constexpr CompressTable makeCompressTable() {
    CompressTable table{};
    for (int m = 0; m < 16; ++m) {
        int out = 0;
        for (int lane = 0; lane < 4; ++lane) {
            if ((m >> lane & 1) == 0) continue;
            table.halves[m][2 * out] = 2 * lane;
            table.halves[m][2 * out + 1] = 2 * lane + 1;
            ++out;
        }
    }
    return table;
}

alignas(32) constexpr CompressTable kCompress = makeCompressTable();

// The steps four positions at a time while position i + 3 is before end,
// as long as no flat step follows a rise (stepsTo takes those). Each lane is
// one step of stepsTo: the same comparisons and the same fmin, which is what
// vminpd computes for operands that are not NaN. The kept lanes' locations
// and values are packed to the front and written four at a time.
__attribute__((target("avx2,popcnt"))) void groupsTo(Scan& s, int32_t end) {
    const double* y = s.y;
    const __m256d height = _mm256_set1_pd(s.minPeakHeight);
    const __m256d threshold = _mm256_set1_pd(s.threshold);
    const __m256d inf = _mm256_set1_pd(hm::infValue());
    const __m256d magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(INT64_MAX));
    __m256d location = _mm256_add_pd(_mm256_set1_pd(static_cast<double>(s.i)), _mm256_setr_pd(1, 2, 3, 4));
    __m256d infinite = _mm256_setzero_pd();
    int32_t i = s.i;
    int32_t count = s.count;
    for (; i + 4 <= end; i += 4) {
        const __m256d prev = _mm256_loadu_pd(y + i - 1);
        const __m256d cur = _mm256_loadu_pd(y + i);
        const __m256d next = _mm256_loadu_pd(y + i + 1);
        infinite = _mm256_or_pd(infinite, _mm256_cmp_pd(_mm256_and_pd(next, magnitude), inf, _CMP_EQ_OQ));
        const __m256d rise = _mm256_cmp_pd(prev, cur, _CMP_LT_OQ);
        const __m256d flat = _mm256_cmp_pd(next, cur, _CMP_EQ_OQ);
        if (_mm256_movemask_pd(_mm256_and_pd(flat, rise)) != 0) break;
        const __m256d fall = _mm256_cmp_pd(next, cur, _CMP_LT_OQ);
        const __m256d above = _mm256_cmp_pd(cur, height, _CMP_GT_OQ);
        const __m256d smallerRise = _mm256_min_pd(_mm256_sub_pd(cur, next), _mm256_sub_pd(cur, prev));
        const __m256d rises = _mm256_cmp_pd(threshold, smallerRise, _CMP_NGT_UQ);
        const int kept = _mm256_movemask_pd(_mm256_and_pd(_mm256_and_pd(rise, fall), _mm256_and_pd(above, rises)));
        const __m256i pack = _mm256_load_si256(reinterpret_cast<const __m256i*>(kCompress.halves[kept]));
        _mm256_storeu_pd(s.loc + count, _mm256_castps_pd(_mm256_permutevar8x32_ps(_mm256_castpd_ps(location), pack)));
        _mm256_storeu_pd(s.value + count, _mm256_castps_pd(_mm256_permutevar8x32_ps(_mm256_castpd_ps(cur), pack)));
        count += __builtin_popcount(static_cast<unsigned>(kept));
        location = _mm256_add_pd(location, _mm256_set1_pd(4.0));
    }
    s.i = i;
    s.count = count;
    s.infinite |= _mm256_movemask_pd(infinite) != 0;
}
#endif

// The steps of one block, four at a time where the processor can.
void blockTo(Scan& s, int32_t end) {
#ifdef QUILLET_X86_FORMS
    if (hasAvx2()) {
        while (s.i + 4 <= end) {
            groupsTo(s, end);
            // A flat step after a rise within the next four, or too few left.
            stepsTo(s, hm::imin(s.i + 4, end));
        }
    }
#endif
    stepsTo(s, end);
}

}  // namespace

// With no infinite sample, yWork is X and there is no +Inf location to unite
// with, so the first three steps come down to one pass: each local maximum
// found the way getPeaksAboveMinPeakHeight finds it is tested against the
// height and, with the same neighbours removePeaksBelowThreshold reads, the
// threshold, and written with its value when it passes.
// - A strict peak at i has the neighbours prev and next;
// - a flat top at i has prev before it and, after it, the second sample of
//   the flat run, which equals it: its rise is +0.
// The rises are the fmin of the two differences, neither of which is NaN
// (a peak rises strictly from prev, and next is not above it).
bool peaksOfFiniteSignal(const CallContext* ctx, const DynArray<double>* X, double minPeakHeight, double threshold,
                         DynArray<double>* peakLocations, DynArray<double>* peakValues) {
    const int32_t n = numel(X);
    checkForLoopBound(ctx, n, QUILLET_SITE("X"));
    // Maxima are never neighbours and never at an end: at most (n - 1) / 2,
    // and the scan writes at most four entries past what it keeps. The room
    // for all of them is taken at once and written only as far as the peaks
    // go: pages never written cost no memory, and nothing is copied to grow.
    const int32_t most = n >= 3 ? (n - 1) / 2 : 0;
    reserveForWrite(ctx, peakLocations, most + 5, 0, QUILLET_SITE("peakLocations"));
    reserveForWrite(ctx, peakValues, most + 5, 0, QUILLET_SITE("peakValues"));
    Scan s{X->data, n, minPeakHeight, threshold, peakLocations->data, peakValues->data, 1, 0, false};
    if (n > 0) s.infinite = isInfinite(X->data[0]) || (n > 1 && isInfinite(X->data[1]));
    while (s.i < n - 1 && !s.infinite) {
        pollInterruptFlag(ctx);
        blockTo(s, hm::imin(n - 1, s.i + kBlock));
    }
    peakLocations->size[0] = s.count;
    peakValues->size[0] = s.count;
    return !s.infinite;
}

}  // namespace quillet
