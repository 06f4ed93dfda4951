// Internal state of our host run-time.
#pragma once

#include <atomic>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/host_runtime.h"
#include "host/host_api.h"
#include "host/host_messages.h"

namespace quillet::host {

// The extents of a host array (two or more): up to four in the record
// itself, so that reading them follows no pointer, more on the heap.
class Dims {
public:
    // Throws std::bad_alloc for more than four that find no room, leaving
    // the extents as they were.
    void assign(const int32_t* dims, size_t count) {
        if (count <= kInline) {
            for (size_t d = 0; d < count; ++d) inline_[d] = dims[d];
        } else {
            more_.assign(dims, dims + count);
        }
        count_ = count;
    }
    size_t size() const { return count_; }
    const int32_t* begin() const { return count_ <= kInline ? inline_ : more_.data(); }
    const int32_t* end() const { return begin() + count_; }
    int32_t operator[](size_t d) const { return begin()[d]; }

private:
    static constexpr size_t kInline = 4;
    int32_t inline_[kInline] = {};
    size_t count_ = 0;
    std::vector<int32_t> more_;
};

}  // namespace quillet::host

// The host's own records behind the interface's opaque handles.
struct qrt_HostArray {
    quillet::HostClass cls;
    bool complex;
    quillet::host::Dims dims;
    void* data;        // counted block or null; adopted buffers end up here
    void* imagData;    // complex arrays only
    std::vector<std::string> fieldNames;
    std::vector<qrt_HostArray*> fields;  // element-major: element i, field f at i * nf + f
    int32_t refs;
    bool callOwned;    // created during the running call and not yet handed on
    bool borrowed = false;  // data belongs to the host program: never freed here
};

struct qrt_RootContext {
    qrt_ModuleContextRecord* record;
    int32_t stackDepth;
};

namespace quillet {

namespace host {

// The host allocator: counted blocks with a size header.
void* countedAlloc(size_t bytes, bool zero);
void countedFree(void* block);
// A counted block the host program takes over: no longer counted.
void uncount(void* block);

size_t elementBytes(HostClass cls);
HostArray* makeArray(HostClass cls, int32_t rows, int32_t cols, bool complex);
void freeArray(HostArray* array);
// The characters of a char array, in place.
std::string_view charView(const HostArray* array);

struct HeapEntry {
    void* slot;
    FreeRoutine routine;
};

// Everything that belongs to the running call of one thread; reset between
// calls. The lists are emptied in place and keep their room, so that a call
// of the usual size allocates none of them anew.
struct CallState {
    bool active = false;
    std::string entryPoint;
    std::vector<HeapEntry> heap;
    std::vector<size_t> frames;
    std::vector<void*> pendingOutputs;
    std::vector<HostArray*> created;
    std::vector<HostArray*> aliases;  // temporary references not yet dropped
    std::vector<RootContext*> roots;
    std::vector<HostArray*> handles;  // the module's copy of the caller's inputs
    std::vector<HostArray*> slots;    // what the module returns, max(outCount, 1) of them
    int32_t returnedCount = 0;
};
// The state of the call that runs on this thread now, or of its last one.
// A call runs on the thread that made it, start to end, so the host's
// operations (which take no context) find their call here.
CallState& callState();

// What other threads, and signal handlers, see of a thread: its allocation
// counters (the allocator's totals are their sums) and the interrupt flag of
// its calls. A record outlives its thread (see thread_records.cpp).
struct alignas(64) ThreadRecord {
    // Written by the thread that holds the record only, with plain stores
    // of atomics (others read them), unless the record is shared.
    const bool shared;
    std::atomic<int64_t> allocations{0};
    std::atomic<int64_t> liveBlocks{0};
    std::atomic<int64_t> liveBytes{0};  // may go below 0: a block may be freed by another thread
    std::atomic<int64_t> peakBytes{0};
    uint8_t interruptFlag = 0;  // the module's flag: accessed only with __atomic builtins
    std::atomic<const void*> listener{nullptr};
    std::atomic<bool> inUse{false};
    ThreadRecord* next = nullptr;  // set before the record is published
};
ThreadRecord& thisThread();
// The list of every record, newest first; async-signal-safe to walk.
ThreadRecord* firstThreadRecord();

// The calling thread's own T, made on its first use and ended with the
// thread. Found with one read of a thread-local pointer: a thread-local
// object with a destructor costs a second read, of its guard, every time.
// T stays usable after its end (the end of another thread-local object may
// still reach it).
template <class T>
__attribute__((noinline)) T* makeThreadOwn() {
    thread_local T object;
    return &object;
}
template <class T>
T& threadOwn() {
    thread_local T* own = nullptr;
    if (own == nullptr) own = makeThreadOwn<T>();
    return *own;
}

// Raises the interrupt flag at the start of a call while interruptAtPoll is
// armed.
void raiseFlagOfInjectedInterrupt();

// Thrown by every raise; caught only by callGateway.
struct RaisedError {
    ErrorReport report;
};

// Calls the free routine of every registered owner slot, innermost first,
// and empties the heap-reference stack.
void freeRegisteredSlots();

// Raises a host error with string or integer arguments.
[[noreturn]] void raiseHostError(const CallContext* ctx, const SiteRecord* site, const char* identifier,
                                 std::vector<MessageValue> arguments);

// Runs a host operation for the module. A host-side allocation failure
// (std::bad_alloc from the host's own containers and strings) becomes the
// host's allocation error, raised here while the frames that hold the
// registered owner slots still exist.
template <class Operation>
auto hostOperation(const CallContext* ctx, Operation operation) -> decltype(operation()) {
    try {
        return operation();
    } catch (const std::bad_alloc&) {
        raiseHostError(ctx, nullptr, id::OutOfMemory, {});
    }
}

// Raises with the arguments `build` returns; when building them runs out of
// memory, the allocation error is raised instead.
template <class Build>
[[noreturn]] void raiseBuilt(const CallContext* ctx, const SiteRecord* site, const char* identifier, Build build) {
    hostOperation(ctx, [&] { raiseHostError(ctx, site, identifier, build()); });
    __builtin_unreachable();
}

std::string describeDims(const int32_t* dims, size_t count);

}  // namespace host
}  // namespace quillet
