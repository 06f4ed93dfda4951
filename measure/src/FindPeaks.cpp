/*
 * Finds the peaks of a signal in one of two ways, then narrows the list in place. A pass for
 * finite signals runs first, and if it returns false the separate steps start again from X and
 * fill the same two output arrays. Values and locations then go through distance removal, ordering
 * and the count limit as a pair, each step working on what the one before it left.
 */
#include "measure/src/FindPeaks.h"

#include "runtime/runtime_checks.h"
#include "measure/src/find_peaks/find_peaks_steps.h"

namespace quillet {

namespace {

// The first three steps as they stand, for a signal with infinite samples.
void peaksOfSignalWithInfinities(const CallContext* ctx, const DynArray<double>* X, double threshold,
                                 double minPeakHeight, DynArray<double>* peakValues,
                                 DynArray<double>* peakLocations) {
    qrt_heapStackEnter();
    DynArray<double>* yWork = nullptr;
    DynArray<double>* posInfLocations = nullptr;
    DynArray<double>* candidateLocations = nullptr;
    dynArrayInit(ctx, &yWork, 1, true);
    dynArrayInit(ctx, &posInfLocations, 1, true);
    dynArrayInit(ctx, &candidateLocations, 2, true);

    const CallContext parseCtx = childContext(ctx, QUILLET_SITE("parse_inputs"));
    // y is whatever pointer parse_inputs returns, and yWork is among its arguments, so the work
    // arrays must stay allocated until the last step has read y.
    const DynArray<double>* y = parse_inputs(&parseCtx, X, yWork, posInfLocations);
    const CallContext heightCtx = childContext(ctx, QUILLET_SITE("getPeaksAboveMinPeakHeight"));
    getPeaksAboveMinPeakHeight(&heightCtx, y, minPeakHeight, candidateLocations);
    const CallContext thresholdCtx = childContext(ctx, QUILLET_SITE("removePeaksBelowThreshold"));
    removePeaksBelowThreshold(&thresholdCtx, y, yWork, candidateLocations, threshold, posInfLocations,
                              peakLocations, peakValues);

    dynArrayFree(&candidateLocations);
    dynArrayFree(&posInfLocations);
    dynArrayFree(&yWork);
    qrt_heapStackLeave();
}

}  // namespace

void FindPeaks(const CallContext* ctx, const DynArray<double>* X, const char sortOrder[7], double threshold,
               double minPeakHeight, double minPeakDistance, double nPeaks, DynArray<double>* peakValues,
               DynArray<double>* peakLocations) {
    // Most signals hold no infinity; the pass that finds their peaks tells.
    const CallContext finiteCtx = childContext(ctx, QUILLET_SITE("peaksOfFiniteSignal"));
    // Locations come before values in this call, but after them in the fallback. Both have the
    // same type, so the compiler would not notice a swap.
    if (!peaksOfFiniteSignal(&finiteCtx, X, minPeakHeight, threshold, peakLocations, peakValues))
        peaksOfSignalWithInfinities(ctx, X, threshold, minPeakHeight, peakValues, peakLocations);

    const CallContext distanceCtx = childContext(ctx, QUILLET_SITE("removePeaksSeparatedByLessThanMinPeakDistance"));
    removePeaksSeparatedByLessThanMinPeakDistance(&distanceCtx, peakValues, peakLocations, minPeakDistance);
    const CallContext orderCtx = childContext(ctx, QUILLET_SITE("orderPeaks"));
    orderPeaks(&orderCtx, peakValues, peakLocations, sortOrder);
    // The limit works on the list as already ordered, so moving it before orderPeaks could change
    // which peaks remain.
    const CallContext keepCtx = childContext(ctx, QUILLET_SITE("keepAtMostNpPeaks"));
    keepAtMostNpPeaks(&keepCtx, peakValues, peakLocations, nPeaks);
}

}  // namespace quillet
