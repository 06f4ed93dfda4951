/*
 * Binds peak_prominences and peak_widths, and reads and returns the peak properties that other
 * bindings need. A call reads its Python arguments into views, computes through releasedCall,
 * warns once if a result holds a zero, and moves the result arrays into a NamedTuple. The views
 * own nothing: their memory is held by a local keepAlive vector and by local index arrays, which
 * must last until the computation ends. definePeakProperties has to run before the functions are
 * called, since it fills in the warning and result types they share.
 */
#include "python/src/peak_properties.h"

#include <pybind11/numpy.h>

#include <algorithm>
#include <cstring>

#include "python/src/adopted_array.h"
#include "python/src/arrays.h"
#include "python/src/errors.h"
#include "python/src/options.h"
#include "python/src/released_call.h"
#include "python/src/named_results.h"
#include "quillet/peak_properties.h"

namespace py = pybind11;

namespace quillet::python {
namespace {

// Index arrays are cast to NumPy's intp but read through int64 pointers, so a platform where the
// two differ in size must not compile.
static_assert(sizeof(py::ssize_t) == sizeof(std::int64_t), "indices are np.intp");

py::module_ numpy() { return py::module_::import("numpy"); }

std::string shapeOf(const py::array& a) { return py::str(a.attr("shape")).cast<std::string>(); }

// The signal as SciPy's peak functions take it: anything numpy.asarray reads
// with exactly one dimension.
Samples signalOf(py::handle value, std::vector<py::object>& keepAlive) {
    // samplesOf would take an Nx1 column, so the dimension is tested here first to refuse one.
    // None, str and bytes skip that test and go straight to samplesOf, which raises the TypeError
    // for them.
    if (!value.is_none() && !PyUnicode_Check(value.ptr()) && !PyBytes_Check(value.ptr())) {
        const py::array a = arrayOf(value, "x");
        if (a.ndim() != 1) throw py::value_error("x must be a 1-D array, not of shape " + shapeOf(a));
        return samplesOf(a, "x", keepAlive);
    }
    return samplesOf(value, "x", keepAlive);
}

// Indices as SciPy takes them: numpy.asarray of them cast safely to np.intp
// (an empty one of any type is no index), with one dimension.
py::array_t<std::int64_t> indicesOf(py::handle value, const std::string& name) {
    py::array a = numpy().attr("asarray")(value);
    // numpy.asarray([]) is float64, which has no safe cast to an integer, so empty input must
    // leave before astype. It also leaves before the test of dimensions.
    if (a.size() == 0) return py::array_t<std::int64_t>(0);
    try {
        // An array that is already contiguous intp comes back without a copy. Safe casting lets
        // int32 through and refuses float64, so [1.0, 2.0] is a TypeError although its values are
        // whole.
        a = a.attr("astype")(numpy().attr("intp"), py::arg("order") = "C", py::arg("casting") = "safe",
                             py::arg("copy") = false);
    } catch (const py::error_already_set& error) {
        if (!error.matches(PyExc_TypeError)) throw;
        throw py::type_error(name + " must be integers: cannot safely cast `" + name + "` from " +
                             py::str(a.dtype()).cast<std::string>() + " to dtype('intp')");
    }
    if (a.ndim() != 1) throw py::value_error(name + " must be a 1-D array, not of shape " + shapeOf(a));
    return a;
}

// Borrows the array's memory and takes it as contiguous, which indicesOf ensures with order C. The
// array must outlive the view.
SampleIndices viewOf(const py::array_t<std::int64_t>& indices) {
    return {indices.data(), static_cast<std::size_t>(indices.size())};
}

// prominence_data: the three arrays of peak_prominences, kept alive in
// `keepAlive` for the call.
ProminenceData prominenceDataOf(py::handle value, std::vector<py::object>& keepAlive) {
    const py::tuple parts(py::reinterpret_borrow<py::object>(value));
    if (parts.size() != 3)
        throw py::value_error("prominence_data must hold 3 arrays (prominences, left_bases, right_bases), not " +
                              std::to_string(parts.size()));
    const char* names[] = {"prominences", "left_bases", "right_bases"};
    // Converted to float64, None would quietly become NaN, so it is refused before the conversion.
    for (std::size_t i = 0; i < 3; ++i)
        if (parts[i].is_none())
            throw py::type_error(std::string("prominence_data must hold arrays, not None (") + names[i] + ")");
    const py::array_t<double> prominences = numpy().attr("ascontiguousarray")(parts[0], py::arg("dtype") = "float64");
    if (prominences.ndim() != 1)
        throw py::value_error("prominences of prominence_data must be a 1-D array, not of shape " +
                              shapeOf(prominences));
    const py::array_t<std::int64_t> left = indicesOf(parts[1], "left_bases");
    const py::array_t<std::int64_t> right = indicesOf(parts[2], "right_bases");
    // These arrays are locals, so the views returned next would dangle without this.
    keepAlive.insert(keepAlive.end(), {prominences, left, right});
    return {Samples(prominences.data(), static_cast<std::size_t>(prominences.size())), viewOf(left), viewOf(right)};
}

// quillet.PeakPropertyWarning and the NamedTuple types of quillet._results,
// looked up by definePeakProperties.
PyObject* zeroWarning = nullptr;
// Plain pointers have no destructor, so nothing is released at exit, when the interpreter may
// already be gone.
PyObject* prominencesType = nullptr;
PyObject* widthsType = nullptr;

// A PeakPropertyWarning, as SciPy's: "some peaks have a prominence of 0".
void warnOfZero(const char* property) {
    const std::string message = std::string("some peaks have a ") + property + " of 0";
    warnCaller(zeroWarning, message);
}

void warnIfAnyZero(const ResultArray<double>& values, const char* property) {
    // One warning covers the call however many zeros there are; NaN does not count as zero.
    if (std::any_of(values.begin(), values.end(), [](double v) { return v == 0.0; })) warnOfZero(property);
}

py::object prominencesResult(PeakProminences&& p) {
    // The fields go in by position, in the order that definePeakProperties checks with keptType.
    return py::reinterpret_borrow<py::object>(prominencesType)(adopted(std::move(p.prominences)), adopted(std::move(p.leftBases)),
                                                    adopted(std::move(p.rightBases)));
}

py::object widthsResult(PeakWidths&& w) {
    return py::reinterpret_borrow<py::object>(widthsType)(adopted(std::move(w.widths)), adopted(std::move(w.widthHeights)),
                                                    adopted(std::move(w.leftIps)), adopted(std::move(w.rightIps)));
}

py::object prominencesOf(py::handle x, py::handle peaks, py::handle wlen) {
    std::vector<py::object> keepAlive;
    const Samples signal = signalOf(x, keepAlive);
    const py::array_t<std::int64_t> indices = indicesOf(peaks, "peaks");
    const PeakWindow window = peakWindowOption(wlen);
    // The lambda touches only C++ views, whose arrays the locals above hold. Reading a Python
    // argument inside it would need the GIL.
    PeakProminences p =
        releasedCall("peak_prominences", [&] { return peakProminences(signal, viewOf(indices), window); });
    warnIfAnyZero(p.prominences, "prominence");
    return prominencesResult(std::move(p));
}

py::object widthsOf(py::handle x, py::handle peaks, py::handle relHeight, py::handle prominenceData,
                    py::handle wlen) {
    std::vector<py::object> keepAlive;
    const Samples signal = signalOf(x, keepAlive);
    const py::array_t<std::int64_t> indices = indicesOf(peaks, "peaks");
    const double rel = numberOption(relHeight, "rel_height");
    PeakWidths w;
    // When prominence_data is given, wlen is not even read, so a value that would otherwise be
    // refused has no effect.
    if (prominenceData.is_none()) {
        const PeakWindow window = peakWindowOption(wlen);
        w = releasedCall("peak_widths", [&] { return peakWidths(signal, viewOf(indices), rel, window); });
    } else {
        const ProminenceData data = prominenceDataOf(prominenceData, keepAlive);
        w = releasedCall("peak_widths", [&] { return peakWidths(signal, viewOf(indices), rel, data); });
    }
    warnIfAnyZero(w.widths, "width");
    return widthsResult(std::move(w));
}

PeakLimit limitOf(py::handle value, const std::string& name, std::vector<py::object>& keepAlive) {
    if (value.is_none()) return {};
    // Only an array gives one limit per sample. A list or a 0-d array falls through to
    // numberOption and is a TypeError there.
    if (py::isinstance<py::array>(value) && py::reinterpret_borrow<py::array>(value).ndim() > 0)
        return PeakLimit(samplesOf(value, name, keepAlive));
    return PeakLimit(numberOption(value, name));
}

}  // namespace

std::optional<PeakRange> peakRangeOption(py::handle value, const std::string& name, std::vector<py::object>& keepAlive) {
    if (value.is_none()) return std::nullopt;
    // Two elements mean (least, most), also in an array: np.array([1, 2]) is least 1 and most 2,
    // not a limit for each of two samples. A 1-D array of another length is the least, sample by
    // sample, and (None, 5) leaves the lower end open.
    const bool pair = (PyTuple_Check(value.ptr()) || PyList_Check(value.ptr()) ||
                       (py::isinstance<py::array>(value) && py::reinterpret_borrow<py::array>(value).ndim() == 1)) &&
                      py::len(value) == 2;
    if (!pair) return PeakRange{limitOf(value, name, keepAlive), {}};
    const py::sequence ends = py::reinterpret_borrow<py::sequence>(value);
    // (None, None) still gives a range, open at both ends, where a bare None gives no range.
    return PeakRange{limitOf(ends[0], name, keepAlive), limitOf(ends[1], name, keepAlive)};
}

PeakWindow peakWindowOption(py::handle value) {
    if (value.is_none()) return std::nullopt;
    return numberOption(value, "wlen");
}

void attachPeakProperties(py::handle result, Peaks& peaks) {
    // Moves each array out of `peaks`, so a Peaks can be attached only once. A group that was not
    // computed sets no attribute.
    const auto set = [&](const char* name, auto&& values) {
        py::setattr(result, name, adopted(std::move(values)));
    };
    if (auto& p = peaks.plateaus) {
        set("plateau_sizes", p->plateauSizes);
        set("left_edges", p->leftEdges);
        set("right_edges", p->rightEdges);
    }
    if (auto& p = peaks.prominences) {
        set("prominences", p->prominences);
        set("left_bases", p->leftBases);
        set("right_bases", p->rightBases);
    }
    if (auto& w = peaks.widths) {
        set("widths", w->widths);
        set("width_heights", w->widthHeights);
        set("left_ips", w->leftIps);
        set("right_ips", w->rightIps);
    }
    // The flags come with `peaks`, so the arrays, already moved out by now, need not be scanned.
    if (peaks.zeroProminence) warnOfZero("prominence");
    if (peaks.zeroWidth) warnOfZero("width");
}

void definePeakProperties(py::module_& m) {
    // These imports run while this module is still being initialised, so neither Python module can
    // count on it being complete. release() gives the reference up for good, which keeps the type
    // alive.
    zeroWarning = py::object(py::module_::import("quillet._errors").attr("PeakPropertyWarning")).release().ptr();
    prominencesType = keptType("quillet._results", "PeakProminences", {"prominences", "left_bases", "right_bases"});
    widthsType = keptType("quillet._results", "PeakWidths", {"widths", "width_heights", "left_ips", "right_ips"});
    m.def("peak_prominences", &prominencesOf, py::arg("x"), py::arg("peaks"), optionArg(option::wlen),
          R"(The prominence of each peak of the 1-D signal ``x``, as
scipy.signal.peak_prominences gives it (the same values for the same
peaks), in linear time.

From each index p of ``peaks`` a level line runs to each side until a
sample strictly higher than x[p] (or NaN), the record's end or the edge
of the window; a base is the lowest sample on that stretch (p included),
of equal ones the nearest to p. The prominence is x[p] less the higher
of the two bases; 0 for an index that is no local maximum. A sample of
+inf has prominence +inf.

wlen: the window in samples, centred on each peak: rounded up to a whole
number (an even one reaches as far as the next odd one); larger than 1;
None: the whole signal.

Results (a NamedTuple, as SciPy's tuple):
  prominences  float64, units of x
  left_bases   np.intp, index of the left base
  right_bases  np.intp, index of the right base

Warns PeakPropertyWarning when a prominence is 0. ValueError for an x or
peaks that is not 1-D, an index outside x, a wlen of 1 or less; TypeError
for peaks that cannot safely cast to np.intp.)");

    // pybind11 pairs these keywords with widthsOf's parameters by position, so the two orders must
    // agree. prominence_data is bound without an option row, hence the default written here.
    m.def("peak_widths", &widthsOf, py::arg("x"), py::arg("peaks"), optionArg(option::relHeight),
          py::arg("prominence_data") = py::none(), optionArg(option::wlen),
          R"(The width of each peak of the 1-D signal ``x``, as scipy.signal.peak_widths
gives it (the same values for the same peaks), in O(n + k log n).

The width is measured at x[p] - prominence * rel_height (rel_height >= 0):
from p the line runs to each side while the samples are above it, at most
to the peak's base; where it ends between two samples the crossing is
linearly interpolated. prominence_data, the three arrays of
peak_prominences (0 <= left base <= peak <= right base < len(x)), gives
the prominences and bases; without it they are peak_prominences(x, peaks,
wlen). A sample of +inf has width NaN (SciPy: 0).

Results (a NamedTuple, as SciPy's tuple), float64:
  widths         right_ips - left_ips, in samples
  width_heights  the height of the line, units of x
  left_ips       interpolated left crossing (a fractional index)
  right_ips      interpolated right crossing

Warns PeakPropertyWarning when a width is 0. ValueError for a negative or
NaN rel_height and prominence data that do not fit the peaks.)");
}

}  // namespace quillet::python
