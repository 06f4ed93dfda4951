#include "measure/signal/internal/getHistogram.h"

#include "runtime/host_math.h"
#include "runtime/runtime_checks.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quillet {

namespace {

// The bin of each of v[0 .. count - 1]: s = ((v - xMin) * 100) / range, bin
// ceil(s), 1 for s = 0; 0 (not counted) outside 1 .. 100, which also drops a
// scaled value below 0 that a sample changed since the extremes were taken
// could give, and NaN. For 0 < s <= 100, ceil(s) is trunc(s), plus 1 where s
// is above it.
void binsOf(const double* v, int32_t count, double xMin, double range, int32_t* bins) {
    int32_t i = 0;
#if defined(__SSE2__)
    const __m128d low = _mm_set1_pd(xMin), spread = _mm_set1_pd(range), hundred = _mm_set1_pd(100.0);
    const __m128d zero = _mm_setzero_pd(), one = _mm_set1_pd(1.0);
    for (; i + 2 <= count; i += 2) {
        const __m128d s = _mm_div_pd(_mm_mul_pd(_mm_sub_pd(_mm_loadu_pd(v + i), low), hundred), spread);
        const __m128d inside = _mm_and_pd(_mm_cmpgt_pd(s, zero), _mm_cmple_pd(s, hundred));
        const __m128d whole = _mm_cvtepi32_pd(_mm_cvttpd_epi32(_mm_and_pd(s, inside)));
        const __m128d ceiling = _mm_add_pd(whole, _mm_and_pd(_mm_cmpgt_pd(s, whole), one));
        const __m128d bin = _mm_or_pd(_mm_and_pd(inside, ceiling), _mm_and_pd(_mm_cmpeq_pd(s, zero), one));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(bins + i), _mm_cvttpd_epi32(bin));
    }
#endif
    for (; i < count; ++i) {
        const double s = ((v[i] - xMin) * 100.0) / range;
        double bin = hm::ceil(s);
        if (s == 0.0) bin += 1.0;
        bins[i] = bin >= 1.0 && bin <= static_cast<double>(HistogramBins) ? static_cast<int32_t>(bin) : 0;
    }
}

}  // namespace

void getHistogram(const CallContext* ctx, const DynArray<double>* x, double xMin, double xMax,
                  double counts[HistogramBins]) {
    double range = xMax - xMin;
    if (range == 0.0) range = 2.220446049250313e-16;
    const int32_t n = numel(x);
    checkForLoopBound(ctx, n, QUILLET_SITE("x"));
    const double* v = x->data;
    // Whole counts, in four tallies that take turns: a run of samples in one
    // bin (the flat tops of a pulse) then adds to four counts, not one after
    // the other to the same. The bins of a block of samples are formed first,
    // two at a time where the processor has SSE2 (the same operations on each
    // sample), then counted.
    constexpr int32_t Tallies = 4;
    constexpr int32_t Block = 1024;
    int32_t tallies[Tallies][HistogramBins + 1] = {};
    int32_t bins[Block];
    for (int32_t start = 0; start < n; start += Block) {
        const int32_t count = hm::imin(Block, n - start);
        binsOf(v + start, count, xMin, range, bins);
        int32_t i = 0;
        for (; i + Tallies <= count; i += Tallies)
            for (int32_t t = 0; t < Tallies; ++t) ++tallies[t][bins[i + t]];
        for (; i < count; ++i) ++tallies[0][bins[i]];
    }
    for (int32_t k = 0; k < HistogramBins; ++k) {
        int64_t total = 0;
        for (int32_t t = 0; t < Tallies; ++t) total += tallies[t][k + 1];
        counts[k] = static_cast<double>(total);
    }
}

}  // namespace quillet
