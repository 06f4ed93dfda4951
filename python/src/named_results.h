// Named results (NamedTuples of quillet's Python modules) made without
// running Python code.
#pragma once

#include <pybind11/pybind11.h>

namespace quillet::python {

// The type `name` of the Python module `module`, for a call site to look up
// once and keep for the life of the process.
PyObject* keptType(const char* module, const char* name);

// The named result `type` of the fields, made as its own __new__ makes it
// (tuple.__new__(type, fields)).
pybind11::object namedResult(PyObject* type, const pybind11::tuple& fields);

}  // namespace quillet::python
