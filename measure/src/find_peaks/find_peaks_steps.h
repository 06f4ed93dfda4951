// The steps of FindPeaks, each on the results of the one before. Locations
// are 1-based sample positions held as doubles.
#pragma once

#include "kernels/dyn_array.h"

namespace quillet {

// parse_inputs, getPeaksAboveMinPeakHeight and removePeaksBelowThreshold in
// one pass over X, for an X without an infinite sample: false, with the
// results holding nothing of use, when X has one after all.
bool peaksOfFiniteSignal(const CallContext* ctx, const DynArray<double>* X, double minPeakHeight, double threshold,
                         DynArray<double>* peakLocations, DynArray<double>* peakValues);

// The signal the peaks are found in: X itself, read only, when X holds no
// infinity; otherwise yWork, X's private copy with each infinite sample
// replaced by the largest finite double of its sign. posInfLocations: the
// positions of the +Inf samples, ascending (the true entries of isPosInf).
const DynArray<double>* parse_inputs(const CallContext* ctx, const DynArray<double>* X, DynArray<double>* yWork,
                                     DynArray<double>* posInfLocations);

// The local maxima of y strictly above minPeakHeight, ascending, as a 2-D
// column of locations (their values are y at them).
void getPeaksAboveMinPeakHeight(const CallContext* ctx, const DynArray<double>* y, double minPeakHeight,
                                DynArray<double>* locations);

// Deletes the candidates whose smaller rise over their two neighbours in y
// is below threshold, gives the +Inf samples back to yWork (then y itself)
// and unites the rest with them. peakLocations ascend; peakValues are y at
// them.
void removePeaksBelowThreshold(const CallContext* ctx, const DynArray<double>* y, DynArray<double>* yWork,
                               DynArray<double>* locations, double threshold,
                               const DynArray<double>* posInfLocations, DynArray<double>* peakLocations,
                               DynArray<double>* peakValues);

// From the highest peak down, every peak not yet marked marks the others
// within minPeakDistance samples of it (bounds included), and the marked
// peaks go, those marked after their own turn among them. Runs only when
// there is a peak and the distance is not exactly 1. The survivors keep
// their location order, from which orderPeaks gives what it gives from them
// in height order.
void removePeaksSeparatedByLessThanMinPeakDistance(const CallContext* ctx, DynArray<double>* peakValues,
                                                   DynArray<double>* peakLocations, double minPeakDistance);

// By height, descending, when sortOrder is exactly "descend"; by location
// otherwise, which is the order the peaks arrive in. Ties keep their order.
void orderPeaks(const CallContext* ctx, DynArray<double>* peakValues, DynArray<double>* peakLocations,
                const char sortOrder[7]);

// Keeps the first nPeaks peaks when there are more. An nPeaks of at least 1
// must then be an integer; one peak and an nPeaks below 1 raise
// "Vantor:FE:PotentialVectorVector".
void keepAtMostNpPeaks(const CallContext* ctx, DynArray<double>* peakValues, DynArray<double>* peakLocations,
                       double nPeaks);

// companion(i) = companion(idx(i)) for every i: a companion vector put in
// the order a sort gave its permutation idx.
void reorderByPositions(const CallContext* ctx, DynArray<double>* companion, const DynArray<int32_t>* idx);

}  // namespace quillet
