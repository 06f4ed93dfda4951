#include "measure/src/spectrum/spectrum_helpers.h"
#include "runtime/runtime_checks.h"

namespace quillet {

int32_t clearLocalPeak(const CallContext* ctx, DynArray<double>* P, int32_t k) {
    const int32_t n = numel(P);
    checkIndex(ctx, k, 1, n, QUILLET_SITE("P"));
    double* p = P->data;  // P(i) is p[i - 1]
    // Bins left + 1 ... right - 1 are the peak and its skirts.
    int32_t left = k - 1;
    while (left > 0 && p[left] >= p[left - 1]) --left;
    int32_t right = k + 1;
    while (right <= n && p[right - 2] >= p[right - 1]) ++right;
    for (int32_t i = left; i < right - 1; ++i) p[i] = 0.0;
    return right - left - 1;
}

}  // namespace quillet
