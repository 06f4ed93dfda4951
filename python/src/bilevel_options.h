// What the Python functions on two-level waveforms share: the samples with
// their instants (t: instants, a sample interval or None), and the options of
// the levels, types checked here and values by the C++ API.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "python/src/released_call.h"
#include "quillet/bilevel_metrics.h"
#include "quillet/edge_choice.h"
#include "quillet/options.h"
#include "quillet/samples.h"

namespace quillet::python {

struct TimedSamples {
    std::vector<pybind11::object> keepAlive;  // what the views read
    std::optional<Samples> x;
    std::optional<Samples> t;         // instants
    std::optional<double> interval;   // or a sample interval; neither: t = 0, 1, 2, ...
};
// `name` names x in messages.
TimedSamples timedSamplesOf(pybind11::handle x, pybind11::handle t, const std::string& name = "x");

// Calls measure(x, t), measure(x, interval) or measure(x) as t was given,
// with the GIL released; the C++ API's sample interval is named t.
template <class Measure>
auto measureTimed(const char* name, const TimedSamples& s, Measure measure) {
    try {
        return releasedCall(name, [&] {
            if (s.t) return measure(*s.x, *s.t);
            if (s.interval) return measure(*s.x, *s.interval);
            return measure(*s.x);
        });
    } catch (const OptionError& error) {
        if (error.key() != "sample_interval") throw;
        throw pybind11::value_error(error.messageFor("t"));
    }
}

// A float64 NumPy array copied from v: made empty and filled, where
// array_t(size, data) makes an array over the data and then its copy.
inline pybind11::array_t<double> numpyOf(const std::vector<double>& v) {
    pybind11::array_t<double> out(static_cast<pybind11::ssize_t>(v.size()));
    if (!v.empty()) std::memcpy(out.mutable_data(), v.data(), v.size() * sizeof(double));
    return out;
}

bool flagOption(pybind11::handle value, const std::string& name);

// rising, falling or both.
EdgeChoice edgeChoiceOf(pybind11::handle value, const std::string& name);

// state_levels, tolerance, ref_levels and x_lim into o.
void levelOptionsOf(BilevelOptions& o, pybind11::handle stateLevels, pybind11::handle tolerance,
                    pybind11::handle refLevels, pybind11::handle xLim);

}  // namespace quillet::python
