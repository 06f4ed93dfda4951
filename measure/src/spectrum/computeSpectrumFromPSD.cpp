/*
 * Turns linear spectrum values into display values in up to three passes over one output buffer:
 * copy or divide by rbw, take log10 in place, scale by 10.
 */
#include "kernels/elementwise.h"
#include "measure/src/spectrum/spectrum_helpers.h"
#include "runtime/runtime_checks.h"

namespace quillet {

void computeSpectrumFromPSD(const CallContext* ctx, const DynArray<double>* values, double rbw, bool isPowerSpec,
                            bool isDecibelUnit, DynArray<double>* y) {
    const int32_t n = numel(values);
    checkForLoopBound(ctx, n, QUILLET_SITE("values"));
    resizeColumn(ctx, y, n, QUILLET_SITE("y"));
    const double* v = values->data;
    double* out = y->data;
    if (isPowerSpec) {
        for (int32_t i = 0; i < n; ++i) out[i] = v[i];
    } else {
        // With rbw 10, a linear 50 becomes 5, shown in dB as about 6.99.
        for (int32_t i = 0; i < n; ++i) out[i] = v[i] / rbw;
    }
    if (!isDecibelUnit) return;
    // Every value is checked before the first logarithm.
    const CallContext logCtx = childContext(ctx, QUILLET_SITE("log10"));
    log10Values(&logCtx, y, y);
    for (int32_t i = 0; i < n; ++i) out[i] = out[i] * 10.0;
}

}  // namespace quillet
