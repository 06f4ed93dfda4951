/*
 * Keeps one listened-to interrupt request per thread: a scope installs it, throwIfInterrupted
 * polls it, and the error thrown carries the identifier that Error::interrupted looks for.
 */
#include "base/interrupts.h"

#include <atomic>
#include <string>

#include "host/host_api.h"
#include "host/host_messages.h"

namespace quillet {
namespace {

// The request the calls of this thread listen to.
thread_local InterruptRequest* threadRequest = nullptr;
static_assert(std::atomic<int>::is_always_lock_free, "requests are made from signal handlers");

}  // namespace

InterruptRequest* listenedRequest() noexcept { return threadRequest; }

Error interruptedError(std::string_view name) {
    return Error({host::id::Interrupted, {}, host::messageText(std::string(name), host::id::Interrupted, {}), {}});
}

void InterruptRequest::request() noexcept {
    state_.store(1);
    host::requestInterrupt(this);
}

void throwIfInterrupted(const std::string& name) {
    if (threadRequest != nullptr && threadRequest->requested()) throw interruptedError(name);
}

InterruptScope::InterruptScope(InterruptRequest& request) : previous_(threadRequest) { threadRequest = &request; }

// Puts back the request of the enclosing scope, so scopes may nest but must end in reverse order,
// on the thread that opened them.
InterruptScope::~InterruptScope() { threadRequest = previous_; }

}  // namespace quillet
