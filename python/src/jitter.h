// quillet._core.jitter: the C++ API's jitter for Python.
#pragma once

#include <pybind11/pybind11.h>

namespace quillet::python {

void bindJitter(pybind11::module_& m);

}  // namespace quillet::python
