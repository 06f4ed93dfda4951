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

// The sum, left to right, and the least of the first differences of v
// (n >= 2), as far as they are read without a chain of additions: at least
// the first one. Where v starts at 0 and each later value is positive and
// within a factor of 2 of the one before, every difference is exact
// (Sterbenz) and the sum of the first k is v(k) itself, a double, so that no
// addition rounds: the sum is read off the last value of the run, checked in
// blocks; the caller sums on from `end`.
struct DifferencePrefix {
    int32_t end;  // the differences v(i) - v(i - 1), i = 1 .. end - 1, are summed
    double total;
    double least;
};
DifferencePrefix differencePrefix(const double* v, int32_t n);

// minValue and maxValue of x in one pass, the same bits (errors raised at ctx).
struct ExtremeValues {
    double min;
    double max;
};
ExtremeValues extremeValues(const CallContext* ctx, const DynArray<double>* x);

}  // namespace quillet
