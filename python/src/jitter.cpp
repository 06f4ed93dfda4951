// quillet.jitter: the C++ API's jitter, with Python's types checked here and
// the values by the C++ API.
#include "python/src/jitter.h"

#include <pybind11/numpy.h>

#include <string>
#include <vector>

#include "python/src/bilevel_options.h"
#include "python/src/options.h"
#include "quillet/jitter.h"

namespace py = pybind11;

namespace quillet::python {
namespace {

// Fills the NamedTuples of quillet._jitter by position, so the argument order has to match their
// fields. Many of the values are doubles or arrays, and an exchange would go unnoticed.
py::object resultOf(const JitterResult& r) {
    const py::module_ types = py::module_::import("quillet._jitter");
    py::dict figures;
    for (const JitterFigure& f : r.figures) {
        const JitterFigures& v = f.figures;
        // A dict keeps the order of insertion, so the series appear to Python in the order of
        // r.figures. The name is the key, and a repeated one would replace the earlier entry.
        figures[f.name.c_str()] = types.attr("JitterFigures")(py::int_(static_cast<long long>(v.count)), v.mean,
                                                               v.rms, v.peakToPeak, v.min, v.max);
    }
    // As an example of the last two values, mean pulse widths of 0.6 positive and 0.4 negative
    // give a distortion of (0.6 - 0.4) / 2 = 0.1, which is 10 % of a mean period of 1.
    return types.attr("Jitter")(numpyOf(r.edgeTimes), numpyOf(r.polarity), r.idealPeriod, r.idealPhase,
                                r.meanPeriod, numpyOf(r.tie), numpyOf(r.periodJitter), numpyOf(r.cycleToCycle),
                                figures, r.dutyCycleDistortion, r.dutyCycleDistortionPercent);
}

// Converts the samples first, then the level options, then the options of the jitter itself, so
// the first wrong argument in that order is the one reported.
py::object jitterOf(py::handle x, py::handle t, py::handle stateLevels, py::handle tolerance, py::handle refLevels,
                    py::handle xLim, py::handle edges, py::handle nominalFrequency, py::handle nominalPhase,
                    py::handle maxN) {
    const TimedSamples samples = timedSamplesOf(x, t);
    JitterOptions o;
    levelOptionsOf(o.levels, stateLevels, tolerance, refLevels, xLim);
    o.edges = edgeChoiceOf(edges, "edges");
    // None leaves the default, and the ideal clock is then fitted to the edges. With
    // nominal_frequency 1000 and nominal_phase 0, t in seconds, edge 3 is due at 0.003, and one
    // found at 0.003002 has a TIE of 0.000002.
    if (!nominalFrequency.is_none()) o.nominalFrequency = numberOption(nominalFrequency, "nominal_frequency");
    if (!nominalPhase.is_none()) o.nominalPhase = numberOption(nominalPhase, "nominal_phase");
    // With max_n = 3 the figures gain n_period_2 and n_period_3; with 1 they gain neither.
    o.maxN = countOption(maxN, option::maxN);
    // The pack time holds whatever measureTimed passes after the samples, possibly nothing, so one
    // lambda serves the overloads of jitter with and without time arguments. Capturing o by
    // reference is enough, because the measurement has finished before this function returns.
    return resultOf(
        measureTimed("jitter", samples, [&o](Samples values, auto... time) { return jitter(values, time..., o); }));
}

}  // namespace

// Only x and t may be given by position; kw_only makes every option a keyword. The options are
// listed in the order of jitterOf's parameters, which is how pybind11 pairs them.
void bindJitter(py::module_& m) {
    m.def("jitter", &jitterOf, py::arg("x"), py::arg("t") = py::none(), py::kw_only(),
          optionArg(option::stateLevels), optionArg(option::tolerance),
          optionArg(option::refLevels), optionArg(option::xLim),
          optionArg(option::edges), optionArg(option::nominalFrequency),
          optionArg(option::nominalPhase), optionArg(option::maxN),
          R"(Jitter of the clock ``x`` from the middle reference crossings of its edges
(the transitions of bilevel_metrics, which takes ``t``, ``state_levels``,
``tolerance``, ``ref_levels`` and ``x_lim`` alike; the edges are those whose
middle crossing lies in ``x_lim``).

``edges``: "rising", "falling" or "both"; with both, a period runs between
edges of one direction, two edges apart. The ideal clock of the TIE is the
least-squares line through the edge instants (edge k against k), or with
``nominal_frequency`` (1/t units, positive) the clock of that frequency
whose first edge is at ``nominal_phase`` (t units; None: the phase that
makes the mean TIE 0). ``max_n``: N-period jitter for N = 2 ... max_n
(at least 1: none).

Results (a NamedTuple, t units unless said):
  edge_times, polarity           the edges timed, in time order (+1 rising, -1 falling)
  ideal_period, ideal_phase      the ideal clock: period, instant of the first edge
  mean_period                    mean of the periods
  tie                            per edge: its instant minus the ideal clock's
  period_jitter                  per period: it minus the mean period
  cycle_to_cycle                 per pair of adjacent periods: the later minus the earlier
  figures                        dict of JitterFigures(count, mean, rms, peak_to_peak, min, max):
                                 "tie", "period", "cycle_to_cycle", "n_period_2" ... "n_period_<max_n>"
                                 (each sum of N successive periods, sliding by one period, minus
                                 their mean); rms is the standard deviation about the mean (n - 1)
  duty_cycle_distortion          (mean positive - mean negative pulse width) / 2
  duty_cycle_distortion_pct      the same, % of the mean period
A series of no value has count 0 and NaN figures. ValueError and TypeError
as for bilevel_metrics, and for nominal_frequency, nominal_phase (a number,
only with nominal_frequency) and max_n; QuilletError when the measurement
fails otherwise.)");
}

}  // namespace quillet::python
