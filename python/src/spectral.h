// The spectral functions by meaning of quillet._core: channel_power, obw,
// acpr and spectrum.
#pragma once

#include <pybind11/pybind11.h>

namespace quillet::python {

void defineSpectral(pybind11::module_& m);

}  // namespace quillet::python
