/*
 * Turns Python arguments into the samples and options of the C++ API, checking types on the way.
 * Numbers, flags and choices go through shared option readers, and optional values given as None
 * leave their target untouched.
 */
#include "python/src/bilevel_options.h"

#include <pybind11/numpy.h>

#include <algorithm>
#include <array>

#include "python/src/options.h"

namespace py = pybind11;

namespace quillet::python {
namespace {

template <size_t N>
std::array<double, N> numbersOf(py::handle value, const std::string& name) {
    // The copy below is bounded by numbers, not by out, so it relies on numbersOption returning no
    // more than N values.
    const std::vector<double> numbers = numbersOption(value, name, N);
    std::array<double, N> out{};
    std::copy(numbers.begin(), numbers.end(), out.begin());
    return out;
}

}  // namespace

TimedSamples timedSamplesOf(py::handle x, py::handle t, const std::string& name) {
    TimedSamples s;
    s.x.emplace(samplesOf(x, name, s.keepAlive));
    if (!t.is_none()) {
        // A lone number is an interval: t=0.5 sets s.interval and leaves s.t empty.
        if (isNumber(t))
            s.interval = numberOption(t, "t");
        else
            s.t.emplace(samplesOf(t, "t", s.keepAlive));
    }
    return s;
}

bool flagOption(py::handle value, const std::string& name) {
    if (!isBool(value)) throw py::type_error(name + " must be True or False");
    return value.cast<bool>();
}

EdgeChoice edgeChoiceOf(py::handle value, const std::string& name) {
    const std::string edge = choiceOption(value, name, option::edges.choices);
    // Whatever is neither rising nor falling maps to Both, so a choice added to option::edges
    // needs its own branch here.
    return edge == "rising" ? EdgeChoice::Rising : edge == "falling" ? EdgeChoice::Falling : EdgeChoice::Both;
}

void levelOptionsOf(BilevelOptions& o, py::handle stateLevels, py::handle tolerance, py::handle refLevels,
                    py::handle xLim) {
    if (!stateLevels.is_none()) o.stateLevels = numbersOf<2>(stateLevels, "state_levels");
    o.tolerance = numberOption(tolerance, "tolerance");
    o.refLevels = numbersOf<3>(refLevels, "ref_levels");
    if (!xLim.is_none()) o.xLim = numbersOf<2>(xLim, "x_lim");
}

}  // namespace quillet::python
