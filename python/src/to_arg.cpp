#include "python/src/to_arg.h"

#include <pybind11/numpy.h>

#include <cstring>
#include <limits>
#include <string>

namespace py = pybind11;

namespace quillet::python {
namespace {

// Every integer of at most this magnitude is exact in a double.
constexpr double ExactIntegerLimit = 9007199254740992.0;  // 2**53

std::string named(size_t position, const std::string& what) {
    return "argument " + std::to_string(position) + " (after the name): " + what;
}

double exactInteger(py::handle value, size_t position) {
    int overflow = 0;
    const long long v = PyLong_AsLongLongAndOverflow(value.ptr(), &overflow);
    if (overflow == 0 && v == -1 && PyErr_Occurred()) throw py::error_already_set();
    const double d = static_cast<double>(v);
    // The round trip is exact only for integers the double holds; the range
    // test keeps the conversion back defined (2**63 itself is out of range).
    const bool exact = overflow == 0 && d >= -9223372036854775808.0 && d < 9223372036854775808.0 &&
                       static_cast<long long>(d) == v;
    if (!exact)
        throw py::value_error(named(position, "the integer " + py::str(value).cast<std::string>() +
                                                  " has no exact double; pass a float"));
    return d;
}

int32_t extent(py::ssize_t n, size_t position) {
    if (n > std::numeric_limits<int32_t>::max())
        throw py::value_error(named(position, "more than 2147483647 elements along a dimension"));
    return static_cast<int32_t>(n);
}

// Float64 in native byte order, aligned, and column-major (1-D contiguous
// arrays are column-major too): the host can read the buffer as it is.
bool lendable(const py::array& a) {
    return py::isinstance<py::array_t<double>>(a) && (a.flags() & py::array::f_style) != 0 &&
           (a.flags() & py::detail::npy_api::NPY_ARRAY_ALIGNED_) != 0;
}

void checkNumericKind(const py::array& a, size_t position) {
    const char kind = a.dtype().kind();
    if (kind == 'c') throw py::type_error(named(position, "complex values are not supported (inputs are real)"));
    if (kind == 'f') {
        if (a.itemsize() > 8)
            throw py::type_error(named(position, py::str(a.dtype()).cast<std::string>() +
                                                     " does not fit a double without rounding; convert to float64"));
        return;
    }
    if (kind == 'i' || kind == 'u') {
        // Converted to float64 for the test: an integer beyond 2**53 never
        // rounds to 2**53 or below, so the test is exact.
        py::module_ numpy = py::module_::import("numpy");
        const bool exact =
            a.size() == 0 ||
            numpy.attr("all")(numpy.attr("abs")(a.attr("astype")("float64")).attr("__le__")(ExactIntegerLimit))
                .cast<bool>();
        if (!exact)
            throw py::value_error(named(position, "integers beyond +-2**53 have no exact double; convert to "
                                                  "float64 yourself if rounding is acceptable"));
        return;
    }
    throw py::type_error(named(position, "values of dtype " + py::str(a.dtype()).cast<std::string>() +
                                             " are not supported; pass floats, integers or bools"));
}

Arg fromArray(const py::array& a, size_t position, std::vector<py::object>& keepAlive) {
    if (a.ndim() > 2)
        throw py::value_error(named(position, std::to_string(a.ndim()) + "-D arrays are not supported (at most 2-D)"));
    const int32_t rows = a.ndim() == 0 ? 1 : extent(a.shape(0), position);
    const int32_t cols = a.ndim() == 2 ? extent(a.shape(1), position) : 1;
    if (a.dtype().kind() == 'b') {
        py::array_t<bool, py::array::f_style | py::array::forcecast> flags(a);
        std::vector<uint8_t> values(static_cast<size_t>(rows) * static_cast<size_t>(cols));
        if (!values.empty()) std::memcpy(values.data(), flags.data(), values.size());
        return logicals(rows, cols, std::move(values));
    }
    checkNumericKind(a, position);
    if (a.ndim() == 0) return Arg(a.attr("item")().cast<double>());
    py::array data = lendable(a) ? a : py::array_t<double, py::array::f_style | py::array::forcecast>(a);
    keepAlive.push_back(data);
    return matrix(rows, cols, static_cast<const double*>(data.data()));
}

}  // namespace

Arg toArg(py::handle value, size_t position, std::vector<py::object>& keepAlive) {
    PyObject* object = value.ptr();
    if (PyBool_Check(object)) return Arg(object == Py_True);
    if (PyLong_Check(object)) return Arg(exactInteger(value, position));
    if (PyFloat_Check(object)) return Arg(PyFloat_AsDouble(object));
    if (PyUnicode_Check(object)) {
        Py_ssize_t size = 0;
        const char* text = PyUnicode_AsUTF8AndSize(object, &size);
        if (text == nullptr) throw py::error_already_set();
        return Arg(std::string(text, static_cast<size_t>(size)));
    }
    if (PyBytes_Check(object))
        return Arg(std::string(PyBytes_AS_STRING(object), static_cast<size_t>(PyBytes_GET_SIZE(object))));
    if (value.is_none()) throw py::type_error(named(position, "None is not a value"));
    if (py::isinstance<py::array>(value)) return fromArray(py::reinterpret_borrow<py::array>(value), position, keepAlive);
    py::object array;
    try {
        array = py::module_::import("numpy").attr("asarray")(value);
    } catch (py::error_already_set& error) {
        throw py::type_error(named(position, "cannot be read as an array: " + std::string(error.what())));
    }
    return fromArray(py::reinterpret_borrow<py::array>(array), position, keepAlive);
}

}  // namespace quillet::python
