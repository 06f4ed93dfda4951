// Root contexts, the run-time stack, the heap-reference stack, the interrupt
// flag, entry-point resolution and the return of results, each for the call
// of the calling thread.
#include <algorithm>
#include <atomic>
#include <memory>
#include <string_view>

#include "host/address_sanitizer.h"
#include "host/host_internal.h"
#include "host/host_messages.h"

namespace quillet {
namespace host {
namespace {

// The module's at-exit routines, registered on every call from any thread:
// slots filled in order and emptied only by unloadModules, so that a routine
// is found before the first empty slot, with no lock.
constexpr size_t kAtExitSlots = 16;
std::atomic<void (*)()> atExitRoutines[kAtExitSlots];

// True once `routine` is in a slot; false when every slot holds another.
bool registerAtExitRoutine(void (*routine)()) {
    for (std::atomic<void (*)()>& slot : atExitRoutines) {
        void (*held)() = slot.load(std::memory_order_acquire);
        if (held == nullptr && slot.compare_exchange_strong(held, routine, std::memory_order_acq_rel)) return true;
        if (held == routine) return true;
    }
    return false;
}

constexpr bool kKeepRoot = !QUILLET_ADDRESS_SANITIZER;

// What a thread keeps of its calls: the state of the running or last one,
// the root context its last call destroyed, kept for the next call's (a
// module makes one every call; the address sanitizer build keeps none, so
// that it sees every use after a destroy), and the interrupts injected into
// its calls.
struct ThreadCalls {
    CallState state;
    std::unique_ptr<RootContext> spareRoot;
    int64_t pollCountdown = 0;
    bool pollFired = false;
};
ThreadCalls& threadCalls() { return threadOwn<ThreadCalls>(); }

uint8_t* threadInterruptFlag() { return &thisThread().interruptFlag; }

// True for a poll that interruptAtPoll lets pass.
bool passInjectedPoll() {
    ThreadCalls& calls = threadCalls();
    if (calls.pollCountdown == 0) return false;
    if (--calls.pollCountdown != 0) return true;
    calls.pollFired = true;
    return false;
}

// True when `name` (NUL-terminated) holds exactly the characters of `text`;
// it is read no further than its first difference from `text`.
bool isName(const char* name, std::string_view text) {
    for (const char c : text) {
        if (*name == '\0' || *name != c) return false;
        ++name;
    }
    return *name == '\0';
}

}  // namespace

void interruptAtPoll(int64_t k) {
    threadCalls().pollCountdown = k;
    threadCalls().pollFired = false;
    __atomic_store_n(threadInterruptFlag(), uint8_t{0}, __ATOMIC_RELAXED);
}

bool injectedInterruptFired() { return threadCalls().pollFired; }

void raiseFlagOfInjectedInterrupt() {
    if (threadCalls().pollCountdown != 0) __atomic_store_n(threadInterruptFlag(), uint8_t{1}, __ATOMIC_RELAXED);
}

CallState& callState() { return threadCalls().state; }

// The newest first, emptying the slots from the end so that the filled ones
// stay in front.
void unloadModules() {
    for (size_t i = kAtExitSlots; i-- > 0;)
        if (void (*routine)() = atExitRoutines[i].exchange(nullptr)) routine();
}

}  // namespace host

extern "C" {

RootContext* qrt_createRootContext(ModuleContextRecord* record, int32_t) {
    host::ThreadCalls& calls = host::threadCalls();
    return host::hostOperation(nullptr, [&] {
        std::unique_ptr<RootContext> root = calls.spareRoot ? std::move(calls.spareRoot) : std::make_unique<RootContext>();
        *root = RootContext{record, 0};
        calls.state.roots.push_back(root.get());
        return root.release();
    });
}

void qrt_destroyRootContext(RootContext* root) {
    host::ThreadCalls& calls = host::threadCalls();
    auto& roots = calls.state.roots;
    roots.erase(std::remove(roots.begin(), roots.end(), root), roots.end());
    if (host::kKeepRoot && calls.spareRoot == nullptr) {
        calls.spareRoot.reset(root);
    } else {
        delete root;
    }
}

void qrt_enterRuntimeStack(RootContext* root) { root->stackDepth += 1; }
void qrt_leaveRuntimeStack(RootContext* root) { root->stackDepth -= 1; }

// The record is the module's one static record, handed over by the calls
// of every thread: written once, atomically.
void qrt_firstTimeInit(RootContext* root) {
    ModuleContextRecord* record = root->record;
    if (__atomic_load_n(&record->initialized, __ATOMIC_ACQUIRE)) return;
    __atomic_store_n(&record->firstTime, false, __ATOMIC_RELAXED);
    __atomic_store_n(&record->initialized, true, __ATOMIC_RELEASE);
}

void qrt_clearAllocCount() {}

void qrt_registerAtExit(void (*routine)()) {
    if (!host::registerAtExitRoutine(routine)) host::raiseHostError(nullptr, nullptr, host::id::OutOfMemory, {});
}

// The flag of the calling thread's calls.
uint8_t* qrt_interruptFlagAddress() { return host::threadInterruptFlag(); }

void qrt_pollInterrupt(const CallContext* ctx) {
    if (host::passInjectedPoll()) return;
    if (__atomic_exchange_n(host::threadInterruptFlag(), uint8_t{0}, __ATOMIC_RELAXED) == 0) return;
    host::raiseHostError(ctx, nullptr, host::id::Interrupted, {});
}

int32_t qrt_resolveEntryPoint(const CallContext* ctx, int32_t inCount, HostArray* const* inHandles,
                          const char* const* names, int32_t nameCount) {
    return host::hostOperation(ctx, [&]() -> int32_t {
        if (inCount < 1 || inHandles == nullptr || inHandles[0] == nullptr)
            host::raiseHostError(ctx, nullptr, host::id::MissingEntryPointName, {});
        const HostArray* nameArray = inHandles[0];
        if (nameArray->cls != HostClass::Char || nameArray->complex)
            host::raiseHostError(ctx, nullptr, host::id::EntryPointNameNotChar,
                                 {std::string(host::className(nameArray->cls))});
        const std::string_view name = host::charView(nameArray);
        for (int32_t i = 0; i < nameCount; ++i) {
            if (host::isName(names[i], name)) {
                host::callState().entryPoint.assign(name);
                return i;
            }
        }
        host::raiseHostError(ctx, nullptr, host::id::UnknownEntryPoint, {std::string(name)});
    });
}

void qrt_returnArrays(int32_t count, HostArray* const* slots) {
    host::CallState& state = host::callState();
    const int32_t n = std::min(count, static_cast<int32_t>(state.slots.size()));
    for (int32_t i = 0; i < n; ++i) state.slots[static_cast<size_t>(i)] = slots[i];
    state.returnedCount = n;
}

void qrt_heapStackEnter() {
    host::hostOperation(nullptr, [] { host::callState().frames.push_back(host::callState().heap.size()); });
}

void qrt_heapStackLeave() {
    host::CallState& state = host::callState();
    state.heap.resize(state.frames.back());
    state.frames.pop_back();
}

void qrt_heapStackPush(const CallContext* ctx, void* ownerSlot, FreeRoutine routine) {
    try {
        host::callState().heap.push_back({ownerSlot, routine});
    } catch (const std::bad_alloc&) {
        routine(ownerSlot);  // not registered yet: free it here
        host::raiseHostError(ctx, nullptr, host::id::OutOfMemory, {});
    }
}

}  // extern "C"
}  // namespace quillet
