// quillet._core.option_table: the C++ API's option table for Python, from
// which the package makes its signatures and batch its options.
#pragma once

#include <pybind11/pybind11.h>

namespace quillet::python {

void defineOptionTable(pybind11::module_& m);

}  // namespace quillet::python
