#include "kernels/reductions.h"

#include "runtime/host_math.h"
#include "runtime/interrupt_poll.h"
#include "runtime/runtime_checks.h"

namespace quillet {
namespace {

// The scan shared by max and min: start at the first element that is not
// NaN and replace the current extreme only on a strict improvement, so NaN
// elements never win and ties keep the first occurrence.
template <class Better>
Extreme scanExtreme(const CallContext* ctx, const DynArray<double>* x, Better better) {
    const int32_t n = numel(x);
    if (n == 0) qrt_raiseError(ctx, QUILLET_SITE("x"), msg::MinOrMaxVarDimZero, 0, nullptr);
    checkForLoopBound(ctx, n, QUILLET_SITE("x"));
    const double* v = x->data;
    int32_t start = 0;
    while (start < n && hm::isNaN(v[start])) ++start;
    if (start == n) return Extreme{v[0], 1};
    double best = v[start];
    int32_t at = start;
    forEachBlock(ctx, start + 1, n, [&](int32_t first, int32_t end) {
        for (int32_t i = first; i < end; ++i) {
            if (better(v[i], best)) {
                best = v[i];
                at = i;
            }
        }
    });
    return Extreme{best, at + 1};
}

}  // namespace

double sum(const DynArray<double>* x) {
    const int32_t n = numel(x);
    if (n == 0) return 0.0;
    const double* v = x->data;
    double total = v[0];
    for (int32_t i = 1; i < n; ++i) total += v[i];
    return total;
}

double mean(const DynArray<double>* x) { return sum(x) / static_cast<double>(numel(x)); }

void diff(const CallContext* ctx, const DynArray<double>* x, DynArray<double>* y) {
    const int32_t n = numel(x);
    checkForLoopBound(ctx, n, QUILLET_SITE("x"));
    const int32_t count = n > 1 ? n - 1 : 0;
    resizeColumn(ctx, y, count, QUILLET_SITE("diff"));
    const double* v = x->data;
    double* d = y->data;
    forEachBlock(ctx, 0, count, [&](int32_t first, int32_t end) {
        for (int32_t i = first; i < end; ++i) d[i] = v[i + 1] - v[i];
    });
}

Extreme maxWithPosition(const CallContext* ctx, const DynArray<double>* x) {
    return scanExtreme(ctx, x, [](double a, double b) { return a > b; });
}

Extreme minWithPosition(const CallContext* ctx, const DynArray<double>* x) {
    return scanExtreme(ctx, x, [](double a, double b) { return a < b; });
}

double maxValue(const CallContext* ctx, const DynArray<double>* x) { return maxWithPosition(ctx, x).value; }

double minValue(const CallContext* ctx, const DynArray<double>* x) { return minWithPosition(ctx, x).value; }

}  // namespace quillet
