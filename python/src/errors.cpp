/*
 * Turns the C++ API's exceptions into Python ones. A translator, registered when the module is
 * imported, picks the Python type by the C++ type and leaves that exception set; two helpers raise
 * KeyboardInterrupt and issue warnings directly. All of it uses the Python C API, so the GIL has
 * to be held.
 */
#include "python/src/errors.h"

#include "quillet/call.h"
#include "quillet/options.h"
#include "quillet/sample_error.h"

namespace py = pybind11;

namespace quillet::python {
namespace {

// An interrupted call becomes a plain KeyboardInterrupt, without identifier or arguments.
// Otherwise the values are passed by position to the constructor of QuilletError.
void setQuilletError(const Error& error) {
    if (error.interrupted()) {
        PyErr_SetString(PyExc_KeyboardInterrupt, error.what());
        return;
    }
    py::tuple arguments(error.arguments().size());
    for (size_t i = 0; i < error.arguments().size(); ++i) {
        const MessageValue& argument = error.arguments()[i];
        // A message value is either text or an int32_t; std::get would throw for a further
        // alternative.
        if (const auto* text = std::get_if<std::string>(&argument))
            arguments[i] = py::str(*text);
        else
            arguments[i] = py::int_(std::get<int32_t>(argument));
    }
    py::tuple sites(error.report().sites.size());
    for (size_t i = 0; i < error.report().sites.size(); ++i) sites[i] = py::str(error.report().sites[i]);
    py::object type = py::module_::import("quillet._errors").attr("QuilletError");
    py::object instance = type(error.identifier(), arguments, error.what(), sites);
    PyErr_SetObject(type.ptr(), instance.ptr());
}

}  // namespace

void registerErrorTranslators() {
    py::register_exception_translator([](std::exception_ptr thrown) {
        try {
            // An exception of another type passes through the handlers below, and pybind11 then
            // tries its other translators.
            if (thrown) std::rethrow_exception(thrown);
        } catch (const Error& error) {
            setQuilletError(error);
        } catch (const OptionError& error) {
            PyErr_SetString(error.wrongType() ? PyExc_TypeError : PyExc_ValueError,
                            error.messageFor(error.key()).c_str());
        } catch (const SampleError& error) {
            PyErr_SetString(PyExc_ValueError, error.what());
        }
    });
}

void raiseKeyboardInterrupt(const std::string& message) {
    PyErr_SetString(PyExc_KeyboardInterrupt, message.c_str());
    throw py::error_already_set();
}

void warnCaller(PyObject* category, const std::string& message) {
    // Under a filter that turns warnings into errors, PyErr_WarnEx returns nonzero with the
    // exception set, and the throw passes it on.
    if (PyErr_WarnEx(category, message.c_str(), 2) != 0) throw pybind11::error_already_set();
}

}  // namespace quillet::python
