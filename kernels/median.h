// The median, by comparisons for n <= 4 and by an expected-linear-time
// selection on a scratch copy otherwise. The input never changes.
#pragma once

#include "kernels/dyn_array.h"

namespace quillet {

// (a + b) * 0.5 when a or b is infinite, otherwise a + (b - a) * 0.5. The
// argument order changes the last bit; callers keep the stated order.
double meanOfTwo(double a, double b);

// NaN for an empty vector or when any element is NaN.
double vmedian(const CallContext* ctx, const DynArray<double>* x);

}  // namespace quillet
