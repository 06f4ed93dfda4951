/*
 * Gives Python an InterruptRequest object: calls made inside listening() on any thread end when
 * another thread calls request().
 */
#include "python/src/interrupt_request.h"

#include "quillet/call.h"

namespace py = pybind11;

namespace quillet::python {

void defineInterruptRequest(py::module_& m) {
    py::class_<InterruptRequest>(m, "_InterruptRequest",
                                 "A request to end the calls that listen to it, on whichever thread they run.")
        .def(py::init<>())
        .def("request", &InterruptRequest::request,
             "Ends every call listening now or later: each raises KeyboardInterrupt.")
        .def(
            "listening",
            [](InterruptRequest& request, const py::function& work, const py::args& args) {
                // Has to be a named local: a temporary would be destroyed before work starts. It
                // ends after work returns or throws.
                const InterruptScope scope(request);
                return work(*args);
            },
            py::arg("work"), "work(*args), its thread's calls listening to this request.");
}

}  // namespace quillet::python
