// The 100-bin histogram of a waveform's values between their extremes.
#pragma once

#include "kernels/dyn_array.h"

namespace quillet {

inline constexpr int32_t HistogramBins = 100;

// counts(k): the samples whose scaled value s = ((x(i) - xMin) * 100) / range
// lies in (k - 1, k], bin 1 also taking s = 0. range is xMax - xMin, or 2^-52
// when that is exactly 0. Samples outside the bins (NaN, or s above 100 after
// rounding) are not counted.
void getHistogram(const CallContext* ctx, const DynArray<double>* x, double xMin, double xMax,
                  double counts[HistogramBins]);

}  // namespace quillet
