/*
 * Converts readout statistics between the C++ struct and Python's five-field named result, and
 * binds the merge of two of them. An argument is unpacked and checked field by field, combined in
 * C++, and packed again with the type stored when the module is bound.
 */
#include "python/src/readout_statistics.h"

#include <string>

#include "python/src/options.h"
#include "python/src/named_results.h"

namespace py = pybind11;

namespace quillet::python {
namespace {

// (count, mean, std, min, max), as a ReadoutStatistics or any 5-sequence.
ReadoutStatistics statisticsOf(py::handle value, const std::string& name) {
    // A str is a sequence too, so five characters would pass the other tests without the
    // PyUnicode_Check; the length is asked last, once the value is known to be a sequence.
    if (!py::isinstance<py::sequence>(value) || PyUnicode_Check(value.ptr()) || py::len(value) != 5)
        throw py::type_error(name + " must be a ReadoutStatistics (count, mean, std, min, max)");
    ReadoutStatistics s;
    const std::optional<std::int64_t> count = countOption(value[py::int_(0)], name + ".count");
    // An absent count is refused along with a negative one, while 0 passes.
    if (!count || *count < 0) throw py::value_error(name + ".count must be a count of 0 or more");
    s.count = *count;
    s.mean = numberOption(value[py::int_(1)], name + ".mean");
    s.std = numberOption(value[py::int_(2)], name + ".std");
    s.min = numberOption(value[py::int_(3)], name + ".min");
    s.max = numberOption(value[py::int_(4)], name + ".max");
    return s;
}

// quillet.ReadoutStatistics, looked up by bindReadoutStatistics.
PyObject* statisticsType = nullptr;

}  // namespace

// Needs bindReadoutStatistics to have run, since statisticsType is null until then; the tuple
// follows the order of the field names given there.
py::object readoutStatisticsOf(const ReadoutStatistics& s) {
    return namedResult(statisticsType, py::make_tuple(py::int_(static_cast<long long>(s.count)), s.mean, s.std, s.min, s.max));
}

void bindReadoutStatistics(py::module_& m) {
    statisticsType =
        keptType("quillet._readout_statistics", "ReadoutStatistics", {"count", "mean", "std", "min", "max"});
    m.def(
        "combine_statistics",
        [](py::handle a, py::handle b) { return readoutStatisticsOf(combined(statisticsOf(a, "a"), statisticsOf(b, "b"))); },
        py::arg("a"), py::arg("b"),
        R"(The statistics of the values of a and b together, from a and b alone (the
pairwise update of Chan, Golub and LeVeque): count, min and max exactly, mean
and sample standard deviation to rounding. a and b are ReadoutStatistics (of
two records, say); one with count 0 leaves the other as it is.)");
}

}  // namespace quillet::python
