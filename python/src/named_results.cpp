#include "python/src/named_results.h"

namespace py = pybind11;

namespace quillet::python {

PyObject* keptType(const char* module, const char* name) {
    return py::object(py::module_::import(module).attr(name)).release().ptr();
}

py::object namedResult(PyObject* type, const py::tuple& fields) {
    const py::tuple args = py::make_tuple(fields);
    PyObject* made = PyTuple_Type.tp_new(reinterpret_cast<PyTypeObject*>(type), args.ptr(), nullptr);
    if (made == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::object>(made);
}

}  // namespace quillet::python
