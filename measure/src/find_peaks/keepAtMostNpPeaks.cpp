#include "runtime/runtime_checks.h"
#include "measure/src/find_peaks/find_peaks_steps.h"

namespace quillet {

void keepAtMostNpPeaks(const CallContext* ctx, DynArray<double>* peakValues, DynArray<double>* peakLocations,
                       double nPeaks) {
    const int32_t count = numel(peakLocations);
    if (!(nPeaks < count)) return;  // a NaN nPeaks keeps everything
    if (nPeaks >= 1.0) checkInteger(ctx, nPeaks, QUILLET_SITE("nPeaks"));
    const int32_t kept = nPeaks >= 1.0 ? static_cast<int32_t>(nPeaks) : 0;
    // Cutting a one-element vector to other than one element is refused.
    checkVectorSelection(ctx, count, kept, QUILLET_SITE("peakLocations"));
    peakValues->size[0] = kept;
    peakLocations->size[0] = kept;
}

}  // namespace quillet
