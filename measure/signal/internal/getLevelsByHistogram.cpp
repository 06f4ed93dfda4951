/*
 * Finds the occupied range of the histogram, splits it in the middle and converts the fullest bin
 * of each part into a level.
 */
#include "measure/signal/internal/getLevelsByHistogram.h"

#include "runtime/host_math.h"

namespace quillet {
namespace {

// The 1-based bin of the largest count in first .. last; the lowest on ties.
int32_t fullestBin(const double counts[HistogramBins], int32_t first, int32_t last) {
    int32_t best = first;
    for (int32_t k = first + 1; k <= last; ++k)
        if (counts[k - 1] > counts[best - 1]) best = k;
    return best;
}

}  // namespace

void getLevelsByHistogram(const double counts[HistogramBins], double xMin, double xMax, double stateLevels[2]) {
    int32_t iLow = 0;
    int32_t iHigh = 0;
    for (int32_t k = 1; k <= HistogramBins; ++k) {
        if (counts[k - 1] > 0.0) {
            // Bins count from 1, so 0 can mean that no occupied bin has been found yet.
            if (iLow == 0) iLow = k;
            iHigh = k;
        }
    }
    if (iLow == 0) {
        stateLevels[0] = hm::nanValue();
        stateLevels[1] = hm::nanValue();
        return;
    }
    const int32_t half = static_cast<int32_t>(hm::floor(static_cast<double>(iHigh - iLow) * 0.5));
    // Bins 11 to 90 give half = 39 and iMid = 50. With a single occupied bin both parts are that
    // bin, and the two levels are equal.
    const int32_t iMid = iLow + half;
    const int32_t kLow = fullestBin(counts, iLow, iMid);
    const int32_t kHigh = fullestBin(counts, iMid, iHigh);
    const double width = (xMax - xMin) / 100.0;
    // For xMin = 0, xMax = 10 and kLow = 11, this is 10.5 * 0.1 = 1.05.
    stateLevels[0] = (static_cast<double>(kLow) - 0.5) * width + xMin;
    stateLevels[1] = (static_cast<double>(kHigh) - 0.5) * width + xMin;
}

}  // namespace quillet
