// The Python exceptions of the C++ API's errors, registered once with the
// module: Error -> quillet.QuilletError (KeyboardInterrupt when the call was
// interrupted), OptionError -> ValueError or TypeError with the option named
// in snake_case, as the Python user typed it, SampleError -> ValueError
// naming the sample as x[i].
#pragma once

#include <pybind11/pybind11.h>

#include <string>

namespace quillet::python {

void registerErrorTranslators();

[[noreturn]] void raiseKeyboardInterrupt(const std::string& message);

// A warning of `category` from the line that called the public function:
// its typed wrapper (quillet/_signatures.py) is the first frame above.
void warnCaller(PyObject* category, const std::string& message);

}  // namespace quillet::python
