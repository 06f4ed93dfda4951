/*
 * Turns one Python argument into the Arg passed to a call. Plain Python scalars and strings are
 * handled directly in toArg; everything else goes through arrayOf to fromArray, which branches on
 * the dtype. Logical and text data are copied into the Arg, while real and complex matrices are
 * passed as pointers into NumPy memory whose owners go into keepAlive. The caller must therefore
 * hold keepAlive for as long as it uses the Arg. Matrices are laid out column by column
 * throughout.
 */
#include "python/src/to_arg.h"

#include <pybind11/numpy.h>

#include <cstring>
#include <string>

#include "python/src/arrays.h"

namespace py = pybind11;

namespace quillet::python {
namespace {

std::string named(size_t position) { return "argument " + std::to_string(position) + " (after the name)"; }

// Accepts an integer only if converting it to double and back gives the same number: 2**53 passes,
// while 2**53 + 1 rounds to 2**53 and is refused. 2**63 - 1 rounds up to 2**63 and fails the range
// test.
double exactInteger(py::handle value, size_t position) {
    int overflow = 0;
    const long long v = PyLong_AsLongLongAndOverflow(value.ptr(), &overflow);
    // -1 is both a valid result and Python's error signal, so only a pending exception tells them
    // apart.
    if (overflow == 0 && v == -1 && PyErr_Occurred()) throw py::error_already_set();
    const double d = static_cast<double>(v);
    // The round trip is exact only for integers the double holds; the range
    // test keeps the conversion back defined (2**63 itself is out of range).
    const bool exact = overflow == 0 && d >= -9223372036854775808.0 && d < 9223372036854775808.0 &&
                       static_cast<long long>(d) == v;
    if (!exact)
        throw py::value_error(named(position) + ": the integer " + py::str(value).cast<std::string>() +
                              " has no exact double; pass a float");
    return d;
}

// Text arrays become char arrays: one string as a 1xK row, N strings as an
// NxK matrix of the strings' UTF-8 bytes padded with blanks.
Arg chars(const py::array& a, Extents extents, size_t position) {
    if (a.ndim() > 1) throw py::type_error(named(position) + ": 2-D text arrays are not supported");
    std::vector<std::string> strings;
    // ravel makes a 0-D array one-dimensional, so tolist returns a list to iterate over in that
    // case too.
    for (py::handle item : a.attr("ravel")().attr("tolist")()) {
        if (PyBytes_Check(item.ptr()))
            strings.emplace_back(PyBytes_AS_STRING(item.ptr()), static_cast<size_t>(PyBytes_GET_SIZE(item.ptr())));
        else
            strings.push_back(item.cast<std::string>());
    }
    if (a.ndim() == 0) return Arg(strings.front());
    size_t width = 0;
    // The width counts UTF-8 bytes, not characters, so a string with accented letters takes more
    // columns than it shows.
    for (const std::string& s : strings) width = std::max(width, s.size());
    const size_t rows = static_cast<size_t>(extents.rows);
    std::string text(rows * width, ' ');
    // Byte c of string r lands at c * rows + r. For "ab" and "c" there are 2 rows and 2 columns,
    // and the text becomes "acb" followed by a blank.
    for (size_t r = 0; r < rows; ++r)
        for (size_t c = 0; c < strings[r].size(); ++c) text[c * rows + r] = strings[r][c];
    return charMatrix(extents.rows, static_cast<int32_t>(width), std::move(text));
}

Arg complexValues(const py::array& a, Extents extents, size_t position, std::vector<py::object>& keepAlive) {
    if (a.itemsize() > 16)
        throw py::type_error(named(position) + ": " + py::str(a.dtype()).cast<std::string>() +
                             " does not fit a complex double without rounding");
    py::module_ numpy = py::module_::import("numpy");
    const py::array values = numpy.attr("asarray")(a, "complex128");
    // The real and imaginary parts are interleaved in NumPy's memory; asfortranarray gives each
    // part as contiguous column-major doubles, which the bare pointers below need.
    const py::array real = numpy.attr("asfortranarray")(values.attr("real"));
    const py::array imag = numpy.attr("asfortranarray")(values.attr("imag"));
    keepAlive.push_back(real);
    keepAlive.push_back(imag);
    return complexMatrix(extents.rows, extents.cols, static_cast<const double*>(real.data()),
                         static_cast<const double*>(imag.data()));
}

Arg fromArray(const py::array& a, size_t position, std::vector<py::object>& keepAlive) {
    const Extents extents = extentsOf(a, named(position));
    if (a.dtype().kind() == 'b') {
        py::array_t<bool, py::array::f_style | py::array::forcecast> flags(a);
        std::vector<uint8_t> values(static_cast<size_t>(extents.rows) * static_cast<size_t>(extents.cols));
        // An empty vector or array may have no valid data pointer, so nothing is copied then.
        if (!values.empty()) std::memcpy(values.data(), flags.data(), values.size());
        return logicals(extents.rows, extents.cols, std::move(values));
    }
    if (isText(a)) return chars(a, extents, position);
    if (a.dtype().kind() == 'c') return complexValues(a, extents, position, keepAlive);
    const py::array data = realDoubles(a, named(position));
    // A 0-D value is read out at once, so its array need not be kept alive.
    if (a.ndim() == 0) return Arg(*static_cast<const double*>(data.data()));
    keepAlive.push_back(data);
    return matrix(extents.rows, extents.cols, static_cast<const double*>(data.data()));
}

}  // namespace

Arg toArg(py::handle value, size_t position, std::vector<py::object>& keepAlive) {
    PyObject* object = value.ptr();
    // This test must precede the integer one: Python's bool is a subclass of int, and True would
    // otherwise become the double 1.
    if (PyBool_Check(object)) return Arg(object == Py_True);
    if (PyLong_Check(object)) return Arg(exactInteger(value, position));
    if (PyFloat_Check(object)) return Arg(PyFloat_AsDouble(object));
    if (PyUnicode_Check(object)) {
        Py_ssize_t size = 0;
        // Asking for the size keeps any NUL characters inside the string. Text that has no UTF-8
        // form, such as a lone surrogate, returns null with the exception set.
        const char* text = PyUnicode_AsUTF8AndSize(object, &size);
        if (text == nullptr) throw py::error_already_set();
        return Arg(std::string(text, static_cast<size_t>(size)));
    }
    if (PyBytes_Check(object))
        return Arg(std::string(PyBytes_AS_STRING(object), static_cast<size_t>(PyBytes_GET_SIZE(object))));
    return fromArray(arrayOf(value, named(position)), position, keepAlive);
}

}  // namespace quillet::python
