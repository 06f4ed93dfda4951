// The error a failed call or measurement throws, and the interrupt request
// that ends a thread's calls and long work.
#pragma once

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

#include "quillet/error_report.h"

namespace quillet {

// A failed call; what() is the readable message.
class Error : public std::runtime_error {
public:
    explicit Error(ErrorReport report);
    const std::string& identifier() const { return report_.identifier; }
    const std::vector<MessageValue>& arguments() const { return report_.arguments; }
    const ErrorReport& report() const { return report_; }
    // True when the call ended because an interrupt was requested.
    bool interrupted() const;

private:
    ErrorReport report_;
};

// A request to end the calls of one thread only (Ctrl-C for a program's
// main thread): it ends the call that thread runs, and never another
// thread's call.
class InterruptRequest {
public:
    // Async-signal-safe: a SIGINT handler may call it.
    void request() noexcept;
    bool requested() const noexcept { return state_.load() != 0; }
    void clear() noexcept { state_.store(0); }

private:
    std::atomic<int> state_{0};
};

// While a scope lives, the calls its thread makes listen to `request`: a
// call asked to end stops with the host's interruption error
// (Error::interrupted()); its results are discarded.
class InterruptScope {
public:
    explicit InterruptScope(InterruptRequest& request);
    ~InterruptScope();
    InterruptScope(const InterruptScope&) = delete;
    InterruptScope& operator=(const InterruptScope&) = delete;

private:
    InterruptRequest* previous_;
};

// Throws the host's interruption error (as a call of `name` would) when the
// request this thread's calls listen to was made: for long work of the C++
// API outside a call, polled block by block.
void throwIfInterrupted(const std::string& name);

}  // namespace quillet
