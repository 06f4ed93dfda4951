// The spectral functions by meaning of quillet._core: channel_power, obw,
// acpr and spectrum.
#pragma once

#include <pybind11/pybind11.h>

#include "quillet/spectral.h"

namespace quillet::python {

// acpr's filter: None, ("gaussian", bt) or ("rrc", beta).
AcprFilterOptions filterOf(pybind11::handle filter);

void defineSpectral(pybind11::module_& m);

}  // namespace quillet::python
