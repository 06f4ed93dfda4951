/*
 * Runs one plain loop per operation over the elements in linear order. Kernels with a separate
 * result check the loop bound, size the result to the element count of the input and then fill it,
 * so a 2 x 3 input gives a column of 6. That result must be a 1-D array, since resizeColumn
 * asserts it. The in-place kernels keep the shape and need no context, as they neither resize nor
 * raise.
 */
#include "kernels/elementwise.h"

#include "runtime/host_math.h"
#include "runtime/runtime_checks.h"

namespace quillet {
namespace {

// Counts the true elements of mask, stopping once `limit` are found, then
// writes their 1-based positions.
void truePositions(const CallContext* ctx, const DynArray<bool>* mask, int32_t limit,
                   DynArray<int32_t>* positions) {
    const int32_t n = numel(mask);
    checkForLoopBound(ctx, n, QUILLET_SITE("mask"));
    const bool* m = mask->data;
    int32_t count = 0;
    // Counting first lets the result be sized exactly once. For true, false, true, true and limit
    // 2, the count stops at 2 and the positions are 1 and 3. A limit of zero or less gives an
    // empty result.
    for (int32_t i = 0; i < n && count < limit; ++i) count += m[i] ? 1 : 0;
    resizeColumn(ctx, positions, count, QUILLET_SITE("positions"));
    int32_t next = 0;
    // Needs no test against n: the first pass found count true elements, so next reaches count
    // before i runs past the mask.
    for (int32_t i = 0; next < count; ++i) {
        if (m[i]) positions->data[next++] = i + 1;
    }
}

[[noreturn]] void raiseDomainError(const CallContext* ctx, const SiteRecord* site, const char* function) {
    const MessageArg arg = messageString(function);
    qrt_raiseError(ctx, site, msg::ElFunDomainError, 1, &arg);
}

}  // namespace

void find(const CallContext* ctx, const DynArray<bool>* mask, DynArray<int32_t>* positions) {
    // No mask can hold more than INT32_MAX elements, so this limit never cuts the search short.
    truePositions(ctx, mask, INT32_MAX, positions);
}

void findFirst(const CallContext* ctx, const DynArray<bool>* mask, int32_t limit, DynArray<int32_t>* positions) {
    truePositions(ctx, mask, limit, positions);
}

void absValues(const CallContext* ctx, const DynArray<double>* x, DynArray<double>* y) {
    const int32_t n = numel(x);
    checkForLoopBound(ctx, n, QUILLET_SITE("x"));
    resizeColumn(ctx, y, n, QUILLET_SITE("abs"));
    for (int32_t i = 0; i < n; ++i) y->data[i] = hm::abs(x->data[i]);
}

void expInPlace(DynArray<double>* x) {
    const int32_t n = numel(x);
    for (int32_t i = 0; i < n; ++i) x->data[i] = hm::exp(x->data[i]);
}

void signInPlace(DynArray<double>* x) {
    const int32_t n = numel(x);
    for (int32_t i = 0; i < n; ++i) x->data[i] = hm::sign(x->data[i]);
}

void square(const CallContext* ctx, const DynArray<double>* x, DynArray<double>* y) {
    const int32_t n = numel(x);
    checkForLoopBound(ctx, n, QUILLET_SITE("x"));
    resizeColumn(ctx, y, n, QUILLET_SITE("square"));
    for (int32_t i = 0; i < n; ++i) y->data[i] = x->data[i] * x->data[i];
}

void divide(const CallContext* ctx, const DynArray<double>* x, const DynArray<double>* y, DynArray<double>* z) {
    const int32_t n = numel(x);
    // Only element counts are compared, so a 2 x 3 and a 6 x 1 array may be divided.
    if (numel(y) != n) qrt_raiseError(ctx, QUILLET_SITE("divide"), msg::DimAgree, 0, nullptr);
    checkForLoopBound(ctx, n, QUILLET_SITE("x"));
    resizeColumn(ctx, z, n, QUILLET_SITE("divide"));
    for (int32_t i = 0; i < n; ++i) z->data[i] = x->data[i] / y->data[i];
}

double log10Checked(const CallContext* ctx, double v) {
    // Negative zero is not less than 0.0, so it goes on to hm::log10 like positive zero.
    if (v < 0.0) raiseDomainError(ctx, QUILLET_SITE("log10"), "log10");
    return hm::log10(v);
}

void log10Values(const CallContext* ctx, const DynArray<double>* x, DynArray<double>* y) {
    const int32_t n = numel(x);
    checkForLoopBound(ctx, n, QUILLET_SITE("x"));
    // A separate pass before the resize, so that a domain error leaves y with its old extents and
    // values.
    for (int32_t i = 0; i < n; ++i) {
        if (x->data[i] < 0.0) raiseDomainError(ctx, QUILLET_SITE("log10"), "log10");
    }
    resizeColumn(ctx, y, n, QUILLET_SITE("log10"));
    for (int32_t i = 0; i < n; ++i) y->data[i] = hm::log10(x->data[i]);
}

double sqrtChecked(const CallContext* ctx, double v) {
    if (v < 0.0) raiseDomainError(ctx, QUILLET_SITE("sqrt"), "sqrt");
    return hm::sqrt(v);
}

}  // namespace quillet
