// quillet.readout_units, quillet.unit_symbol and the prefixes of the plots'
// axes, from the C++ API's table of readout units.
#pragma once

#include <pybind11/pybind11.h>

namespace quillet::python {

void bindReadoutUnits(pybind11::module_& m);

}  // namespace quillet::python
