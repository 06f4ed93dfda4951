// Ctrl-C during a call. Python's own SIGINT handler only sets a flag that the
// interpreter reads between bytecodes, which never happens while a call holds
// the thread; for the duration of a call from the main thread this handler
// asks the call to stop instead (quillet::requestInterrupt).
#pragma once

#include <csignal>

namespace quillet::python {

class SigintScope {
public:
    // Installs the handler when `mainThread` holds and SIGINT is not ignored.
    explicit SigintScope(bool mainThread);
    ~SigintScope();
    SigintScope(const SigintScope&) = delete;
    SigintScope& operator=(const SigintScope&) = delete;

    // True when SIGINT arrived while the handler was installed.
    bool received() const;

private:
    bool installed_ = false;
    struct sigaction previous_ {};
};

}  // namespace quillet::python
