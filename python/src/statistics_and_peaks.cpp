// quillet.statistics and quillet.find_peaks: the C++ API's functions by
// meaning, with Python's types checked here and their values by the C++ API.
#include "python/src/statistics_and_peaks.h"

#include <pybind11/numpy.h>

#include <cstdint>
#include <vector>

#include "python/src/adopted_array.h"
#include "python/src/options.h"
#include "python/src/peak_properties.h"
#include "python/src/released_call.h"
#include "python/src/named_results.h"
#include "quillet/measurements.h"

namespace py = pybind11;

namespace quillet::python {
namespace {

// The NamedTuple types of quillet._results, looked up by defineMeasurements.
PyObject* lineStatisticsType = nullptr;
// Both type pointers stay null until defineMeasurements has run, which fills them before it binds
// the functions that use them.
PyObject* peaksType = nullptr;

// Converts y and x, computes the statistics on the C++ side and packs the eight figures into a
// LineStatistics. The samples are built before releasedCall, so its lambda works on C++ values
// only and touches no Python object.
py::object statisticsOf(py::handle y, py::handle x) {
    // Declared ahead of the samples so that it outlives them: whatever objects samplesOf puts here
    // stay referenced until the function returns, after the computation has finished.
    std::vector<py::object> keepAlive;
    const Samples ys = samplesOf(y, "y", keepAlive);
    std::optional<Samples> xs;
    // None leaves xs empty, which selects the one-argument overload of statistics below. An empty
    // array is not the same as None: it is still passed on as an abscissa.
    if (!x.is_none()) xs.emplace(samplesOf(x, "x", keepAlive));
    const LineStats s =
        releasedCall("Statistics", [&] { return xs ? statistics(ys, *xs) : statistics(ys); });
    // The figures are matched to names by position, so this order must equal the field list given
    // to keptType in defineMeasurements. Two figures swapped here would still compile and come
    // back under each other's names.
    return namedResult(lineStatisticsType, py::make_tuple(s.yMax, s.yMin, s.xAtMax, s.xAtMin, s.peakToPeak, s.mean, s.median, s.rms));
}

// Turns each Python option into a field of PeakOptions, runs findPeaks on the result, and wraps
// the peaks as a Peaks tuple with the extra properties attached.
py::object peaksOf(py::handle x, py::handle minHeight, py::handle threshold, py::handle minDistance,
                   py::handle nPeaks, py::handle sort, py::handle plateauSize, py::handle prominence, py::handle width,
                   py::handle wlen, py::handle relHeight) {
    std::vector<py::object> keepAlive;
    const Samples signal = samplesOf(x, "x", keepAlive);
    PeakOptions options;
    // The options are converted one after another and a conversion that throws ends the call, so
    // when several are bad the error names the first in this order, not in the order of the Python
    // signature.
    options.plateauSize = peakRangeOption(plateauSize, "plateau_size", keepAlive);
    options.prominence = peakRangeOption(prominence, "prominence", keepAlive);
    options.width = peakRangeOption(width, "width", keepAlive);
    options.wlen = peakWindowOption(wlen);
    options.relHeight = numberOption(relHeight, "rel_height");
    options.minHeight = numberOption(minHeight, "min_height");
    options.threshold = numberOption(threshold, "threshold");
    options.minDistance = numberOption(minDistance, "min_distance");
    options.nPeaks = countOption(nPeaks, "n_peaks");
    // Only "descend" is compared; whatever else choiceOption lets through means order by location.
    // A further choice added to option::sort needs its own case here, or it would silently sort by
    // location.
    options.sort = choiceOption(sort, option::sort) == "descend" ? PeakSort::Descend
                                                                                      : PeakSort::Location;
    Peaks peaks = releasedCall("FindPeaks", [&] { return findPeaks(signal, options); });
    // The indices are 64-bit integers in C++ and are handed to NumPy as np.intp. On a platform
    // where that type is narrower the build stops here instead of giving arrays of another type.
    static_assert(sizeof(py::ssize_t) == sizeof(std::int64_t), "indices are np.intp");
    // The values and indices are given up to the arrays here, so the step after this one must not
    // rely on those two members of peaks, only on the others.
    py::object result = namedResult(peaksType, py::make_tuple(adopted(std::move(peaks.values)), adopted(std::move(peaks.indices))));
    // The properties become attributes and not tuple fields, so the result keeps its length of two
    // and "values, indices = find_peaks(x)" unpacks whatever filters were used.
    attachPeakProperties(result, peaks);
    return result;
}

}  // namespace

// Looks up the result types first and binds the functions second, so a missing type shows up while
// the module is being set up and not at a first call.
void defineMeasurements(py::module_& m) {
    lineStatisticsType = keptType("quillet._results", "LineStatistics",
                                  {"y_max", "y_min", "x_at_max", "x_at_min", "peak_to_peak", "mean", "median", "rms"});
    peaksType = keptType("quillet._results", "Peaks", {"values", "indices"});
    m.def("statistics", &statisticsOf, py::arg("y"), py::arg("x") = py::none(),
          R"(Line statistics of the 1-D signal ``y``; ``x`` is its abscissa (as many
elements as ``y``; None: the 0-based sample index 0, 1, ..., n-1).

Results (a NamedTuple; units of y unless noted):
  y_max, y_min       largest and smallest y, NaN ignored (NaN when every y is)
  x_at_max, x_at_min x at the first position of y_max / y_min (units of x;
                     x[0] when every y is NaN)
  peak_to_peak       y_max - y_min
  mean               sum of y, left to right, divided by n
  median             median of y
  rms                square root of the sum of y*y divided by n
mean, median and rms are NaN when y holds a NaN.

Raises ValueError for an empty y and naming x when the lengths differ,
TypeError for values that are not arrays of real numbers.)");

    // pybind11 pairs these names with the parameters of peaksOf by position, and those are all
    // plain handles, so a changed order would compile and feed one option into another. As an
    // example with the other filters left open, x = [0, 2, 1, 3, 0] gives values [2, 3] at indices
    // [1, 3]; sort="descend" gives [3, 2] at [3, 1]; min_distance=2 keeps only the 3, since |3 -
    // 1| <= 2.
    m.def("find_peaks", &peaksOf, py::arg("x"), py::kw_only(), optionArg(option::minHeight),
          optionArg(option::threshold), optionArg(option::minDistance), optionArg(option::nPeaks),
          optionArg(option::sort), optionArg(option::plateauSize), optionArg(option::prominence),
          optionArg(option::width), optionArg(option::wlen), optionArg(option::relHeight),
          R"(Peaks of the 1-D signal ``x``: a NamedTuple (values, indices) with
``x[indices] == values``.

A peak is a local maximum: a strict rise followed by a strict fall, a flat
top counting once at its first sample, never the first or last sample.
Every +Inf sample is a peak whatever min_height and threshold; -Inf and
NaN samples never are.
The filters, in this order:
  plateau_size  the length of the flat top in samples (1 for a peak that is
                no flat top; a run of +inf samples is one flat top).
  min_height    a peak must be strictly higher than min_height.
  threshold     a peak must rise at least threshold (>= 0) over both
                neighbours: a flat top (rise 0) stays only with threshold 0.
  min_distance  in samples (>= 0): from the highest peak down (of equal
                heights the earlier first), each peak kept removes every
                other peak at most min_distance samples from it (inclusive:
                |i - j| <= min_distance). 0 removes none.
  prominence    the prominence of peak_prominences(x, indices, wlen).
  width         the width of peak_widths(x, indices, rel_height, the
                prominences), in samples.
  n_peaks       keep at most this many (an int >= 0; None: all), the first
                ones in the chosen order.
sort="location" orders by index, sort="descend" by height, highest first
(of equal heights the earlier first).

plateau_size, prominence and width are read as scipy.signal.find_peaks
reads them: a number is the least value kept, a pair (least, most) keeps
the values between them (both included), None at either end leaves it
open, an ndarray as long as x gives a limit per sample, read at each
peak's index. (None, None) keeps every peak and still gives the property.
A peak's index is its flat top's first sample (SciPy: the middle one), and
wlen is centred on it; an +inf peak has prominence +inf and width NaN, so a
width filter drops it.

Results:
  values   float64 array, x at each peak (units of x)
  indices  np.intp array, 0-based indices into x
and, as attributes aligned with them, the properties the filters
computed (None for the others): plateau_sizes, left_edges, right_edges
(np.intp) with plateau_size; prominences, left_bases, right_bases with
prominence or width; widths, width_heights, left_ips, right_ips with
width. A prominence or width of 0 warns PeakPropertyWarning.

NaN options, negative threshold, min_distance or n_peaks and a fractional
n_peaks raise ValueError; a value of the wrong type (a str, None, a bool)
raises TypeError. Both name the option.)");
}

}  // namespace quillet::python
