// Running kernels directly, under the host's call frame and unwinding.
#pragma once

#include <functional>

#include "support/test_support.h"

namespace quillet::test {

// Runs `body` as one host call; a raise comes back as host::CallError.
inline void runKernel(const std::function<void(const CallContext* ctx)>& body) { host::runHostCall(body); }

// The report of a kernel run that must raise.
inline host::ErrorReport kernelError(const std::function<void(const CallContext* ctx)>& body) {
    try {
        host::runHostCall(body);
    } catch (const host::CallError& error) {
        return error.report();
    }
    ADD_FAILURE() << "the kernel returned where it should have raised";
    return {};
}

}  // namespace quillet::test
