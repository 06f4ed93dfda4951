// quillet.peak_prominences and quillet.peak_widths, read as
// scipy.signal reads its functions of the same names, and the property
// options and results of quillet.find_peaks.
#pragma once

#include <pybind11/pybind11.h>

#include <optional>
#include <vector>

#include "quillet/measurements.h"

namespace quillet::python {

void definePeakProperties(pybind11::module_& m);

// A property filter as scipy.signal.find_peaks reads one: None (no filter),
// a number (the least), or a pair (least, most), where None leaves an end
// open and an ndarray gives one limit per sample of x.
std::optional<PeakRange> peakRangeOption(pybind11::handle value, const std::string& name,
                                         std::vector<pybind11::object>& keepAlive);

// The window of the prominences: None or a number.
PeakWindow peakWindowOption(pybind11::handle value);

// The properties findPeaks computed, set as attributes of its result, and
// the PeakPropertyWarnings of a prominence or width of 0.
void attachPeakProperties(pybind11::handle result, Peaks& peaks);

}  // namespace quillet::python
