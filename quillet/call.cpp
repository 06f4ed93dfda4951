#include "quillet/call.h"

#include <cstring>
#include <string_view>

#include "base/interrupts.h"
#include "gateway/exports.h"
#include "host/host_messages.h"
#include "measure/spectra/kept_transform.h"
#include "quillet/values_internal.h"

namespace quillet {
namespace {

// Calls of several threads run side by side: our host keeps the state of a
// call with the thread that makes it, and so does this file.

// While a call runs, the host ends it on the request its thread listens to,
// if any.
struct Listening {
    explicit Listening(const InterruptRequest* request) : request_(request) {
        if (request_ != nullptr) host::listenForInterrupts(request_);
    }
    ~Listening() {
        if (request_ != nullptr) host::listenForInterrupts(nullptr);
    }
    Listening(const Listening&) = delete;
    Listening& operator=(const Listening&) = delete;

private:
    const InterruptRequest* request_;
};

host::ArrayPtr complexCopy(const Arg& arg) {
    host::ArrayPtr array = host::newComplexMatrix(arg.rows, arg.cols);
    const size_t bytes = static_cast<size_t>(arg.rows) * static_cast<size_t>(arg.cols) * sizeof(double);
    if (bytes > 0) {
        std::memcpy(host::doubleData(array.get()), arg.lent, bytes);
        std::memcpy(host::imagData(array.get()), arg.imag, bytes);
    }
    return array;
}

host::ArrayPtr toHostArray(const Arg& arg) {
    switch (arg.cls) {
        case ValueClass::Double:
            if (arg.imag != nullptr) return complexCopy(arg);
            return host::borrowDoubleMatrix(arg.rows, arg.cols, arg.lent != nullptr ? arg.lent : arg.numbers.data());
        case ValueClass::Logical: {
            host::ArrayPtr array = host::newLogicalMatrix(arg.rows, arg.cols);
            if (!arg.logicals.empty()) std::memcpy(qrt_arrayData(array.get()), arg.logicals.data(), arg.logicals.size());
            return array;
        }
        case ValueClass::Char: {
            const std::string_view text =
                arg.lentChars != nullptr
                    ? std::string_view(arg.lentChars, static_cast<std::size_t>(arg.rows) * static_cast<std::size_t>(arg.cols))
                    : std::string_view(arg.text);
            return host::borrowCharMatrix(arg.rows, arg.cols, text);
        }
        case ValueClass::Record:
            break;
    }
    throw std::invalid_argument("quillet: record inputs are not supported");
}

// The host arrays of a call: its inputs, the entry-point name first, their
// handles, and its results. One set per thread, whose lists keep their room
// from call to call.
struct CallArrays {
    std::vector<host::ArrayPtr> inputs;
    std::vector<HostArray*> handles;
    std::vector<host::ArrayPtr> results;
};

// Found through a thread-local pointer: one read, where the object itself
// takes a second, of its guard, every time.
__attribute__((noinline)) CallArrays* makeCallArrays() {
    thread_local CallArrays arrays;
    return &arrays;
}

CallArrays& callArrays() {
    thread_local CallArrays* arrays = nullptr;
    if (arrays == nullptr) arrays = makeCallArrays();
    return *arrays;
}

// Releases the call's arrays when it ends.
struct ArraysRelease {
    CallArrays& arrays;
    ~ArraysRelease() {
        arrays.results.clear();
        arrays.handles.clear();
        arrays.inputs.clear();
    }
};

// Takes and clears the host's flag of this thread's calls: true when an
// interrupt was requested since the call began, after the module's last
// poll; or when the request this thread listens to was made.
bool interruptedDuringCall(const InterruptRequest* request) {
    const bool flagged = __atomic_exchange_n(qrt_interruptFlagAddress(), uint8_t{0}, __ATOMIC_RELAXED) != 0;
    return flagged || (request != nullptr && request->requested());
}

// Runs one call and hands its results to `read` before the host arrays are
// released.
void runCall(std::string_view name, const Arg* args, std::size_t argCount, int32_t nargout,
             const ResultReader& read) {
    if (nargout < 0 || nargout > MaxResults)
        throw std::invalid_argument("quillet: nargout " + std::to_string(nargout) + " is outside 0 to " +
                                    std::to_string(MaxResults));
    InterruptRequest* const request = listenedRequest();
    const Listening listening(request);
    if (request != nullptr && request->requested()) throw interruptedError(name);
    CallArrays& arrays = callArrays();
    const ArraysRelease release{arrays};
    const auto lend = [&](host::ArrayPtr input) {
        arrays.inputs.push_back(std::move(input));
        arrays.handles.push_back(arrays.inputs.back().get());
    };
    lend(host::borrowCharMatrix(1, static_cast<int32_t>(name.size()), name));
    for (std::size_t i = 0; i < argCount; ++i) lend(toHostArray(args[i]));

    // An interrupt requested during the call ends it with the interruption
    // error, whatever else it raised.
    try {
        host::callGateway(&xavFunction, arrays.handles, nargout, arrays.results);
    } catch (const host::CallError& error) {
        if (interruptedDuringCall(request) && error.report().identifier != host::id::Interrupted)
            throw interruptedError(name);
        throw Error(error.report());
    }
    if (interruptedDuringCall(request)) throw interruptedError(name);

    read(arrays.results);
}

std::vector<Value> callForValues(const std::string& name, const Arg* args, std::size_t argCount, int32_t nargout) {
    std::vector<Value> values;
    runCall(name, args, argCount, nargout, [&](std::vector<host::ArrayPtr>& results) {
        values.reserve(results.size());
        for (const host::ArrayPtr& result : results) values.push_back(toValue(result.get()));
    });
    return values;
}

// A result with its double elements taken out of the host array as they
// are; an array the host cannot give up (borrowed, or referred to twice) is
// copied as call() copies it.
TakenValue takenValueOf(HostArray* array) {
    if (!host::ownedAlone(array)) return TakenValue{toValue(array), {}};
    TakenValue taken;
    taken.value.dims = host::arrayDims(array);
    taken.numbers = takenDoubles(array);
    return taken;
}

}  // namespace

std::vector<Value> call(const std::string& name, std::initializer_list<Arg> args, int32_t nargout) {
    return callForValues(name, args.begin(), args.size(), nargout);
}

std::vector<Value> call(const std::string& name, const std::vector<Arg>& args, int32_t nargout) {
    return callForValues(name, args.data(), args.size(), nargout);
}

std::vector<TakenValue> callTakingBlocks(const std::string& name, const std::vector<Arg>& args, int32_t nargout) {
    std::vector<TakenValue> values;
    runCall(name, args.data(), args.size(), nargout, [&](std::vector<host::ArrayPtr>& results) {
        values.reserve(results.size());
        for (const host::ArrayPtr& result : results) values.push_back(takenValueOf(result.get()));
    });
    return values;
}

void callAndRead(std::string_view name, std::initializer_list<Arg> args, int32_t nargout, const ResultReader& read) {
    runCall(name, args.begin(), args.size(), nargout, read);
}

void requestInterrupt() noexcept { host::requestInterrupt(); }

void releaseKeptMemory() {
    host::releaseKeptBlocks();
    releaseKeptTransform();
}

std::vector<EntryPointInfo> entryPoints() {
    const host::ArrayPtr record(vekrtXavFcnProperties());
    const Value properties = toValue(record.get());
    const Value& table = fieldOf(properties, 0, "EntryPoints");
    std::vector<EntryPointInfo> entries;
    for (int32_t i = 0; i < elementCount(table); ++i) {
        EntryPointInfo entry;
        entry.name = fieldOf(table, i, "Name").text;
        entry.inputs = static_cast<int32_t>(scalarOf(fieldOf(table, i, "NumberOfInputs")));
        entry.outputs = static_cast<int32_t>(scalarOf(fieldOf(table, i, "NumberOfOutputs")));
        entry.constantInputs = fieldOf(table, i, "ConstantInputs").logicals;
        entries.push_back(std::move(entry));
    }
    return entries;
}

}  // namespace quillet
