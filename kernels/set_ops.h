// Set operations on sorted double vectors. Both inputs must be nondecreasing
// (NaN neighbours pass); each is walked once, by runs of values that compare
// equal under safeEq. Positions are 1-based.
#pragma once

#include "kernels/dyn_array.h"

namespace quillet {

// True when |b - a| is below half the spacing of doubles at |b / 2| (the
// smallest subnormal at and below 2^-1022). Infinities and NaNs are equal to
// nothing, themselves included.
bool safeEq(double a, double b);

// c: each value found in both a and b, once, ascending; ia and ib: the first
// positions in a and in b of the runs equal to c(k). The results are 1-D.
// An unsorted a raises "Vantor:toolbox:vek_setop_unsortedA", then an
// unsorted b "Vantor:toolbox:vek_setop_unsortedB".
void intersect(const CallContext* ctx, const DynArray<double>* a, const DynArray<double>* b,
               DynArray<double>* c, DynArray<int32_t>* ia, DynArray<int32_t>* ib);

// c: each value found in a or b, once, ascending; taken from a whenever a has
// it. ia: the first position in a of every run taken from a; ib: the same for
// b. length(c) = length(ia) + length(ib). Same input checks as intersect.
void setUnion(const CallContext* ctx, const DynArray<double>* a, const DynArray<double>* b,
              DynArray<double>* c, DynArray<int32_t>* ia, DynArray<int32_t>* ib);

}  // namespace quillet
