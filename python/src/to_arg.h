// Python values to call inputs.
#pragma once

#include <pybind11/pybind11.h>

#include <vector>

#include "quillet/values.h"

namespace quillet::python {

// The input for Python value `value`, argument `position` (1-based, after the
// entry-point name), as the host array it stands for, so that the gateway's
// checks decide whether it fits:
//   bool, numpy.bool_                       -> 1x1 logical
//   int (exactly representable), float      -> 1x1 double
//   str (UTF-8), bytes                      -> 1xK char
//   NumPy arrays and sequences              -> 1-D as Nx1 columns, 2-D as they
//     are, 0-D as 1x1: float64 and bool as they are, float16/float32 widened,
//     integers converted when every element is within +-2**53 (all exact),
//     complex as complex doubles, text as char (N strings: an NxK matrix).
// Refused before anything is converted: None, dicts and sets, masked arrays,
// object and other dtypes, 3-D or more, more than 2**31 - 1 elements.
// A float64 array that is already 1-D contiguous or 2-D column-major (Fortran
// order) is lent to the host without a copy; anything else is converted into
// a private copy. Arrays whose memory the input uses are appended to
// `keepAlive`. Raises TypeError or ValueError naming the argument.
Arg toArg(pybind11::handle value, size_t position, std::vector<pybind11::object>& keepAlive);

}  // namespace quillet::python
