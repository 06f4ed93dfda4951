// One record per thread that uses the host, in a list that only grows:
// records are never freed, and a thread that ends leaves its record to the
// next new thread. Walking the list takes only atomic loads, so a signal
// handler may do it.
#include <atomic>
#include <new>

#include "host/host_internal.h"

namespace quillet::host {
namespace {

std::atomic<ThreadRecord*> firstRecord{nullptr};

// The record of a thread whose own is given back already (the end of a
// thread-local object of another library may still free a block), or that
// found no memory for one of its own. Shared, so its counters change only
// by atomic additions.
ThreadRecord lateRecord{true};

ThreadRecord* claimRecord() {
    for (ThreadRecord* record = firstRecord.load(std::memory_order_acquire); record != nullptr; record = record->next) {
        bool free = false;
        if (record->inUse.compare_exchange_strong(free, true, std::memory_order_acquire)) return record;
    }
    // No throw here: the first use may be a free or a C allocation call.
    auto* record = new (std::nothrow) ThreadRecord{false};
    if (record == nullptr) return &lateRecord;
    record->inUse.store(true, std::memory_order_relaxed);
    record->next = firstRecord.load(std::memory_order_relaxed);
    while (!firstRecord.compare_exchange_weak(record->next, record, std::memory_order_release, std::memory_order_relaxed)) {
    }
    return record;
}

// The thread's record; trivially destroyed, so it can still be read while
// the thread's objects end.
thread_local ThreadRecord* threadRecord = nullptr;

// Gives the thread's record back when the thread ends. The counters stay as
// they are (the totals are sums over every record); the listener is dropped.
struct RecordRelease {
    ~RecordRelease() {
        ThreadRecord* record = threadRecord;
        threadRecord = &lateRecord;
        record->listener.store(nullptr);
        record->inUse.store(false, std::memory_order_release);
    }
};

ThreadRecord& claimThreadRecord() {
    threadRecord = claimRecord();
    thread_local RecordRelease release;
    (void)release;
    return *threadRecord;
}

}  // namespace

ThreadRecord& thisThread() {
    ThreadRecord* record = threadRecord;
    return record != nullptr ? *record : claimThreadRecord();
}

ThreadRecord* firstThreadRecord() { return firstRecord.load(std::memory_order_acquire); }

void requestInterrupt() {
    for (ThreadRecord* record = firstThreadRecord(); record != nullptr; record = record->next)
        __atomic_store_n(&record->interruptFlag, uint8_t{1}, __ATOMIC_RELAXED);
}

void requestInterrupt(const void* listener) {
    if (listener == nullptr) return;
    for (ThreadRecord* record = firstThreadRecord(); record != nullptr; record = record->next)
        if (record->listener.load() == listener) __atomic_store_n(&record->interruptFlag, uint8_t{1}, __ATOMIC_RELAXED);
}

void listenForInterrupts(const void* listener) { thisThread().listener.store(listener); }

}  // namespace quillet::host
