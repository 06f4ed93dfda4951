// Ctrl-C during a call from Python. Python's own SIGINT handler only sets a
// flag that the interpreter reads between bytecodes, which never happens
// while a call holds the thread. While a call of the main thread runs, and
// only when SIGINT is Python's default handler, our handler ends that call
// instead (quillet::InterruptRequest; calls of other threads run on); at
// any other moment it hands the signal to Python's handler unchanged. A handler
// the user installed with signal.signal stays in charge: the call then runs
// to its end and Python calls that handler afterwards. Ours is installed
// once, and looked at again only after the Python handler changed, so a call
// makes no signal system call.
#pragma once

#include <pybind11/pybind11.h>

#include <optional>

#include "quillet/call.h"

namespace quillet::python {

class SigintScope {
public:
    // Created with the GIL held, on the calling thread.
    explicit SigintScope(bool mainThread);
    ~SigintScope();
    SigintScope(const SigintScope&) = delete;
    SigintScope& operator=(const SigintScope&) = delete;

    // True when Ctrl-C asked this call to end.
    bool received() const;

private:
    bool armed_ = false;
    std::optional<InterruptScope> listening_;
};

}  // namespace quillet::python
