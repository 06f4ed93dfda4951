// quillet.ReadoutStatistics from the C++ API's, and combine_statistics.
#pragma once

#include <pybind11/pybind11.h>

#include "quillet/readout_statistics.h"

namespace quillet::python {

pybind11::object readoutStatisticsOf(const ReadoutStatistics& s);
void bindReadoutStatistics(pybind11::module_& m);

}  // namespace quillet::python
