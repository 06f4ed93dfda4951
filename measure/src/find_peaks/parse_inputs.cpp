#include <cstring>

#include "runtime/host_math.h"
#include "runtime/interrupt_poll.h"
#include "runtime/runtime_checks.h"
#include "measure/src/find_peaks/find_peaks_steps.h"

namespace quillet {

const DynArray<double>* parse_inputs(const CallContext* ctx, const DynArray<double>* X, DynArray<double>* yWork,
                                     DynArray<double>* posInfLocations) {
    const int32_t n = numel(X);
    checkForLoopBound(ctx, n, QUILLET_SITE("X"));
    const double* x = X->data;
    // Most signals hold no infinity: find that out with the largest
    // magnitude of each block of eight (NaNs never win a comparison).
    const double inf = hm::infValue();
    bool anyInfinite = false;
    int32_t k = 0;
    for (; k + 8 <= n && !anyInfinite; k += 8) {
        if ((k & (PollBlock - 1)) == 0) pollInterruptFlag(ctx);
        double largest = 0.0;
        for (int32_t j = 0; j < 8; ++j) {
            const double magnitude = hm::abs(x[k + j]);
            largest = magnitude > largest ? magnitude : largest;
        }
        anyInfinite = largest == inf;
    }
    for (; k < n && !anyInfinite; ++k) anyInfinite = hm::isInf(x[k]);
    if (!anyInfinite) {
        // Nothing to replace: the peaks are found in X itself.
        resizeColumn(ctx, posInfLocations, 0, QUILLET_SITE("isPosInf"));
        return X;
    }
    // X may change under the call: from here on only the private copy is
    // read, so the +Inf count and the positions written agree.
    resizeColumn(ctx, yWork, n, QUILLET_SITE("yWork"));
    double* y = yWork->data;
    std::memcpy(y, x, static_cast<size_t>(n) * sizeof(double));
    int32_t posInfCount = 0;
    for (k = 0; k < n; ++k) posInfCount += y[k] == inf;
    resizeColumn(ctx, posInfLocations, posInfCount, QUILLET_SITE("isPosInf"));
    int32_t found = 0;
    for (k = 0; k < n; ++k) {
        if (!hm::isInf(y[k])) continue;
        y[k] = hm::sign(y[k]) * 1.7976931348623157e308;
        if (y[k] > 0.0) posInfLocations->data[found++] = k + 1;
    }
    return yWork;
}

}  // namespace quillet
