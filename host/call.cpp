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

// Success: the returned arrays pass to the caller; everything else the call
// left behind is released.
std::vector<ArrayPtr> finishCall(CallState& state, std::vector<HostArray*>& slots) {
    std::vector<ArrayPtr> results;
    for (int32_t i = 0; i < state.returnedCount; ++i) {
        slots[static_cast<size_t>(i)]->callOwned = false;
        results.emplace_back(slots[static_cast<size_t>(i)]);
    }
    releaseCallResources(state);
    return results;
}

ErrorReport internalError(const std::string& what) {
    std::vector<MessageValue> arguments{what};
    return ErrorReport{id::InternalError, arguments, messageText("", id::InternalError, arguments), {}};
}

}  // namespace

CallError::CallError(ErrorReport report) : std::runtime_error(report.message), report_(std::move(report)) {}

namespace {

// Runs `body` as one call: the slots receive what the module returns; a raise
// inside unwinds the call completely and comes back as CallError.
std::vector<ArrayPtr> runCall(const std::function<void()>& body, std::vector<HostArray*>& slots) {
    CallState& state = callState();
    if (state.active) throw std::logic_error("a host call is already running");
    state = CallState{};
    state.active = true;
    *qrt_interruptFlagAddress() = 0;
    state.outSlots = slots.data();
    state.outSlotCount = static_cast<int32_t>(slots.size());
    ErrorReport failure;
    try {
        body();
        std::vector<ArrayPtr> results = finishCall(state, slots);
        state = CallState{};
        return results;
    } catch (RaisedError& error) {
        failure = std::move(error.report);
    } catch (const std::bad_alloc&) {
        failure = ErrorReport{id::OutOfMemory, {}, messageText(state.entryPoint, id::OutOfMemory, {}), {}};
    } catch (const std::exception& error) {
        failure = internalError(error.what());
    }
    // The registered slots were freed when the error was raised.
    releaseCallResources(state);
    state = CallState{};
    throw CallError(std::move(failure));
}

}  // namespace

std::vector<ArrayPtr> callGateway(Gateway gateway, const std::vector<HostArray*>& inputs, int32_t outCount) {
    std::vector<HostArray*> slots(static_cast<size_t>(std::max(outCount, 1)), nullptr);
    std::vector<HostArray*> handles(inputs);
    return runCall(
        [&] { gateway(outCount, slots.data(), static_cast<int32_t>(handles.size()), handles.data()); }, slots);
}

void runHostCall(const std::function<void(const CallContext* ctx)>& body) {
    static const SiteRecord site{"", "runHostCall", __FILE__, __LINE__, 0};
    std::vector<HostArray*> noSlots;
    runCall(
        [&] {
            RootContext root{nullptr, 0};
            const CallContext ctx{&site, &root, nullptr};
            body(&ctx);
        },
        noSlots);
}

}  // namespace quillet::host
