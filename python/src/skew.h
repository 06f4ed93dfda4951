// quillet._core.skew: the C++ API's skew for Python.
#pragma once

#include <pybind11/pybind11.h>

namespace quillet::python {

void bindSkew(pybind11::module_& m);

}  // namespace quillet::python
