// The two state levels of a waveform from its 100-bin histogram.
#pragma once

#include "measure/signal/internal/getHistogram.h"

namespace quillet {

// stateLevels = [lower, upper]: the centres of the fullest bin of the lower
// part (bins iLow .. iMid) and of the upper part (iMid .. iHigh), where iLow
// and iHigh are the lowest and highest occupied bins and
// iMid = iLow + floor((iHigh - iLow) * 0.5) belongs to both. Ties go to the
// lowest bin. A centre is (k - 0.5) * ((xMax - xMin) / 100) + xMin, in that
// order. No occupied bin gives [NaN, NaN].
void getLevelsByHistogram(const double counts[HistogramBins], double xMin, double xMax, double stateLevels[2]);

}  // namespace quillet
