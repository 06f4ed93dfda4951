// The distortion measurements of the Python module.
#pragma once

#include <pybind11/pybind11.h>

namespace quillet::python {

void defineDistortion(pybind11::module_& m);

}  // namespace quillet::python
