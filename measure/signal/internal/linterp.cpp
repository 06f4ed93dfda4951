/*
 * Finds where straight lines through pairs of points reach given ordinates, checking all lengths
 * before it touches the output.
 */
#include "measure/signal/internal/linterp.h"

#include "runtime/runtime_checks.h"

namespace quillet {

void linterp(const CallContext* ctx, const DynArray<double>* x1, const DynArray<double>* x2,
             const DynArray<double>* y1, const DynArray<double>* y2, const DynArray<double>* y,
             DynArray<double>* x) {
    const int32_t n = numel(x1);
    // Together the four checks tie every input to length n, so resizing x to n keeps the length of
    // an input it aliases.
    checkSizeEqual(ctx, n, numel(x2), QUILLET_SITE("x2"));
    checkSizeEqual(ctx, numel(y1), numel(y), QUILLET_SITE("y"));
    checkSizeEqual(ctx, numel(y), numel(x2), QUILLET_SITE("x2"));
    checkSizeEqual(ctx, numel(y1), numel(y2), QUILLET_SITE("y2"));
    checkForLoopBound(ctx, n, QUILLET_SITE("x1"));
    // x may be one of the inputs: their buffers are read after its resize.
    resizeColumn(ctx, x, n, QUILLET_SITE("x"));
    const double* a1 = x1->data;
    const double* a2 = x2->data;
    const double* b1 = y1->data;
    const double* b2 = y2->data;
    const double* level = y->data;
    for (int32_t i = 0; i < n; ++i) {
        const double p = (a2[i] - a1[i]) * (level[i] - b1[i]);
        const double q = b2[i] - b1[i];
        // Element i of every input is read before this write, so an aliased input is not
        // overwritten too early.
        x->data[i] = a1[i] + p / q;
    }
}

}  // namespace quillet
