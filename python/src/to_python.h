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

// The type `name` of the Python module `module` (a NamedTuple of quillet's),
// for a call site to look up once and keep for the life of the process.
PyObject* keptType(const char* module, const char* name);

// The named result `type` of the fields, made as its own __new__ makes it
// (tuple.__new__(type, fields)) without running Python code.
pybind11::object namedResult(PyObject* type, const pybind11::tuple& fields);

}  // namespace quillet::python
