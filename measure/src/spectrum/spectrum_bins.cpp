/*
 * Measures a spectrum's mean bin spacing and finds the largest value among a bin and its direct
 * neighbours.
 */
#include "kernels/reductions.h"
#include "measure/src/spectrum/spectrum_helpers.h"
#include "runtime/host_math.h"
#include "runtime/runtime_checks.h"

namespace quillet {

double binWidth(const DynArray<double>* f) {
    const int32_t n = numel(f);
    if (n < 2) return hm::nanValue();  // the mean of no difference, 0 / 0
    const double* v = f->data;
    const DifferencePrefix prefix = differencePrefix(v, n);
    // The loop continues the total from prefix.end. Frequencies 0, 2, 4 total 4 over two
    // differences: width 2.
    double total = prefix.total;
    for (int32_t i = prefix.end; i < n; ++i) total += v[i] - v[i - 1];
    return total / static_cast<double>(n - 1);
}

BinValue largestOfThreeBins(const CallContext* ctx, const DynArray<double>* W, int32_t i, int32_t N) {
    const int32_t lo = hm::imax(1, i - 1);
    const int32_t hi = hm::imin(i + 1, N);
    const int32_t n = numel(W);
    checkIndex(ctx, lo, 1, n, QUILLET_SITE("W"));
    checkIndex(ctx, hi, 1, n, QUILLET_SITE("W"));
    const double* w = W->data;
    // Starting at a number matters because no comparison with NaN succeeds. Later NaNs lose, and
    // ties keep the lower index: 3, 7, 7 gives the middle bin.
    int32_t at = lo;
    while (at < hi && hm::isNaN(w[at - 1])) ++at;
    if (hm::isNaN(w[at - 1])) return BinValue{w[lo - 1], lo};
    BinValue best{w[at - 1], at};
    for (int32_t k = at + 1; k <= hi; ++k)
        if (w[k - 1] > best.value) best = BinValue{w[k - 1], k};
    return best;
}

}  // namespace quillet
