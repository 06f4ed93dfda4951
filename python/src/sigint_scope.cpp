#include "python/src/sigint_scope.h"

#include <csignal>

namespace py = pybind11;

namespace quillet::python {
namespace {

InterruptRequest mainThreadRequest;
volatile std::sig_atomic_t armed = 0;
struct sigaction pythonAction {};  // the handler ours stands in front of
bool installed = false;
bool defaultBefore = false;        // Python's handler was the default one at the last call

extern "C" void onSigint(int signal, siginfo_t* info, void* context) {
    if (armed != 0) {
        mainThreadRequest.request();
        return;
    }
    if ((pythonAction.sa_flags & SA_SIGINFO) != 0)
        pythonAction.sa_sigaction(signal, info, context);
    else if (pythonAction.sa_handler != SIG_DFL && pythonAction.sa_handler != SIG_IGN)
        pythonAction.sa_handler(signal);
}

// Puts our handler in front of the one installed now (Python's), unless it
// is there already.
void installInFront() {
    struct sigaction current {};
    if (sigaction(SIGINT, nullptr, &current) != 0) return;
    if ((current.sa_flags & SA_SIGINFO) != 0 && current.sa_sigaction == onSigint) {
        installed = true;
        return;
    }
    if ((current.sa_flags & SA_SIGINFO) == 0 && (current.sa_handler == SIG_DFL || current.sa_handler == SIG_IGN)) {
        installed = false;  // not Python's handler: leave it alone
        return;
    }
    pythonAction = current;
    struct sigaction ours {};
    ours.sa_sigaction = onSigint;
    ours.sa_flags = SA_SIGINFO | (current.sa_flags & SA_ONSTACK);
    ours.sa_mask = current.sa_mask;
    installed = sigaction(SIGINT, &ours, nullptr) == 0;
}

bool pythonHandlerIsTheDefault() {
    // Kept for the life of the process (no release at exit, after the
    // interpreter). The C module's getsignal: signal.getsignal wraps it in
    // Python code that raises and catches an exception for every handler
    // that is not a number, several microseconds a call.
    static PyObject* getsignal = py::object(py::module_::import("_signal").attr("getsignal")).release().ptr();
    static PyObject* defaultHandler =
        py::object(py::module_::import("_signal").attr("default_int_handler")).release().ptr();
    return py::reinterpret_borrow<py::object>(getsignal)(static_cast<int>(SIGINT)).ptr() == defaultHandler;
}

}  // namespace

SigintScope::SigintScope(bool mainThread) {
    if (!mainThread) return;
    const bool isDefault = pythonHandlerIsTheDefault();
    // signal.signal installs Python's handler again whenever it is called:
    // after a change away from the default, ours is put back in front.
    if (isDefault && (!installed || !defaultBefore)) installInFront();
    defaultBefore = isDefault;
    if (!isDefault || !installed) return;
    mainThreadRequest.clear();
    listening_.emplace(mainThreadRequest);
    armed = 1;
    armed_ = true;
}

SigintScope::~SigintScope() {
    if (armed_) armed = 0;
}

bool SigintScope::received() const { return armed_ && mainThreadRequest.requested(); }

}  // namespace quillet::python
