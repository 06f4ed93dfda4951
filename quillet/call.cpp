#include "quillet/call.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <pthread.h>
#include <ctime>
#include <string_view>

#include "gateway/exports.h"
#include "host/host_messages.h"
#include "quillet/values_internal.h"

namespace quillet {
namespace {

// Our host runs one call at a time, and creating or releasing host arrays
// while a call runs would touch that call's state: every use of the host by
// the front ends happens under this lock.
//
// A fork while another thread is inside a call would give the child a lock
// that no thread of its own will ever release (Python's multiprocessing
// forks by default): fork takes the lock first, so it waits for the running
// call to end, and parent and child each release their copy afterwards.
std::timed_mutex& hostLock() {
    static std::timed_mutex lock;
    static const int forkHandlers =
        pthread_atfork([] { lock.lock(); }, [] { lock.unlock(); }, [] { lock.unlock(); });
    (void)forkHandlers;
    return lock;
}

// The request the calls of this thread listen to, and the request of the
// call that holds the host lock now (null when that call listens to none).
thread_local InterruptRequest* threadRequest = nullptr;
std::atomic<InterruptRequest*> runningRequest{nullptr};
static_assert(std::atomic<InterruptRequest*>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "requests are made from signal handlers");

Error interruptedError(std::string_view name) {
    return Error({host::id::Interrupted, {}, host::messageText(std::string(name), host::id::Interrupted, {}), {}});
}

// try_lock_for by the real-time clock: the library's own form locks by the
// monotonic clock, a call the thread checker does not see, so it would report
// every later unlock as one of an unlocked mutex.
bool lockWithin(std::timed_mutex& lock, std::chrono::milliseconds wait) {
    timespec deadline{};
    clock_gettime(CLOCK_REALTIME, &deadline);
    deadline.tv_nsec += static_cast<long>(std::chrono::nanoseconds(wait).count());
    deadline.tv_sec += deadline.tv_nsec / 1000000000;
    deadline.tv_nsec %= 1000000000;
    return pthread_mutex_timedlock(lock.native_handle(), &deadline) == 0;
}

// Takes the host lock; a call that listens to a request gives up waiting as
// soon as it is made.
std::unique_lock<std::timed_mutex> lockHost(std::string_view name, const InterruptRequest* request) {
    if (request == nullptr) return std::unique_lock<std::timed_mutex>(hostLock());
    while (!lockWithin(hostLock(), std::chrono::milliseconds(5)))
        if (request->requested()) throw interruptedError(name);
    return std::unique_lock<std::timed_mutex>(hostLock(), std::adopt_lock);
}

// Marks the call holding the lock as the one `request` ends.
struct RunningCall {
    explicit RunningCall(InterruptRequest* request) { runningRequest.store(request); }
    ~RunningCall() { runningRequest.store(nullptr); }
};

// Set by requestInterrupt. The host clears its own flag when a call starts,
// so a request that arrives just before that is kept here.
// Atomic: requestInterrupt comes from other threads and signal handlers.
std::atomic<bool> interruptRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "requestInterrupt must be async-signal-safe");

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
// handles, and its results. Used under the host lock only, the lists keep
// their room from call to call.
struct CallArrays {
    std::vector<host::ArrayPtr> inputs;
    std::vector<HostArray*> handles;
    std::vector<host::ArrayPtr> results;
};

CallArrays& callArrays() {
    static CallArrays arrays;
    return arrays;
}

// Releases the call's arrays when it ends, still under the host lock.
struct ArraysRelease {
    CallArrays& arrays;
    ~ArraysRelease() {
        arrays.results.clear();
        arrays.handles.clear();
        arrays.inputs.clear();
    }
};

// Takes and clears both interrupt flags: true when an interrupt was
// requested since the call began.
bool takeInterrupt() {
    const bool hostRequested = __atomic_exchange_n(qrt_interruptFlagAddress(), uint8_t{0}, __ATOMIC_RELAXED) != 0;
    return interruptRequested.exchange(false, std::memory_order_relaxed) || hostRequested;
}

// Takes both interrupt flags at the end of a call: true when an interrupt
// was requested since it began, or the request its thread listens to was made.
bool interruptedDuringCall(const InterruptRequest* request) {
    return takeInterrupt() || (request != nullptr && request->requested());
}

// Runs one call under the host lock and hands its results to `read`
// before the host arrays are released, still under the lock.
void callLocked(std::string_view name, const Arg* args, std::size_t argCount, int32_t nargout,
                const ResultReader& read) {
    if (nargout < 0 || nargout > MaxResults)
        throw std::invalid_argument("quillet: nargout " + std::to_string(nargout) + " is outside 0 to " +
                                    std::to_string(MaxResults));
    InterruptRequest* const request = threadRequest;
    const std::unique_lock<std::timed_mutex> guard = lockHost(name, request);
    interruptRequested.store(false, std::memory_order_relaxed);
    const RunningCall running(request);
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
        const host::ErrorReport& report = error.report();
        if (interruptedDuringCall(request) && report.identifier != host::id::Interrupted)
            throw interruptedError(name);
        throw Error(ErrorReport{report.identifier, report.arguments, report.message, report.sites});
    }
    if (interruptedDuringCall(request)) throw interruptedError(name);

    read(arrays.results);
}

std::vector<Value> callForValues(const std::string& name, const Arg* args, std::size_t argCount, int32_t nargout) {
    std::vector<Value> values;
    callLocked(name, args, argCount, nargout, [&](std::vector<host::ArrayPtr>& results) {
        values.reserve(results.size());
        for (const host::ArrayPtr& result : results) values.push_back(toValue(result.get()));
    });
    return values;
}

}  // namespace

Error::Error(ErrorReport report) : std::runtime_error(report.message), report_(std::move(report)) {}

bool Error::interrupted() const { return report_.identifier == host::id::Interrupted; }

std::vector<Value> call(const std::string& name, std::initializer_list<Arg> args, int32_t nargout) {
    return callForValues(name, args.begin(), args.size(), nargout);
}

std::vector<Value> call(const std::string& name, const std::vector<Arg>& args, int32_t nargout) {
    return callForValues(name, args.data(), args.size(), nargout);
}

void callAndRead(std::string_view name, std::initializer_list<Arg> args, int32_t nargout, const ResultReader& read) {
    callLocked(name, args.begin(), args.size(), nargout, read);
}

void requestInterrupt() noexcept {
    interruptRequested.store(true, std::memory_order_relaxed);
    host::requestInterrupt();
}

void InterruptRequest::request() noexcept {
    state_.store(1);
    if (runningRequest.load() == this) host::requestInterrupt();
}

void throwIfInterrupted(const std::string& name) {
    if (threadRequest != nullptr && threadRequest->requested()) throw interruptedError(name);
}

InterruptScope::InterruptScope(InterruptRequest& request) : previous_(threadRequest) { threadRequest = &request; }

InterruptScope::~InterruptScope() { threadRequest = previous_; }

void releaseKeptMemory() {
    std::lock_guard<std::timed_mutex> guard(hostLock());
    host::releaseKeptBlocks();
}

std::vector<EntryPointInfo> entryPoints() {
    Value properties;
    {
        std::lock_guard<std::timed_mutex> guard(hostLock());
        host::ArrayPtr record(vekrtXavFcnProperties());
        properties = toValue(record.get());
    }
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
