// One call into a module: the host's slots, the unwinding of a failed call
// and the hand-over of results.
#include <algorithm>
#include <functional>

#include "host/host_internal.h"
#include "host/host_messages.h"

namespace quillet::host {
namespace {

// Drops the temporary references the module left, the result buffers no
// array adopted, the call's own reference to every array it created and not
// handed on, and the root contexts still alive.
void releaseCallResources(CallState& state) {
    for (HostArray* alias : state.aliases) releaseArray(alias);
    for (void* block : state.pendingOutputs) countedFree(block);
    for (HostArray* array : state.created) {
        if (!array->callOwned) continue;
        array->callOwned = false;
        releaseArray(array);
    }
    for (RootContext* root : state.roots) delete root;
}

// Success: the returned arrays pass to the caller (the end of the call
// releases everything else).
void takeResults(const CallState& state, std::vector<ArrayPtr>& results) {
    results.reserve(static_cast<size_t>(state.returnedCount));
    for (int32_t i = 0; i < state.returnedCount; ++i) {
        HostArray* result = state.slots[static_cast<size_t>(i)];
        result->callOwned = false;
        results.emplace_back(result);
    }
}

void resetCallState(CallState& state) {
    state.active = false;
    state.entryPoint.clear();
    state.heap.clear();
    state.frames.clear();
    state.pendingOutputs.clear();
    state.created.clear();
    state.aliases.clear();
    state.roots.clear();
    state.handles.clear();
    state.slots.clear();
    state.returnedCount = 0;
}

ErrorReport outOfMemory(const std::string& entryPoint) {
    return ErrorReport{id::OutOfMemory, {}, messageText(entryPoint, id::OutOfMemory, {}), {}};
}

ErrorReport internalError(const std::string& what) {
    std::vector<MessageValue> arguments{what};
    return ErrorReport{id::InternalError, arguments, messageText("", id::InternalError, arguments), {}};
}

}  // namespace

CallError::CallError(ErrorReport report) : std::runtime_error(report.message), report_(std::move(report)) {}

namespace {

// Ends the running call on every path out of runCall, so that the next
// call can start whatever happened in this one.
struct CallEnd {
    CallState& state;
    ~CallEnd() {
        releaseCallResources(state);
        resetCallState(state);
    }
};

// Runs `body` as one call of `inputs`, with `slotCount` slots for what the
// module returns, which then pass to `results`; a raise inside unwinds the
// call completely and comes back as CallError.
template <class Body>
void runCall(const std::vector<HostArray*>& inputs, size_t slotCount, std::vector<ArrayPtr>& results,
             const Body& body) {
    CallState& state = callState();
    if (state.active) throw std::logic_error("a host call is already running");
    resetCallState(state);
    state.handles.assign(inputs.begin(), inputs.end());
    state.slots.assign(slotCount, nullptr);
    state.active = true;
    __atomic_store_n(qrt_interruptFlagAddress(), uint8_t{0}, __ATOMIC_RELAXED);
    raiseFlagOfInjectedInterrupt();
    const CallEnd end{state};
    // A raise has freed the registered slots before it unwound. Anything
    // else that unwinds the call has left them in frames that no longer
    // exist: they are dropped, not freed.
    try {
        body(state);
        takeResults(state, results);
    } catch (RaisedError& error) {
        throw CallError(std::move(error.report));
    } catch (const std::bad_alloc&) {
        throw CallError(outOfMemory(state.entryPoint));
    } catch (const std::exception& error) {
        throw CallError(internalError(error.what()));
    } catch (...) {
        throw CallError(internalError("an exception of unknown type"));
    }
}

}  // namespace

// Memory that runs out before the module is called (the call's own lists)
// or while the report of another error is made ends the call with the
// allocation error too.
void callGateway(Gateway gateway, const std::vector<HostArray*>& inputs, int32_t outCount,
                 std::vector<ArrayPtr>& results) {
    results.clear();
    try {
        runCall(inputs, static_cast<size_t>(std::max(outCount, 1)), results, [&](CallState& state) {
            gateway(outCount, state.slots.data(), static_cast<int32_t>(state.handles.size()), state.handles.data());
        });
    } catch (const std::bad_alloc&) {
        throw CallError(outOfMemory(""));
    }
}

std::vector<ArrayPtr> callGateway(Gateway gateway, const std::vector<HostArray*>& inputs, int32_t outCount) {
    std::vector<ArrayPtr> results;
    callGateway(gateway, inputs, outCount, results);
    return results;
}

void runHostCall(const std::function<void(const CallContext* ctx)>& body) {
    static const SiteRecord site{"", "runHostCall", __FILE__, __LINE__, 0};
    std::vector<ArrayPtr> noResults;
    runCall({}, 0, noResults, [&](CallState&) {
        RootContext root{nullptr, 0};
        const CallContext ctx{&site, &root, nullptr};
        body(&ctx);
    });
}

}  // namespace quillet::host
