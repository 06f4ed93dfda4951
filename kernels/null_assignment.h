// Deletion of elements from a double array; the rest keep their order.
#pragma once

#include "kernels/dyn_array.h"

namespace quillet {

// Removes every x(j) whose mask(j) is true; a mask shorter than x keeps the
// elements beyond it. A true entry beyond the end of x raises
// "ORVEX:subsdeldimmismatch". The remaining shape is as for positions.
void nullAssignment(const CallContext* ctx, DynArray<double>* x, const DynArray<bool>* mask);

// Removes the elements at the 1-based positions (repeats allowed). A position
// beyond the end raises "ORVEX:subsdeldimmismatch" before anything is
// removed. A 1-D x keeps its one extent; a 2-D column n x 1 with n != 1
// stays a column, any other 2-D shape (1 x 1 included) becomes a row 1 x k.
void nullAssignment(const CallContext* ctx, DynArray<double>* x, const DynArray<int32_t>* positions);

}  // namespace quillet
