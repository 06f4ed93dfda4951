/*
 * Fills Python named tuples directly from C++, skipping the __new__ written in Python. keptType
 * finds a type and checks its field names; namedResult then makes instances from values in that
 * order.
 */
#include "python/src/named_results.h"

#include <pybind11/stl.h>

#include <stdexcept>

namespace py = pybind11;

namespace quillet::python {
namespace {

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
    return text;
}

}  // namespace

PyObject* keptType(const char* module, const char* name, const std::vector<std::string>& fields) {
    py::object type = py::module_::import(module).attr(name);
    const auto found = type.attr("_fields").cast<std::vector<std::string>>();
    if (found != fields)
        throw std::logic_error(std::string(module) + "." + name + " has the fields (" + joined(found) +
                               "), where its values are filled as (" + joined(fields) + ")");
    // Gives up ownership without dropping the reference, so the type stays alive for as long as
    // the caller keeps the pointer.
    return type.release().ptr();
}

py::object namedResult(PyObject* type, const py::tuple& fields) {
    // tuple.__new__ takes one iterable, so the values (1, 2) have to be wrapped as ((1, 2),).
    const py::tuple args = py::make_tuple(fields);
    // The number of values is not compared with the type's fields here, so the caller has to
    // supply one for each name given to keptType.
    PyObject* made = PyTuple_Type.tp_new(reinterpret_cast<PyTypeObject*>(type), args.ptr(), nullptr);
    if (made == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::object>(made);
}

}  // namespace quillet::python
