#include "kernels/reductions.h"

#include <initializer_list>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "runtime/host_math.h"
#include "runtime/interrupt_poll.h"
#include "runtime/runtime_checks.h"

namespace quillet {
namespace {

// Where the scans for an extreme start: the first element that is not NaN,
// n when all are NaN; an empty x raises.
int32_t firstNumber(const CallContext* ctx, const DynArray<double>* x) {
    const int32_t n = numel(x);
    if (n == 0) qrt_raiseError(ctx, QUILLET_SITE("x"), msg::MinOrMaxVarDimZero, 0, nullptr);
    checkForLoopBound(ctx, n, QUILLET_SITE("x"));
    int32_t start = 0;
    while (start < n && hm::isNaN(x->data[start])) ++start;
    return start;
}

// The first element of [first, end) that equals `value`: of equal values
// the scans keep the first, which only for 0 and -0 differs from another.
// `first` when there is none, as when another thread changed x meanwhile.
int32_t firstEqual(const double* v, int32_t first, int32_t end, double value) {
    for (int32_t i = first; i < end; ++i)
        if (v[i] == value) return i;
    return first;
}

// The least (with Least) and the greatest (with Greatest) of v[first, end)
// and the ones given, never NaN: each lane keeps its own, replaced only by a
// strictly smaller or greater element (the SSE2 min and max return their
// second operand, the running one, on ties and NaN).
template <bool Least, bool Greatest>
void extremesOf(const double* v, int32_t first, int32_t end, double& least, double& greatest) {
    int32_t i = first;
#if defined(__SSE2__)
    __m128d lows = _mm_set1_pd(least), highs = _mm_set1_pd(greatest);
    for (; i + 2 <= end; i += 2) {
        const __m128d u = _mm_loadu_pd(v + i);
        if (Least) lows = _mm_min_pd(u, lows);
        if (Greatest) highs = _mm_max_pd(u, highs);
    }
    for (const double u : {_mm_cvtsd_f64(lows), _mm_cvtsd_f64(_mm_unpackhi_pd(lows, lows))})
        if (Least) least = u < least ? u : least;
    for (const double u : {_mm_cvtsd_f64(highs), _mm_cvtsd_f64(_mm_unpackhi_pd(highs, highs))})
        if (Greatest) greatest = u > greatest ? u : greatest;
#endif
    for (; i < end; ++i) {
        if (Least) least = v[i] < least ? v[i] : least;
        if (Greatest) greatest = v[i] > greatest ? v[i] : greatest;
    }
}

// The scan shared by max and min: start at the first element that is not
// NaN and replace the current extreme only on a strict improvement, so NaN
// elements never win and ties keep the first occurrence. Run a stretch at a
// time: a stretch whose extreme improves on the one so far holds the new
// one at its first element of that value.
template <bool Greatest>
Extreme scanExtreme(const CallContext* ctx, const DynArray<double>* x) {
    const int32_t n = numel(x);
    const double* v = x->data;
    const int32_t start = firstNumber(ctx, x);
    if (start == n) return Extreme{v[0], 1};
    double best = v[start];
    int32_t at = start;
    constexpr int32_t Stretch = 1024;
    forEachBlock(ctx, start + 1, n, [&](int32_t first, int32_t end) {
        for (int32_t from = first; from < end; from += Stretch) {
            const int32_t to = hm::imin(end, from + Stretch);
            double least = best, greatest = best;
            extremesOf<!Greatest, Greatest>(v, from, to, least, greatest);
            const double extreme = Greatest ? greatest : least;
            if (Greatest ? extreme > best : extreme < best) {
                at = firstEqual(v, from, to, extreme);
                best = v[at];
            }
        }
    });
    return Extreme{best, at + 1};
}

// Whether each of v(i) - v(i - 1), i = start .. end - 1, is exact by Sterbenz's
// lemma (both positive, within a factor of 2 of each other, finite), two at
// a time where the processor has SSE2; *least becomes the least of them and
// the one given.
bool exactDifferences(const double* v, int32_t start, int32_t end, double* least) {
    bool all = true;
    double low = *least;
    int32_t i = start;
#if defined(__SSE2__)
    const __m128d zero = _mm_setzero_pd(), infinity = _mm_set1_pd(hm::infValue());
    __m128d exact = _mm_castsi128_pd(_mm_set1_epi32(-1));
    __m128d lows = _mm_set1_pd(low);
    for (; i + 2 <= end; i += 2) {
        const __m128d a = _mm_loadu_pd(v + i - 1), b = _mm_loadu_pd(v + i);
        const __m128d ordered = _mm_and_pd(_mm_cmple_pd(b, _mm_add_pd(a, a)), _mm_cmple_pd(a, _mm_add_pd(b, b)));
        exact = _mm_and_pd(exact, _mm_and_pd(ordered, _mm_and_pd(_mm_cmpgt_pd(a, zero), _mm_cmplt_pd(b, infinity))));
        lows = _mm_min_pd(_mm_sub_pd(b, a), lows);
    }
    all = _mm_movemask_pd(exact) == 3;
    for (const double u : {_mm_cvtsd_f64(lows), _mm_cvtsd_f64(_mm_unpackhi_pd(lows, lows))}) low = u < low ? u : low;
#endif
    for (; i < end; ++i) {
        const double a = v[i - 1], b = v[i];
        all &= (a > 0.0) & (b <= a * 2.0) & (a <= b * 2.0) & (b < hm::infValue());
        low = b - a < low ? b - a : low;
    }
    *least = low;
    return all;
}

}  // namespace

double sum(const DynArray<double>* x) {
    const int32_t n = numel(x);
    if (n == 0) return 0.0;
    const double* v = x->data;
    double total = v[0];
    for (int32_t i = 1; i < n; ++i) total += v[i];
    return total;
}

double mean(const DynArray<double>* x) { return sum(x) / static_cast<double>(numel(x)); }

void diff(const CallContext* ctx, const DynArray<double>* x, DynArray<double>* y) {
    const int32_t n = numel(x);
    checkForLoopBound(ctx, n, QUILLET_SITE("x"));
    const int32_t count = n > 1 ? n - 1 : 0;
    resizeColumn(ctx, y, count, QUILLET_SITE("diff"));
    const double* v = x->data;
    double* d = y->data;
    forEachBlock(ctx, 0, count, [&](int32_t first, int32_t end) {
        for (int32_t i = first; i < end; ++i) d[i] = v[i + 1] - v[i];
    });
}

Extreme maxWithPosition(const CallContext* ctx, const DynArray<double>* x) {
    return scanExtreme<true>(ctx, x);
}

Extreme minWithPosition(const CallContext* ctx, const DynArray<double>* x) {
    return scanExtreme<false>(ctx, x);
}

// Both scans at once: each keeps its own stretch by stretch, and the sign of
// a zero extreme comes from the first zero, as the scans keep it.
ExtremeValues extremeValues(const CallContext* ctx, const DynArray<double>* x) {
    const int32_t n = numel(x);
    const double* v = x->data;
    const int32_t start = firstNumber(ctx, x);
    if (start == n) return ExtremeValues{v[0], v[0]};
    double least = v[start];
    double greatest = v[start];
    forEachBlock(ctx, start + 1, n, [&](int32_t first, int32_t end) {
        extremesOf<true, true>(v, first, end, least, greatest);
    });
    if (least == 0.0) least = v[firstEqual(v, start, n, 0.0)];
    if (greatest == 0.0) greatest = v[firstEqual(v, start, n, 0.0)];
    return ExtremeValues{least, greatest};
}

double maxValue(const CallContext* ctx, const DynArray<double>* x) { return maxWithPosition(ctx, x).value; }

double minValue(const CallContext* ctx, const DynArray<double>* x) { return minWithPosition(ctx, x).value; }

DifferencePrefix differencePrefix(const double* v, int32_t n) {
    DifferencePrefix prefix{2, v[1] - v[0], v[1] - v[0]};
    if (v[0] != 0.0 || !(hm::abs(v[1]) < hm::infValue())) return prefix;
    constexpr int32_t Block = 2048;
    for (int32_t start = 2; start < n;) {
        const int32_t end = hm::imin(n, start + Block);
        double least = prefix.least;
        if (!exactDifferences(v, start, end, &least)) break;
        prefix = {end, v[end - 1], least};
        start = end;
    }
    return prefix;
}

}  // namespace quillet
