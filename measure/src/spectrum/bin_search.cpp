#include "measure/src/spectrum/bin_search.h"

#include "runtime/host_math.h"

namespace quillet {

BinSearch binSearchOf(const double* freq, int32_t N) {
    BinSearch bins{freq, N, true, hm::nanValue(), hm::nanValue()};
    for (int32_t i = 0; i < N; ++i) {
        const double v = freq[i];
        if (hm::isNaN(v) || hm::isInf(v) || (i > 0 && !(freq[i - 1] <= v))) bins.ascending = false;
        if (hm::isNaN(v)) continue;
        if (hm::isNaN(bins.lowest) || v < bins.lowest) bins.lowest = v;
        if (hm::isNaN(bins.highest) || v > bins.highest) bins.highest = v;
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
