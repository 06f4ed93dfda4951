#include "python/src/sigint_scope.h"

#include "quillet/call.h"

namespace quillet::python {
namespace {

volatile std::sig_atomic_t sigintReceived = 0;

extern "C" void onSigint(int) {
    sigintReceived = 1;
    requestInterrupt();
}

}  // namespace

SigintScope::SigintScope(bool mainThread) {
    sigintReceived = 0;
    if (!mainThread) return;
    struct sigaction current {};
    if (sigaction(SIGINT, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) return;
    struct sigaction ours {};
    ours.sa_handler = onSigint;
    sigemptyset(&ours.sa_mask);
    installed_ = sigaction(SIGINT, &ours, &previous_) == 0;
}

SigintScope::~SigintScope() {
    if (installed_) sigaction(SIGINT, &previous_, nullptr);
}

bool SigintScope::received() const { return sigintReceived != 0; }

}  // namespace quillet::python
