#include "kernels/reductions.h"
#include "measure/signal/internal/getHistogram.h"
#include "measure/signal/internal/getLevelsByHistogram.h"
#include "measure/src/bilevel_metrics/bilevel_steps.h"
#include "runtime/runtime_checks.h"

namespace quillet {

void computeStateLevels(const CallContext* ctx, const DynArray<double>* x, double stateLevels[2]) {
    const CallContext minCtx = childContext(ctx, QUILLET_SITE("min"));
    const double xMin = minValue(&minCtx, x);
    const CallContext maxCtx = childContext(ctx, QUILLET_SITE("max"));
    const double xMax = maxValue(&maxCtx, x);
    double counts[HistogramBins];
    const CallContext histogramCtx = childContext(ctx, QUILLET_SITE("getHistogram"));
    getHistogram(&histogramCtx, x, xMin, xMax, counts);
    getLevelsByHistogram(counts, xMin, xMax, stateLevels);
}

}  // namespace quillet
