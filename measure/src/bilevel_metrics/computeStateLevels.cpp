#include "kernels/reductions.h"
#include "measure/signal/internal/getHistogram.h"
#include "measure/signal/internal/getLevelsByHistogram.h"
#include "measure/src/bilevel_metrics/bilevel_steps.h"
#include "runtime/runtime_checks.h"

namespace quillet {

void computeStateLevels(const CallContext* ctx, const DynArray<double>* x, double stateLevels[2]) {
    // Both extremes in one pass; an empty x fails at the minimum, taken first.
    const CallContext minCtx = childContext(ctx, QUILLET_SITE("min"));
    const ExtremeValues extremes = extremeValues(&minCtx, x);
    const double xMin = extremes.min;
    const double xMax = extremes.max;
    double counts[HistogramBins];
    const CallContext histogramCtx = childContext(ctx, QUILLET_SITE("getHistogram"));
    getHistogram(&histogramCtx, x, xMin, xMax, counts);
    getLevelsByHistogram(counts, xMin, xMax, stateLevels);
}

}  // namespace quillet
