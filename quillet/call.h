// Calling the module's entry points by name through its gateway, interrupting
// every running call, and the table of entry points; the error a failed call
// throws and a thread's interrupt request are in quillet/error.h.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <variant>
#include <vector>

#include "quillet/error.h"
#include "quillet/result_array.h"
#include "quillet/values.h"

namespace quillet {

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
