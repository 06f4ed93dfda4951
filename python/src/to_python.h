// Call results to Python values.
#pragma once

#include <pybind11/pybind11.h>

#include "quillet/call.h"
#include "quillet/values.h"

namespace quillet::python {

// double -> float64 NumPy array with the value's two extents (column-major,
// owning the elements taken from `value` without a copy); logical -> bool
// array; char -> str; record -> list of dicts (elements in column-major
// order, fields in order), an empty field as a 0x0 float64 array.
pybind11::object toPython(Value&& value);

// The same of a result whose double elements were handed over: a float64
// array over them, which frees them with its last view.
pybind11::object toPython(TakenValue&& taken);

}  // namespace quillet::python
