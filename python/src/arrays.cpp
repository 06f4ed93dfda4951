/*
 * Checks Python values step by step on their way to the host: arrayOf obtains a NumPy array,
 * extentsOf bounds its shape, and realDoubles checks the element type and yields float64 storage.
 * Failures become Python TypeError or ValueError with the argument's label in front.
 */
#include "python/src/arrays.h"

#include <limits>

namespace py = pybind11;

namespace quillet::python {
namespace {

// Above this not every integer has its own double: 2**53 + 1 would round to 2**53.
constexpr long long ExactIntegerLimit = 9007199254740992LL;  // 2**53
constexpr py::ssize_t MostElements = std::numeric_limits<int32_t>::max();

py::module_ numpy() { return py::module_::import("numpy"); }

std::string typeName(py::handle value) { return Py_TYPE(value.ptr())->tp_name; }

std::string dtypeName(const py::array& a) { return py::str(a.dtype()).cast<std::string>(); }

bool isMasked(py::handle value) {
    // The reference is released on purpose, so the type is looked up once and no static destructor
    // touches Python at exit.
    static PyObject* masked = py::object(py::module_::import("numpy.ma").attr("MaskedArray")).release().ptr();
    return PyObject_IsInstance(value.ptr(), masked) == 1;
}

// True when every element is within +-2**53; min and max are exact on the
// integers themselves, and no element is converted.
bool integersExact(const py::array& a) {
    // NumPy's min and max raise an error on an empty array.
    if (a.size() == 0) return true;
    const py::object lo = numpy().attr("min")(a);
    const py::object hi = numpy().attr("max")(a);
    const py::int_ limit(ExactIntegerLimit);
    return py::int_(lo) >= py::int_(-ExactIntegerLimit) && py::int_(hi) <= limit;
}

// Float64 in native byte order, aligned and column-major (1-D contiguous
// arrays are too): the host can read the buffer as it is.
bool lendable(const py::array& a) {
    return py::isinstance<py::array_t<double>>(a) && (a.flags() & py::array::f_style) != 0 &&
           (a.flags() & py::detail::npy_api::NPY_ARRAY_ALIGNED_) != 0;
}

}  // namespace

py::array arrayOf(py::handle value, const std::string& label) {
    if (value.is_none()) throw py::type_error(label + ": None is not an array");
    // This precedes the plain array test because MaskedArray is a subclass of ndarray and would
    // pass it.
    if (isMasked(value))
        throw py::type_error(label + ": masked arrays are not supported; pass .filled(numpy.nan) or .compressed()");
    if (py::isinstance<py::array>(value)) return py::reinterpret_borrow<py::array>(value);
    // asarray would not fail on these but wrap the whole container as one object element.
    if (PyDict_Check(value.ptr()) || PyAnySet_Check(value.ptr()))
        throw py::type_error(label + ": a " + typeName(value) + " is not an array");
    try {
        return numpy().attr("asarray")(value);
    } catch (py::error_already_set& error) {
        throw py::type_error(label + ": cannot be read as an array: " + std::string(error.what()));
    }
}

Extents extentsOf(const py::array& a, const std::string& label) {
    if (a.ndim() > 2)
        throw py::value_error(label + ": " + std::to_string(a.ndim()) + "-D arrays are not supported (at most 2-D)");
    const py::ssize_t rows = a.ndim() == 0 ? 1 : a.shape(0);
    const py::ssize_t cols = a.ndim() == 2 ? a.shape(1) : 1;
    // Dividing avoids forming a product that could overflow, and cols > 0 guards the division. For
    // 65536 x 32768 the quotient is 65535, so the shape is refused.
    if (rows > MostElements || cols > MostElements || (cols > 0 && rows > MostElements / cols))
        throw py::value_error(label + " must hold at most 2147483647 elements, not " +
                              (a.ndim() == 2 ? std::to_string(rows) + " x " + std::to_string(cols) : std::to_string(rows)));
    return {static_cast<int32_t>(rows), static_cast<int32_t>(cols)};
}

py::array realDoubles(const py::array& a, const std::string& label) {
    const char kind = a.dtype().kind();
    if (kind == 'f') {
        if (a.itemsize() > 8)
            throw py::type_error(label + ": " + dtypeName(a) + " does not fit a double without rounding; convert to float64");
    } else if (kind == 'i' || kind == 'u') {
        if (!integersExact(a))
            throw py::value_error(label + ": integers beyond +-2**53 have no exact double; convert to float64 "
                                          "yourself if rounding is acceptable");
    } else {
        throw py::type_error(label + ": values of dtype " + dtypeName(a) +
                             " are not supported; pass floats, integers or bools");
    }
    // The forced cast loses nothing, since wider floats and inexact integers were refused above.
    // It also handles strided, misaligned or byte-swapped input.
    if (lendable(a)) return a;
    return py::array_t<double, py::array::f_style | py::array::forcecast>(a);
}

bool isText(const py::array& a) { return a.dtype().kind() == 'U' || a.dtype().kind() == 'S'; }

}  // namespace quillet::python
