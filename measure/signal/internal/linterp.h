// Inverse linear interpolation, element by element.
#pragma once

#include "kernels/dyn_array.h"

namespace quillet {

// x(i): the abscissa at which the line through (x1(i), y1(i)) and
// (x2(i), y2(i)) reaches the ordinate y(i), evaluated as
//   x1 + ((x2 - x1) * (y - y1)) / (y2 - y1)
// one rounded operation at a time in that order. Zero denominators, NaN and
// infinities follow IEEE arithmetic (NaN or +-Inf). x is resized to n; it may
// be one of the inputs. Different lengths fail the size-equality check.
void linterp(const CallContext* ctx, const DynArray<double>* x1, const DynArray<double>* x2,
             const DynArray<double>* y1, const DynArray<double>* y2, const DynArray<double>* y,
             DynArray<double>* x);

}  // namespace quillet
