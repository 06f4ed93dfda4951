/*
 * Turns Python arguments into C++ values, and option rows into pybind11 keywords. The readers
 * check the type first and raise TypeError with the parameter's name; the count overloads that
 * take a row then add the row's rule to what the one that takes a name does. numberOption is the
 * base for single numbers, used by numbersOption for each element and by countOption for floats.
 * In the other direction defaultOf makes a row's default, optionArg binds it, and requiredArg
 * serves the rows that have none.
 */
#include "python/src/options.h"

#include <pybind11/numpy.h>

#include <cmath>
#include <limits>

#include "python/src/arrays.h"
#include "quillet/options.h"

namespace py = pybind11;

namespace quillet::python {
namespace {

std::string typeName(py::handle value) { return Py_TYPE(value.ptr())->tp_name; }

[[noreturn]] void wrongType(const std::string& name, const std::string& wanted, py::handle value) {
    throw py::type_error(name + " must be " + wanted + ", not " + typeName(value));
}

}  // namespace

bool isBool(py::handle value) {
    static PyObject* numpyBool = py::object(py::module_::import("numpy").attr("bool_")).release().ptr();
    return PyBool_Check(value.ptr()) || PyObject_IsInstance(value.ptr(), numpyBool) == 1;
}

// bool and complex pass this test as well, so numberOption turns them away separately. Arrays and
// pandas Series also have arithmetic; the array and sequence tests are what keep them out.
bool isNumber(py::handle value) {
    return PyNumber_Check(value.ptr()) && !py::isinstance<py::array>(value) && !PySequence_Check(value.ptr());
}

namespace {

// Bytes, a bytearray or a memoryview of either: text, not numbers.
bool isBytes(py::handle value) {
    PyObject* object = value.ptr();
    // NumPy would read a memoryview of bytes as small integers, so the object behind the view
    // decides. A view over bare memory has no such object and is judged as itself.
    if (PyMemoryView_Check(object) && PyMemoryView_GET_BASE(object) != nullptr)
        object = PyMemoryView_GET_BASE(object);
    return PyBytes_Check(object) || PyByteArray_Check(object);
}

}  // namespace

Samples samplesOf(py::handle value, const std::string& name, std::vector<py::object>& keepAlive) {
    if (value.is_none() || PyUnicode_Check(value.ptr()) || isBytes(value) || isBool(value) || isNumber(value))
        wrongType(name, "a 1-D array of numbers", value);
    const py::array a = arrayOf(value, name);
    // Before the shape: what NumPy holds as objects (a generator, pd.NA) is of no shape of numbers.
    const char kind = a.dtype().kind();
    if (kind == 'O' || kind == 'b' || kind == 'c' || isText(a))
        throw py::type_error(name + " must hold real numbers, not " + py::str(a.dtype()).cast<std::string>());
    // A shape of (5, 1) counts as five samples; (1, 5) is refused.
    if (a.ndim() != 1 && !(a.ndim() == 2 && a.shape(1) == 1))
        throw py::value_error(name + " must be 1-D, not of shape " + py::str(a.attr("shape")).cast<std::string>());
    const Extents extents = extentsOf(a, name);
    const py::array data = realDoubles(a, name);
    // The returned Samples only points into this array. Without the reference kept here the memory
    // could be freed on return.
    keepAlive.push_back(data);
    return Samples(static_cast<const double*>(data.data()), static_cast<std::size_t>(extents.rows));
}

double numberOption(py::handle value, const std::string& name) {
    if (isBool(value) || PyComplex_Check(value.ptr()) || !isNumber(value))
        wrongType(name, "a number", value);
    PyObject* number = PyNumber_Float(value.ptr());
    if (number == nullptr) {
        PyErr_Clear();
        wrongType(name, "a number", value);
    }
    const double result = PyFloat_AS_DOUBLE(number);
    Py_DECREF(number);
    return result;
}

std::vector<double> numbersOption(py::handle value, const std::string& name, std::size_t size) {
    // A 0-d array has no length, and py::len would raise its own error for it. A str is shut out
    // below because "12" has length 2 too.
    const bool unsized = py::isinstance<py::array>(value) && py::reinterpret_borrow<py::array>(value).ndim() == 0;
    const bool sequence = !PyUnicode_Check(value.ptr()) && !unsized &&
                          (py::isinstance<py::sequence>(value) || py::isinstance<py::array>(value));
    if (!sequence || py::len(value) != size)
        throw py::type_error(name + " must be " + std::to_string(size) + " numbers");
    std::vector<double> out(size);
    for (std::size_t i = 0; i < size; ++i) out[i] = numberOption(value[py::int_(i)], name);
    return out;
}

std::optional<std::int64_t> countOption(py::handle value, const std::string& name) {
    if (value.is_none()) return std::nullopt;
    // Both could otherwise get through the index branch: bool is an int, and a 0-d integer array
    // supports __index__.
    if (isBool(value) || py::isinstance<py::array>(value)) wrongType(name, "an int or None", value);
    if (PyIndex_Check(value.ptr())) {
        const py::int_ count = py::reinterpret_steal<py::int_>(PyNumber_Index(value.ptr()));
        int overflow = 0;
        const long long n = PyLong_AsLongLongAndOverflow(count.ptr(), &overflow);
        if (overflow > 0) return std::numeric_limits<std::int64_t>::max();  // more than any signal holds
        if (overflow < 0) throw py::value_error(name + " must be at least 0, not " + py::repr(count).cast<std::string>());
        return static_cast<std::int64_t>(n);
    }
    if (PyFloat_Check(value.ptr()) || PyNumber_Check(value.ptr())) {
        const double v = numberOption(value, name);
        // Infinity has to be caught before the whole-number test, which it would pass since
        // floor(inf) is inf. 3.0 goes on to give 3, and 2.5 is refused.
        if (v == INFINITY) return std::nullopt;
        if (std::isnan(v) || v != std::floor(v))
            throw py::value_error(name + " must be a whole number, not " + numberText(v));
        // int64 ends near 9.22e18 and casting a double beyond it is undefined, so larger values
        // are capped, and very negative ones, -inf among them, are refused first. A modest
        // negative such as -3 is returned as it is; the row overloads put it to their rule.
        if (v < -9.2e18) throw py::value_error(name + " must be at least 0, not " + numberText(v));
        return v > 9.2e18 ? std::numeric_limits<std::int64_t>::max() : static_cast<std::int64_t>(v);
    }
    wrongType(name, "an int or None", value);
}
std::int64_t countOption(py::handle value, const OptionRow& row) {
    const std::string key(row.key);
    // With None refused here, an empty count below can only mean +inf.
    if (value.is_none() || isBool(value)) wrongType(key, "an int", value);
    const std::optional<std::int64_t> count = countOption(value, key);
    if (!count) throw OptionError(key, "be a whole number, not inf");
    requireOption(row, static_cast<double>(*count));
    return *count;
}

std::optional<std::int64_t> optionalCountOption(py::handle value, const OptionRow& row) {
    const std::optional<std::int64_t> count = countOption(value, std::string(row.key));
    // Both None and inf give an empty count, but only inf is put to the rule, as INFINITY, so a
    // row may refuse it.
    if (!value.is_none()) requireOption(row, count ? static_cast<double>(*count) : INFINITY);
    return count;
}

std::string choiceOption(py::handle value, const std::string& name, OptionChoices choices) {
    if (!PyUnicode_Check(value.ptr())) wrongType(name, "a str", value);
    const std::string word = value.cast<std::string>();
    requireChoice(name, choices, word);
    return word;
}

std::string choiceOption(py::handle value, const OptionRow& row) {
    return choiceOption(value, std::string(row.key), row.choices);
}

py::object defaultOf(const OptionRow& row) {
    if (row.presence != OptionPresence::Defaulted) return py::none();
    switch (row.kind) {
        case OptionKind::Number: return py::float_(row.number);
        case OptionKind::Count: return py::int_(static_cast<std::int64_t>(row.number));
        case OptionKind::Flag: return py::bool_(row.number != 0.0);
        case OptionKind::Choice: return py::str(std::string(row.word));
        case OptionKind::Numbers: {
            py::tuple numbers(row.size);
            for (std::size_t i = 0; i < row.size; ++i) numbers[i] = py::float_(row.numbers[i]);
            return std::move(numbers);
        }
        default: return py::none();
    }
}

py::arg_v optionArg(const OptionRow& row) {
    // Keywords are made when a function is defined, so a row bound the wrong way stops the import
    // instead of giving a misleading signature.
    if (row.presence == OptionPresence::Required)
        throw std::logic_error(std::string(row.key) + " must be given: bind it with requiredArg");
    return py::arg_v(row.key.data(), defaultOf(row));  // a key is a whole literal
}

py::arg requiredArg(const OptionRow& row) {
    if (row.presence != OptionPresence::Required)
        throw std::logic_error(std::string(row.key) + " may be left out: bind it with optionArg");
    return py::arg(row.key.data());
}

}  // namespace quillet::python
