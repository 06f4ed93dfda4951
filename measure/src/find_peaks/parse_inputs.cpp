#include <cstring>

#include "gateway/host_math.h"
#include "gateway/runtime_checks.h"
#include "measure/src/find_peaks/find_peaks_steps.h"

namespace quillet {

void parse_inputs(const CallContext* ctx, const DynArray<double>* X, DynArray<double>* yWork,
                  DynArray<double>* posInfLocations) {
    const int32_t n = numel(X);
    checkForLoopBound(ctx, n, QUILLET_SITE("X"));
    const double* x = X->data;
    const double inf = hm::infValue();
    int32_t posInfCount = 0;
    int32_t negInfCount = 0;
    for (int32_t k = 0; k < n; ++k) {
        posInfCount += x[k] == inf;
        negInfCount += x[k] == -inf;
    }
    resizeColumn(ctx, posInfLocations, posInfCount, QUILLET_SITE("isPosInf"));
    if (posInfCount + negInfCount == 0) {
        // Nothing to replace: yWork is X itself, read only.
        yWork->data = X->data;
        yWork->size[0] = n;
        yWork->capacity = n;
        yWork->ownsData = false;
        return;
    }
    resizeColumn(ctx, yWork, n, QUILLET_SITE("yWork"));
    double* y = yWork->data;
    std::memcpy(y, x, static_cast<size_t>(n) * sizeof(double));
    int32_t found = 0;
    for (int32_t k = 0; k < n; ++k) {
        if (!hm::isInf(y[k])) continue;
        y[k] = hm::sign(x[k]) * 1.7976931348623157e308;
        if (y[k] > 0.0) posInfLocations->data[found++] = k + 1;
    }
}

}  // namespace quillet
