// The median, by comparisons for n <= 4 and by an expected-linear-time
// selection otherwise: vmedian selects on a scratch copy (its input never
// changes), medianInPlace in the caller's own array.
#pragma once

#include "kernels/dyn_array.h"

namespace quillet {

// (a + b) * 0.5 when a or b is infinite, otherwise a + (b - a) * 0.5. The
// argument order changes the last bit; callers keep the stated order.
double meanOfTwo(double a, double b);

// NaN for an empty vector or when any element is NaN.
double vmedian(const CallContext* ctx, const DynArray<double>* x);

// The median of a[0..n-1], which hold no NaN, as vmedian gives it; a is
// reordered. NaN when n is 0.
double medianInPlace(const CallContext* ctx, double* a, int32_t n);

}  // namespace quillet
