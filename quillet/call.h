// Calling the module's entry points by name through its gateway, the error a
// failed call throws, interruption, and the table of entry points.
#pragma once

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "quillet/error_report.h"
#include "quillet/result_array.h"
#include "quillet/values.h"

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

// The most results a call may ask for (every entry point has fewer).
inline constexpr int32_t MaxResults = 64;

// Calls entry point `name` with the inputs after the name and returns
// max(nargout, 1) results as values. Throws Error when the call fails, and
// std::invalid_argument for a nargout outside 0..MaxResults; the inputs never
// change. Calls from several threads run side by side, sharing no lock, and
// give the results they give alone.
std::vector<Value> call(const std::string& name, std::initializer_list<Arg> args, int32_t nargout);
std::vector<Value> call(const std::string& name, const std::vector<Arg>& args, int32_t nargout);

// A result of callTakingBlocks: as call() gives it, except that the elements
// of a real double array are the block the module wrote them into, handed
// over without a copy (value.numbers is then empty; value.dims holds its
// extents).
struct TakenValue {
    Value value;
    ResultArray<double> numbers;  // column-major
};
// call(), with the double results' blocks handed over: for a front end that
// gives them on as arrays of its own (Python's NumPy arrays over them). The
// results are call()'s, bit for bit.
std::vector<TakenValue> callTakingBlocks(const std::string& name, const std::vector<Arg>& args, int32_t nargout);

// Asks every running call, of every thread, to stop; async-signal-safe, so a
// SIGINT handler may call it. A call during which an interrupt was requested
// ends with the host's interruption error (Error::interrupted()), whether or
// not the module polled the request before it finished; its results are
// discarded.
void requestInterrupt() noexcept;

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

// Gives back to the system the freed blocks our host keeps for reuse by
// later calls (README's Memory section says how much it keeps), and the
// spectrum's transform and window kept on the calling thread; another
// thread's kept transform goes when that thread ends.
void releaseKeptMemory();

// One row of the module's entry-point table.
struct EntryPointInfo {
    std::string name;
    int32_t inputs;   // exact number of inputs after the name
    int32_t outputs;  // largest number of results
    std::vector<uint8_t> constantInputs;  // one flag per input
};

// The entry points in table order, from the module's properties record.
std::vector<EntryPointInfo> entryPoints();

}  // namespace quillet
