// Call results to Python values.
#pragma once

#include <pybind11/pybind11.h>

#include "quillet/values.h"

namespace quillet::python {

// double -> float64 NumPy array with the value's two extents (column-major,
// owning the elements taken from `value` without a copy); logical -> bool
// array; char -> str; record -> list of dicts (elements in column-major
// order, fields in order), an empty field as a 0x0 float64 array.
pybind11::object toPython(Value&& value);

}  // namespace quillet::python
