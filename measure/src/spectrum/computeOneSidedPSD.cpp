/*
 * Turns a spectrum in place into linear power density and, when its first frequency is negative,
 * drops the negative-frequency bins from P and f alike.
 */
#include "kernels/null_assignment.h"
#include "measure/src/spectrum/spectrum_helpers.h"
#include "runtime/host_math.h"
#include "runtime/runtime_checks.h"

namespace quillet {

void computeOneSidedPSD(const CallContext* ctx, DynArray<double>* f, DynArray<double>* P, double rbw,
                        bool isPowerSpec, bool isDecibelUnit) {
    const int32_t n = numel(P);
    checkForLoopBound(ctx, n, QUILLET_SITE("P"));
    double* p = P->data;
    // The product first, then the exponential: one pass gives the same bits.
    if (isDecibelUnit)
        for (int32_t i = 0; i < n; ++i) p[i] = hm::exp(p[i] * kDecibelFactor);
    // This follows the decibel step because rbw divides linear power, not decibels.
    if (isPowerSpec)
        for (int32_t i = 0; i < n; ++i) p[i] = p[i] / rbw;

    const int32_t nf = numel(f);
    checkIndex(ctx, 1, 1, nf, QUILLET_SITE("f"));
    // The first frequency alone decides: if it is zero, positive or NaN, both columns keep their
    // length.
    if (!(f->data[0] < 0.0)) return;

    qrt_heapStackEnter();
    DynArray<bool>* negative = nullptr;
    dynArrayInit(ctx, &negative, 1, true);
    resizeColumn(ctx, negative, nf, QUILLET_SITE("negative"));
    // One mask serves both deletions, so P and f stay paired: f = [-1 0 1] drops bin 1 from each.
    for (int32_t i = 0; i < nf; ++i) negative->data[i] = f->data[i] < 0.0;
    const CallContext deleteP = childContext(ctx, QUILLET_SITE("P"));
    nullAssignment(&deleteP, P, negative);
    const CallContext deleteF = childContext(ctx, QUILLET_SITE("f"));
    nullAssignment(&deleteF, f, negative);
    dynArrayFree(&negative);
    qrt_heapStackLeave();
}

}  // namespace quillet
