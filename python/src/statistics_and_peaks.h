// The functions by meaning of quillet._core.
#pragma once

#include <pybind11/pybind11.h>

namespace quillet::python {

void defineMeasurements(pybind11::module_& m);

}  // namespace quillet::python
