#include "kernels/null_assignment.h"

#include "runtime/runtime_checks.h"

namespace quillet {
namespace {

void setRemainingShape(DynArray<double>* x, int32_t kept) {
    if (x->dimCount == 1 || (x->size[1] == 1 && x->size[0] != 1)) {
        x->size[0] = kept;
    } else {
        x->size[0] = 1;
        x->size[1] = kept;
    }
}

// Moves the kept elements to the front, in order, and sets the new shape.
// Compacting in place gives what copying them to a fresh buffer and back
// would: each kept element only moves towards the front.
void removeMarked(DynArray<double>* x, const bool* mask, int32_t maskCount) {
    const int32_t n = numel(x);
    const int32_t masked = maskCount < n ? maskCount : n;
    double* v = x->data;
    int32_t kept = 0;
    // Every element is written to the next free place, which only advances
    // when it is kept: no branch on the mask.
    for (int32_t j = 0; j < masked; ++j) {
        v[kept] = v[j];
        kept += !mask[j];
    }
    for (int32_t j = masked; j < n; ++j) v[kept++] = v[j];
    setRemainingShape(x, kept);
}

}  // namespace

void nullAssignment(const CallContext* ctx, DynArray<double>* x, const DynArray<bool>* mask) {
    const int32_t n = numel(x);
    const int32_t m = numel(mask);
    checkForLoopBound(ctx, m, QUILLET_SITE("mask"));
    int32_t lastTrue = m;
    while (lastTrue > 0 && !mask->data[lastTrue - 1]) --lastTrue;
    if (lastTrue > n) qrt_raiseError(ctx, QUILLET_SITE("nullAssignment"), msg::SubsDelDimMismatch, 0, nullptr);
    removeMarked(x, mask->data, m);
}

void nullAssignment(const CallContext* ctx, DynArray<double>* x, const DynArray<int32_t>* positions) {
    const int32_t n = numel(x);
    const int32_t count = numel(positions);
    checkForLoopBound(ctx, count, QUILLET_SITE("positions"));
    for (int32_t i = 0; i < count; ++i)
        if (positions->data[i] > n)
            qrt_raiseError(ctx, QUILLET_SITE("nullAssignment"), msg::SubsDelDimMismatch, 0, nullptr);

    qrt_heapStackEnter();
    DynArray<bool>* mask = nullptr;
    dynArrayInit(ctx, &mask, 1, true);
    resizeColumn(ctx, mask, n, QUILLET_SITE("mask"));  // a fresh array reads as all false
    for (int32_t i = 0; i < count; ++i)
        mask->data[checkIndex(ctx, positions->data[i], 1, n, QUILLET_SITE("positions")) - 1] = true;
    removeMarked(x, mask->data, n);
    dynArrayFree(&mask);
    qrt_heapStackLeave();
}

}  // namespace quillet
