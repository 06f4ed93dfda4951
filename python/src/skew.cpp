// quillet.skew: the C++ API's skew, with Python's types checked here and the
// values by the C++ API.
#include "python/src/skew.h"

#include "python/src/bilevel_options.h"
#include "python/src/options.h"
#include "python/src/readout_statistics.h"
#include "quillet/skew.h"

namespace py = pybind11;

namespace quillet::python {
namespace {

// The second channel's option, or the first's when it is None.
py::handle orFirst(py::handle second, py::handle first) { return second.is_none() ? first : second; }

// Converts the arguments, fills one SkewOptions with a set of levels and an edge choice per
// channel, and measures; only x1 is paired with t, as both channels share it.
py::object skewOf(py::handle x1, py::handle x2, py::handle t, py::handle stateLevels, py::handle tolerance,
                  py::handle refLevels, py::handle xLim, py::handle edges, py::handle secondStateLevels,
                  py::handle secondTolerance, py::handle secondRefLevels, py::handle secondEdges) {
    const TimedSamples samples = timedSamplesOf(x1, t, "x1");
    // Declared before the measurement and destroyed on return, so whatever samplesOf stores here
    // for x2 outlasts the use of second.
    std::vector<py::object> keepAlive;
    const Samples second = samplesOf(x2, "x2", keepAlive);
    SkewOptions o;
    levelOptionsOf(o.first, stateLevels, tolerance, refLevels, xLim);
    o.firstEdges = edgeChoiceOf(edges, "edges");
    // Each second option falls back on its own, so a caller who sets tolerance to 2 and gives only
    // second_state_levels measures x2 with its own levels and the tolerance 2. None stands in the
    // place of x_lim because the window selects edges of x1 alone.
    levelOptionsOf(o.second, orFirst(secondStateLevels, stateLevels), orFirst(secondTolerance, tolerance),
                   orFirst(secondRefLevels, refLevels), py::none());
    // A bad edges value has already failed above under its own name, so an error here concerns
    // second_edges itself.
    o.secondEdges = edgeChoiceOf(orFirst(secondEdges, edges), "second_edges");
    // The pack takes whatever time arguments measureTimed passes, possibly none, so one lambda
    // serves each form of t and overload resolution picks the matching skew.
    const SkewResult r = measureTimed(
        "skew", samples, [&](Samples first, auto... time) { return skew(first, second, time..., o); });
    // The values go to Skew by position, so their order must match its fields.
    return py::module_::import("quillet._skew")
        .attr("Skew")(numpyOf(r.firstEdgeTimes), numpyOf(r.secondEdgeTimes), numpyOf(r.delays),
                      readoutStatisticsOf(r.delay), r.period, r.phase);
}

}  // namespace

// Arguments are bound to skewOf by position, so this list and its parameters must change together.
void bindSkew(py::module_& m) {
    m.def("skew", &skewOf, py::arg("x1"), py::arg("x2"), py::arg("t") = py::none(), py::kw_only(),
          optionArg(option::stateLevels), optionArg(option::tolerance),
          optionArg(option::refLevels), optionArg(option::xLim),
          optionArg(option::edges), optionArg(option::secondStateLevels),
          optionArg(option::secondTolerance), optionArg(option::secondRefLevels),
          optionArg(option::secondEdges),
          R"(The delay from each edge of channel ``x1`` to the nearest edge of channel
``x2`` (the later of two as near), at each channel's middle reference
crossing, and their phase. ``x1`` and ``x2`` share ``t`` (instants, a sample
interval or None) and have as many samples. Each channel's edges are the
transitions of bilevel_metrics with its levels: ``state_levels``,
``tolerance``, ``ref_levels`` and ``edges`` ("rising", "falling" or "both")
for x1, and the ``second_...`` ones for x2 (None: the same as x1's).
``x_lim`` chooses x1's edges, by their middle crossing.

Results (a NamedTuple, t units unless said):
  first_edge_times    x1's edges in the window
  second_edge_times   for each, the nearest edge of x2
  delays              second minus first
  delay               ReadoutStatistics(count, mean, std, min, max) of the delays
  period              x1's mean period (bilevel_metrics' readout)
  phase               360 * mean delay / period: x2's lag, degrees
Without an edge of x2 there is no delay: empty arrays, NaN statistics and
phase. ValueError and TypeError as for bilevel_metrics, naming x1 or x2 and
the second channel's options as second_...; QuilletError when the
measurement fails otherwise.)");
}

}  // namespace quillet::python
