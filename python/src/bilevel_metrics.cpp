// quillet.bilevel_metrics: the C++ API's bilevelMetrics, with Python's types
// checked here and the values by the C++ API.
#include "python/src/bilevel_metrics.h"

#include <pybind11/numpy.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "python/src/adopted_array.h"
#include "python/src/bilevel_options.h"
#include "python/src/options.h"
#include "python/src/readout_statistics.h"
#include "python/src/released_call.h"
#include "python/src/named_results.h"
#include "quillet/bilevel_metrics.h"
#include "quillet/options.h"

namespace py = pybind11;

namespace quillet::python {
namespace {

// The types of quillet._bilevel, looked up by bindBilevelMetrics.
PyObject* metricsType = nullptr;
// Holds parallel arrays: element k of each filled array belongs to the same transition.
PyObject* transitionsType = nullptr;
PyObject* cyclesType = nullptr;
// One type serves every display line; the line's name is the key in the dict, not a field.
PyObject* lineType = nullptr;

// The fields of BilevelMetrics: the readouts in the C++ API's order, then
// the per-element results.
std::vector<std::string> metricsFields() {
    // The names come from a default-constructed result through the same function that resultOf
    // uses for the values, so a readout added there reaches both. This relies on bilevelReadouts
    // giving the same names in the same order whatever the result holds.
    std::vector<std::string> names;
    for (const BilevelReadout& readout : bilevelReadouts(BilevelResult{})) names.push_back(readout.name);
    // These four follow the readouts in the order resultOf fills them, and their number is the 4
    // it adds to the tuple's size. A field added here needs a slot and a value there.
    names.insert(names.end(), {"transitions", "cycles", "statistics", "lines"});
    return names;
}

// Fills the four type pointers that resultOf uses without a null test, so it has to run before the
// first measurement. The field lists must keep the order of the tuples built in resultOf: values
// are matched to names by position, and the compiler cannot notice two arrays that changed places.
void lookUpTypes() {
    metricsType = keptType("quillet._bilevel", "BilevelMetrics", metricsFields());
    transitionsType = keptType("quillet._bilevel", "Transitions",
                               {"polarity", "lower_cross_times", "mid_cross_times", "upper_cross_times", "durations",
                                "slew_rates", "preshoots", "overshoots", "undershoots", "settling_times"});
    cyclesType = keptType("quillet._bilevel", "Cycles",
                          {"polarity", "start_times", "periods", "positive_pulse_widths", "negative_pulse_widths",
                           "positive_duty_cycles", "negative_duty_cycles"});
    lineType = keptType("quillet._bilevel", "Line", {"x", "y"});
}

// The BilevelMetrics of r, filled in the order of metricsFields; its rows
// are taken over.
py::object resultOf(BilevelResult&& r) {
    // This reads r while it is still whole; the moves below may empty its arrays.
    const std::vector<BilevelReadout> readouts = bilevelReadouts(r);
    // One index runs through both parts of the tuple. With R readouts, transitions goes to slot R,
    // cycles to R + 1, statistics to R + 2 and lines to R + 3.
    py::tuple fields(readouts.size() + 4);
    size_t i = 0;
    for (const BilevelReadout& readout : readouts) {
        // The empty unit alone decides the Python type. A count of 3.0 arrives as the int 3, while
        // the other readouts stay float and can carry NaN. A ratio given no unit would be cut to a
        // whole number, 0.8 to 0, and a count must be finite because casting NaN to an integer is
        // undefined.
        if (readout.unit.empty())  // a count
            fields[i++] = py::int_(static_cast<long long>(readout.value));
        else
            fields[i++] = py::float_(readout.value);
    }
    // Each array is passed as an rvalue, so tr must not be read for its elements afterwards. For a
    // ResultArray, numpyOf copies up to 1024 elements and hands longer storage over to NumPy. The
    // arguments may be evaluated in any order, which is harmless because each one moves a
    // different member.
    BilevelTransitions& tr = r.transitions;
    fields[i++] = namedResult(transitionsType,
                              py::make_tuple(numpyOf(std::move(tr.polarity)), numpyOf(std::move(tr.lowerCrossTimes)),
                                             numpyOf(std::move(tr.midCrossTimes)), numpyOf(std::move(tr.upperCrossTimes)),
                                             numpyOf(std::move(tr.durations)), numpyOf(std::move(tr.slewRates)), numpyOf(std::move(tr.preshoots)),
                                             numpyOf(std::move(tr.overshoots)), numpyOf(std::move(tr.undershoots)),
                                             numpyOf(std::move(tr.settlingTimes))));
    // Built whatever the cycles option was, so callers find a Cycles object in the result in
    // either case. Positive and negative arrays alternate here exactly as in the names given to
    // lookUpTypes.
    BilevelCycles& c = r.cycles;
    fields[i++] = namedResult(cyclesType, py::make_tuple(numpyOf(std::move(c.polarity)), numpyOf(std::move(c.startTimes)),
                                                         numpyOf(std::move(c.periods)), numpyOf(std::move(c.positivePulseWidths)),
                                                         numpyOf(std::move(c.negativePulseWidths)), numpyOf(std::move(c.positiveDutyCycles)),
                                                         numpyOf(std::move(c.negativeDutyCycles))));
    // Entries keep the order of r.statistics, and a repeated name would replace the earlier entry.
    py::dict statistics;
    for (const BilevelStatistic& s : r.statistics) statistics[s.name] = readoutStatisticsOf(s.statistics);
    fields[i++] = statistics;
    // The loop variable is a non-const reference because x and y are moved out of each line. The
    // key becomes a Python string of its own, so it does not depend on line.name afterwards. With
    // no lines the dict is simply empty.
    py::dict lines;
    for (BilevelLine& line : r.lines)
        lines[line.name.c_str()] =
            namedResult(lineType, py::make_tuple(numpyOf(std::move(line.x)), numpyOf(std::move(line.y))));
    fields[i++] = lines;
    // Every slot must be set by now: a new tuple starts with null slots, which Python code must
    // not meet.
    return namedResult(metricsType, fields);
}

// Reads the samples first, then the options, so a bad x is reported before a bad option. The
// measurement runs with the GIL released, and the Python result is built only after it has
// returned. The parameters are all plain handles, so pybind11 converts none of them and the type
// errors come from the option helpers called here.
py::object bilevelMetricsOf(py::handle x, py::handle t, py::handle stateLevels, py::handle tolerance,
                            py::handle refLevels, py::handle xLim, py::handle aberrations, py::handle cycles,
                            py::handle lines, py::handle seekDuration) {
    // Must outlive the measurement: its keepAlive list holds the Python objects whose memory the
    // sample views read.
    const TimedSamples samples = timedSamplesOf(x, t);
    BilevelOptions o;
    levelOptionsOf(o, stateLevels, tolerance, refLevels, xLim);
    o.aberrations = flagOption(aberrations, "aberrations");
    o.cycles = flagOption(cycles, "cycles");
    o.lines = flagOption(lines, "lines");
    // None leaves the member as BilevelOptions constructed it, so the choice of the default search
    // length stays with the C++ API.
    if (!seekDuration.is_none()) o.seekDuration = numberOption(seekDuration, "seek_duration");
    // The pack `time` is empty when t is None, and otherwise holds one item, the instants or the
    // interval: t=0.5 leads to bilevelMetrics(values, 0.5, o). All three forms must return the
    // same type, because measureTimed returns them from one lambda with a deduced result.
    // Capturing o by reference is enough, as it lives until this function returns.
    return resultOf(measureTimed("BilevelMetrics", samples,
                                 [&o](Samples values, auto... time) { return bilevelMetrics(values, time..., o); }));
}

}  // namespace

void bindBilevelMetrics(py::module_& m) {
    // Comes before the function is registered, so no call can meet an unset type.
    lookUpTypes();
    // Only x and t can be passed by position; kw_only makes the rest keywords. The argument list
    // must follow the parameter order of bilevelMetricsOf, since pybind11 pairs them by position
    // and two swapped handles would still compile.
    m.def("bilevel_metrics", &bilevelMetricsOf, py::arg("x"), py::arg("t") = py::none(), py::kw_only(),
          optionArg(option::stateLevels), optionArg(option::tolerance),
          optionArg(option::refLevels), optionArg(option::xLim),
          optionArg(option::aberrations), optionArg(option::cycles), optionArg(option::lines),
          optionArg(option::seekDuration),
          R"(State levels, rise and fall times, slew rates, aberrations, settling and
cycles of the 1-D two-level waveform ``x``.

``t``: the sample instants (as many as ``x``), a sample interval (a positive
number: t = 0, dt, 2 dt, ...), or None for t = 0, 1, 2, ...

Percentages are of the amplitude (upper - lower state level), measured up
from the lower level. ``state_levels``: [lower, upper] with lower below
upper, or None to estimate them by a 100-bin histogram between the extremes
(the centres of the fullest bin of its lower and of its upper part). ``tolerance``: the state
bands' half-width, %: a sample is in a state when it lies strictly beyond
the inner edge (below lower + tolerance, above upper - tolerance).
``ref_levels``: lower, middle and upper reference levels, %, each above the
one before. A transition runs between two consecutive samples in opposite states;
each reference crossing instant is interpolated linearly between the two
samples around the level; its duration runs from the first to the last
reference crossing.

``x_lim``: [start, end] of the window whose transitions the readouts count
(start at most end), by their middle crossing, both ends inclusive (aberrations and settling: by
the instant of the extreme or settling point); None: the first to the last
instant. ``aberrations``: measure pre-shoot (the extremes from three
durations before the transition leaves its band up to its last state
sample), overshoot and undershoot (from its first state sample to three
durations after it enters the final band) and settling (the last entry into
the final state's band of +-tolerance within ``seek_duration`` after the
middle crossing; units of t; None: 2 % of the record's span). When the last
transition's windows run past the record's end it is left out of every
count and mean. ``cycles``: measure the period and the pulses from the
window's middle crossings. ``lines``: return the display lines.

Results (a NamedTuple; counts int, the rest float):
  lower_level, upper_level, amplitude     x units (amplitude NaN without a transition)
  rising_count, falling_count             transitions in the window
  rise_time, fall_time                    mean durations, t units
  rise_slew_rate, fall_slew_rate          mean slew rates, x/t units (falling negative)
With aberrations=True (NaN otherwise):
  rise_preshoot                           dip below the lower level before a rise, %
  rise_overshoot                          excursion above the upper level after a rise, %
  rise_undershoot                         dip back below the upper level after a rise, %
  rise_settling_time                      middle crossing to settled, t units
  fall_preshoot                           bump above the upper level before a fall, %
  fall_overshoot                          excursion below the lower level after a fall, %
  fall_undershoot                         rise back above the lower level after a fall, %
  fall_settling_time                      middle crossing to settled, t units
With cycles=True (NaN and counts 0 otherwise):
  period                                  mean time between every second crossing, t units
  frequency                               1 / period, 1/t units
  positive_pulse_count, negative_pulse_count   pulses followed by a crossing
  positive_pulse_width, negative_pulse_width   mean widths, t units
  positive_duty_cycle, negative_duty_cycle     mean width over its cycle, %
cycles (with cycles=True): per cycle of the counted transitions, a cycle
starting at the first middle crossing and every second one after it:
polarity of its starting crossing, start_times, periods,
positive_pulse_widths, negative_pulse_widths (t units), and
positive_duty_cycles, negative_duty_cycles (% of each pulse's own cycle, from
its crossing to the next of the same direction); NaN where the crossings end.
statistics: a dict of ReadoutStatistics(count, mean, std, min, max) by
readout name, of each mean readout over the transitions or cycles it counts,
NaN values left out; the mean is the readout (frequency: of each cycle's
1/period). quillet.combine_statistics merges two records'.
transitions: per transition in the whole record, in time order: polarity
(+1 rising, -1 falling), lower_cross_times, mid_cross_times,
upper_cross_times, durations (t units), slew_rates (x/t units), and with
aberrations=True preshoots, overshoots, undershoots (%) and settling_times
(t units), NaN for a last transition cut off by the record's end.
lines (with lines=True): a dict of Line(x, y) arrays, "upper_band_top",
"upper_band_bottom", "upper_ref", "mid_ref", "lower_ref", "lower_band_top",
"lower_band_bottom" (two points spanning x_lim), "lower_crossings",
"mid_crossings", "upper_crossings" (one per transition), and with
aberrations=True "preshoot_minima", "preshoot_maxima", "postshoot_minima",
"postshoot_maxima", "settling_points". quillet.plot.bilevel draws them.

No transition is no error: counts 0, means NaN, arrays empty. NaN samples
are left out of the levels and the aberration extremes and are in no state;
a NaN beside a lower or upper reference crossing makes its instants NaN.
ValueError for NaN options, a negative tolerance or seek_duration, ranges
out of order, a t of another length, an empty x with estimated levels, with
aberrations=True a tolerance of 50 % or more that leaves a transition
without a sample outside its final band, and for a transition whose
crossings cannot be found, naming the sample: a NaN where it crosses the
middle reference level (x[126] is NaN inside the rising transition ...), or
its last or first state sample already past a reference level (state bands
wider than the reference levels leave); TypeError for a value of the wrong
type; QuilletError when the measurement fails otherwise.)");
}

}  // namespace quillet::python
