// A call of the C++ API from Python: the GIL released while it runs, and
// Ctrl-C on the main thread ending it with KeyboardInterrupt.
#pragma once

#include <pybind11/pybind11.h>

#include <optional>
#include <string>

#include "python/src/errors.h"
#include "python/src/sigint_scope.h"

namespace quillet::python {

// Notes the interpreter's main thread; called once when the module loads.
void rememberMainThread();
bool onMainThread();

// Runs `work` with the GIL released; an error it throws leaves as it is (the
// translators of errors.h turn it into a Python exception).
template <class Work>
auto releasedCall(const std::string& name, Work&& work) -> decltype(work()) {
    const bool mainThread = onMainThread();
    std::optional<decltype(work())> result;
    SigintScope sigint(mainThread);
    {
        pybind11::gil_scoped_release release;
        result.emplace(work());
    }
    if (sigint.received()) raiseKeyboardInterrupt(name + ": The call was interrupted.");
    return std::move(*result);
}

}  // namespace quillet::python
