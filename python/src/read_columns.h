// quillet.read_columns: the C++ API's reader of instrument files (text tables,
// audio files and binary captures), its columns handed to NumPy without a copy.
#pragma once

#include <pybind11/pybind11.h>

namespace quillet::python {

void defineReadColumns(pybind11::module_& m);

}  // namespace quillet::python
