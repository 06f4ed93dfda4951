// quillet._core._InterruptRequest: one request that the calls of several
// threads listen to, for a front end that runs calls on threads of its own
// (Ctrl-C reaches only the main thread's calls).
#pragma once

#include <pybind11/pybind11.h>

namespace quillet::python {

void defineInterruptRequest(pybind11::module_& m);

}  // namespace quillet::python
