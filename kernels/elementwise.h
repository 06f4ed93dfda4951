// Element-wise kernels and positions of true elements. Results are 1-D
// arrays the caller owns; they are resized here.
#pragma once

#include "kernels/dyn_array.h"

namespace quillet {

// The 1-based positions of the true elements of mask, ascending.
void find(const CallContext* ctx, const DynArray<bool>* mask, DynArray<int32_t>* positions);
// The first `limit` of those positions (fewer when there are fewer).
void findFirst(const CallContext* ctx, const DynArray<bool>* mask, int32_t limit, DynArray<int32_t>* positions);

void absValues(const CallContext* ctx, const DynArray<double>* x, DynArray<double>* y);
void expInPlace(DynArray<double>* x);
// -1, 0, +1, NaN for NaN.
void signInPlace(DynArray<double>* x);
// y(i) = x(i) * x(i).
void square(const CallContext* ctx, const DynArray<double>* x, DynArray<double>* y);
// z(i) = x(i) / y(i); different lengths raise "ORVEX:dimagree" first.
void divide(const CallContext* ctx, const DynArray<double>* x, const DynArray<double>* y, DynArray<double>* z);

// A negative argument raises "Vantor:toolbox:ElFunDomainError" with "log10"
// (for the vector form before any result is formed); NaN passes.
double log10Checked(const CallContext* ctx, double v);
void log10Values(const CallContext* ctx, const DynArray<double>* x, DynArray<double>* y);
// A negative argument raises "Vantor:toolbox:ElFunDomainError" with "sqrt".
double sqrtChecked(const CallContext* ctx, double v);

}  // namespace quillet
