#include "measure/signal/internal/getHistogram.h"

#include "runtime/host_math.h"
#include "runtime/runtime_checks.h"

namespace quillet {

void getHistogram(const CallContext* ctx, const DynArray<double>* x, double xMin, double xMax,
                  double counts[HistogramBins]) {
    double range = xMax - xMin;
    if (range == 0.0) range = 2.220446049250313e-16;
    for (int32_t k = 0; k < HistogramBins; ++k) counts[k] = 0.0;
    const int32_t n = numel(x);
    checkForLoopBound(ctx, n, QUILLET_SITE("x"));
    const double* v = x->data;
    for (int32_t i = 0; i < n; ++i) {
        const double s = ((v[i] - xMin) * 100.0) / range;
        double bin = hm::ceil(s);
        if (s == 0.0) bin += 1.0;
        // Also drops a scaled value below 0, which a sample changed since the
        // extremes were taken could give.
        if (bin >= 1.0 && bin <= static_cast<double>(HistogramBins)) counts[static_cast<int32_t>(bin) - 1] += 1.0;
    }
}

}  // namespace quillet
