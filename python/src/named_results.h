// Named results (NamedTuples of quillet's Python modules) made without
// running Python code.
#pragma once

#include <pybind11/pybind11.h>

#include <string>
#include <vector>

namespace quillet::python {

// The type `name` of the Python module `module`, for a binding to look up at
// module init and keep for the life of the process (looked up inside a
// function-local static's initializer, the import could let another thread
// take the GIL and wait on the static's guard while this one waits for the
// GIL). Its fields must be `fields` in order, as the binding fills them by
// position: throws std::logic_error naming both lists otherwise.
PyObject* keptType(const char* module, const char* name, const std::vector<std::string>& fields);

// The named result `type` of the fields, made as its own __new__ makes it
// (tuple.__new__(type, fields)).
pybind11::object namedResult(PyObject* type, const pybind11::tuple& fields);

}  // namespace quillet::python
