// Reductions over double vectors: sums, means, differences and extremes.
// Positions are 1-based.
#pragma once

#include "kernels/dyn_array.h"

namespace quillet {

// 0 for an empty vector; otherwise x(1) + x(2) + ... + x(n), strictly left
// to right (the rounding of that order is part of the result).
double sum(const DynArray<double>* x);

// sum(x) / n; NaN (0/0) for an empty vector.
double mean(const DynArray<double>* x);

// y(i) = x(i+1) - x(i): n - 1 elements, none for n <= 1. y is 1-D.
void diff(const CallContext* ctx, const DynArray<double>* x, DynArray<double>* y);

struct Extreme {
    double value;
    int32_t position;
};

// NaN skipped, first occurrence kept on ties, an all-NaN vector gives NaN at
// position 1; an empty vector raises "Vantor:toolbox:vek_min_or_max_varDimZero".
Extreme maxWithPosition(const CallContext* ctx, const DynArray<double>* x);
Extreme minWithPosition(const CallContext* ctx, const DynArray<double>* x);
double maxValue(const CallContext* ctx, const DynArray<double>* x);
double minValue(const CallContext* ctx, const DynArray<double>* x);

// minValue and maxValue of x in one pass, the same bits (errors raised at ctx).
struct ExtremeValues {
    double min;
    double max;
};
ExtremeValues extremeValues(const CallContext* ctx, const DynArray<double>* x);

}  // namespace quillet
