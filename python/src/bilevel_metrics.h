// quillet._core.bilevel_metrics: the C++ API's bilevelMetrics for Python.
#pragma once

#include <pybind11/pybind11.h>

namespace quillet::python {

void bindBilevelMetrics(pybind11::module_& m);

}  // namespace quillet::python
