#include "measure/src/spectrum/bin_search.h"

#include <initializer_list>

#include "runtime/host_math.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quillet {

// Two lanes at a time where the processor has SSE2: the pairs (f(i - 1),
// f(i)) in order and finite, and each lane's extremes, which NaN never
// replaces (the SSE2 min and max return their second operand then); only
// the value of an extreme is kept, so ties between the lanes do not matter.
BinSearch binSearchOf(const double* freq, int32_t N) {
    BinSearch bins{freq, N, true, hm::nanValue(), hm::nanValue()};
    const auto take = [&](double v) {
        if (hm::isNaN(v)) return;
        if (hm::isNaN(bins.lowest) || v < bins.lowest) bins.lowest = v;
        if (hm::isNaN(bins.highest) || v > bins.highest) bins.highest = v;
    };
    int32_t i = 0;
#if defined(__SSE2__)
    if (N >= 3 && !hm::isNaN(freq[0])) {
        const __m128d infinity = _mm_set1_pd(hm::infValue());
        const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(INT64_MAX));  // all but the sign
        __m128d ordered = _mm_castsi128_pd(_mm_set1_epi32(-1));
        __m128d lows = _mm_set1_pd(freq[0]), highs = lows;
        for (i = 1; i + 2 <= N; i += 2) {
            const __m128d before = _mm_loadu_pd(freq + i - 1), v = _mm_loadu_pd(freq + i);
            const __m128d finite = _mm_cmplt_pd(_mm_and_pd(v, magnitude), infinity);
            ordered = _mm_and_pd(ordered, _mm_and_pd(_mm_cmple_pd(before, v), finite));
            lows = _mm_min_pd(v, lows);
            highs = _mm_max_pd(v, highs);
        }
        bins.ascending = _mm_movemask_pd(ordered) == 3 && !hm::isInf(freq[0]);
        for (const __m128d lanes : {lows, highs}) {
            take(_mm_cvtsd_f64(lanes));
            take(_mm_cvtsd_f64(_mm_unpackhi_pd(lanes, lanes)));
        }
    }
#endif
    for (; i < N; ++i) {
        const double v = freq[i];
        if (hm::isNaN(v) || hm::isInf(v) || (i > 0 && !(freq[i - 1] <= v))) bins.ascending = false;
        take(v);
    }
    return bins;
}

// Why the shortcuts give the scan's answer: rounding is monotonic, so
// d(i) = f(i) - target, as computed, never decreases as f(i) grows, and
// |d| < halfBin holds exactly when -halfBin < d < halfBin.
int32_t firstBinWithin(const BinSearch& bins, double target, double halfBin) {
    const double* freq = bins.freq;
    if (hm::isNaN(bins.highest)) return 0;
    // Every bin below (above) the target by at least the nearest one's distance.
    if (target > bins.highest && !(hm::abs(bins.highest - target) < halfBin)) return 0;
    if (target < bins.lowest && !(hm::abs(bins.lowest - target) < halfBin)) return 0;
    if (bins.ascending) {
        // The bins within are a run; it starts at the first with d > -halfBin.
        int32_t lo = 0;
        int32_t hi = bins.N;
        while (lo < hi) {
            const int32_t mid = lo + (hi - lo) / 2;
            if (freq[mid] - target > -halfBin) hi = mid;
            else lo = mid + 1;
        }
        return lo < bins.N && hm::abs(freq[lo] - target) < halfBin ? lo + 1 : 0;
    }
    for (int32_t i = 0; i < bins.N; ++i)
        if (hm::abs(freq[i] - target) < halfBin) return i + 1;
    return 0;
}

}  // namespace quillet
