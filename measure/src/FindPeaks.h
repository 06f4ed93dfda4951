#pragma once

#include "kernels/dyn_array.h"

namespace quillet {

// Peaks of X filtered by height, threshold and distance, ordered by location
// or, when sortOrder is exactly "descend", by height, and limited to nPeaks.
// Locations are 1-based. X is never changed.
void FindPeaks(const CallContext* ctx, const DynArray<double>* X, const char sortOrder[7], double threshold,
               double minPeakHeight, double minPeakDistance, double nPeaks, DynArray<double>* peakValues,
               DynArray<double>* peakLocations);

}  // namespace quillet
